// The 3D view's OpenGL drawing on a real context (Mesa under the virtual X
// server): pixels of a drawn scene, the clip-plane cap, the thumbnail and
// the framebuffer left bound, and the release of mesh buffers.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectBase.h"
#include "Controller/Scene/PlateShapes.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Draw/BackgroundDrawImplementor.h"
#include "Engine/Draw/GLMeshUploader.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "View3DTestSupport.h"
#include "testing/TimeScale.h"
#include "tests/WindowTestSupport.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

bool Near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

class View3DDraw : public testing::Test {
  protected:
    void SetUp() override { view = ViewEnvironment::ShownView(QSize(400, 300)); }
    void TearDown() override { view.reset(); }

    /// A box of 20 x 20 mm, 20 high, on the middle of the 64 x 40 plate.
    void AddCentredBox(bool selected) {
        view->AddModel(ModelMesh{QVector3D(42, 30, 20), QVector3D(22, 10, 0)}, selected);
    }
    QImage Frame() { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    QRgb Centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
    /// Inside the box seen from the top, clear of the gumball's rings, which
    /// cross at the middle of a selected box.
    static QRgb OffRings(const QImage& image) {
        return image.pixel(image.width() / 2 + 12, image.height() / 2 + 12);
    }
    /// The translucent height-limit rectangle lies over everything seen from
    /// the top; hidden, the colours below it read plain.
    void HideLimitRectangle() {
        view->GetScene()->GetPlateShapes()->GetLimitRectangle()->SetVisible(false);
    }
    /// Waits for the end of the job build that runs (a new one waits for it).
    void WaitForTheBuild() {
        QSignalSpy ended(view.get(), &View3DControl::signalJobBuildEnded);
        if (view->IsJobBuilding()) {
            ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(120000)));
        }
    }

    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
};

TEST_F(View3DDraw, BackgroundGradientAndSelectedModelColour) {
    AddCentredBox(true);
    view->SetCameraView(5);  // from the top, the box in the middle
    const QImage frame = Frame();
    SaveScreenshot(frame, "view3d_selected_box.png");
    ASSERT_FALSE(frame.isNull());
    // Lighter at the top than at the bottom, the colours of the gradient's ends.
    EXPECT_TRUE(Near(frame.pixel(2, 0), BackgroundDrawImplementor::TopColor(), 4));
    EXPECT_TRUE(
        Near(frame.pixel(2, frame.height() - 1), BackgroundDrawImplementor::BottomColor(), 4));
    const ModelObject* model = view->GetScene()->GetModelObjects(true).value(0);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsSelected());
    // The model covers the middle: neither background nor plate grey.
    const QRgb centre = OffRings(frame);
    EXPECT_NE(qRed(centre), qBlue(centre)) << std::hex << centre;
}

TEST_F(View3DDraw, LayerClipShowsTheCapInsideTheCutModel) {
    AddCentredBox(false);
    HideLimitRectangle();
    view->SetCameraView(5);
    view->SetSliceLayer(101);  // 100 layers of 0.1 mm and a half: 10.05 mm
    const QImage cut = Frame();
    SaveScreenshot(cut, "view3d_clip_cap.png");
    EXPECT_TRUE(Near(Centre(cut), QColor(135, 206, 235), 3)) << std::hex << Centre(cut);
    // Off again: the model's own top face.
    view->SetSliceLayer(0);
    const QImage whole = Frame();
    EXPECT_FALSE(Near(Centre(whole), QColor(135, 206, 235), 10));
    // A clip above the model cuts nothing and draws no cap.
    view->SetSliceLayer(1000);
    EXPECT_FALSE(Near(Centre(Frame()), QColor(135, 206, 235), 10));
}

TEST_F(View3DDraw, DrawPassLeavesTheDefaultFramebufferBound) {
    AddCentredBox(true);
    view->makeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    SceneManager* scene = view->GetScene();
    const std::pair<const char*, std::function<void()>> passes[] = {
        {"frame", [scene] { scene->Draw(false); }},
        {"frame and thumbnail", [scene] { scene->Draw(true); }},
        {"thumbnail alone", [scene] { scene->DrawThumbnail(); }}};
    for (const auto& [name, draw] : passes) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        draw();
        GLint bound = -1;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), view->defaultFramebufferObject()) << name;
    }
    view->doneCurrent();
}

// A job's picture is drawn by the thumbnail pass alone: the same picture the
// frame's pass makes with it.
TEST_F(View3DDraw, TheThumbnailPassAloneDrawsTheFramesThumbnail) {
    AddCentredBox(true);
    view->AddModel(ModelMesh{QVector3D(60, 36, 8), QVector3D(48, 28, 0)}, false);
    view->makeCurrent();
    const auto thumbnail = [this](const QString& name, const std::function<void()>& draw) {
        draw();
        const QString path = environment.File(name);
        EXPECT_TRUE(view->GetScene()->SaveThumbnail(path));
        return QImage(path);
    };
    SceneManager* scene = view->GetScene();
    const QImage alone = thumbnail("alone.png", [scene] { scene->DrawThumbnail(); });
    const QImage framed = thumbnail("framed.png", [scene] { scene->Draw(true); });
    const QImage again = thumbnail("again.png", [scene] { scene->DrawThumbnail(); });
    view->doneCurrent();
    ASSERT_FALSE(alone.isNull());
    SaveScreenshot(alone, QStringLiteral("View3DDraw_thumbnail_alone.png"));
    EXPECT_EQ(alone, framed);
    EXPECT_EQ(again, framed);
}

TEST_F(View3DDraw, ThumbnailIsSquareWhateverTheViewShape) {
    AddCentredBox(true);
    struct Case {
        QSize view;
        QSize render;
    };
    for (const Case& c : {Case{{600, 300}, {864, 432}}, Case{{300, 600}, {216, 432}},
                          Case{{432, 432}, {432, 432}}}) {
        view->resize(c.view);
        QTest::qWait(50);
        view->makeCurrent();
        view->GetScene()->ResizeFramebuffer();
        view->GetScene()->Draw(true);
        EXPECT_EQ(view->GetScene()->ThumbnailRenderSize(), c.render);
        const QString path =
            environment.File(QString("thumb-%1x%2.png").arg(c.view.width()).arg(c.view.height()));
        ASSERT_TRUE(view->GetScene()->SaveThumbnail(path));
        view->doneCurrent();
        QImage thumbnail(path);
        ASSERT_EQ(thumbnail.size(), QSize(432, 432));
        SaveScreenshot(thumbnail, QFileInfo(path).fileName());
        thumbnail = thumbnail.convertToFormat(QImage::Format_ARGB32);
        // The render fills the middle; the short side's margins stay empty.
        EXPECT_GT(qAlpha(thumbnail.pixel(216, 216)), 200);
        if (c.render.width() > c.render.height()) {
            EXPECT_EQ(qAlpha(thumbnail.pixel(216, 5)), 0);
        } else if (c.render.width() < c.render.height()) {
            EXPECT_EQ(qAlpha(thumbnail.pixel(5, 216)), 0);
        }
        // The thumbnail pass leaves nothing selected.
        EXPECT_TRUE(view->GetScene()->GetSelectedObjects(true).isEmpty());
        view->SetModelSelected(0, true);
    }
}

TEST_F(View3DDraw, FramebufferFollowsBothSidesOfTheView) {
    // Views of equal area but other shape need other framebuffers.
    view->resize(800, 600);
    QTest::qWait(50);
    view->makeCurrent();
    view->GetScene()->Draw(true);
    const QSize wide = view->GetScene()->ThumbnailRenderSize();
    view->doneCurrent();
    view->resize(600, 800);
    QTest::qWait(50);
    view->makeCurrent();
    view->GetScene()->Draw(true);
    const QSize tall = view->GetScene()->ThumbnailRenderSize();
    view->doneCurrent();
    EXPECT_EQ(wide, QSize(576, 432));
    EXPECT_EQ(tall, QSize(324, 432));
}

TEST_F(View3DDraw, SliceSavesThumbnailInAFileOfItsOwn) {
    AddCentredBox(true);
    view->SetDiskSpaceCheck([](const QString&) { return true; });
    EXPECT_TRUE(view->Slice());
    const QString first = view->ThumbnailPath();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(QImage(first).size(), QSize(432, 432));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Thumbnail-"));
    // A file planted under the plain name is neither read nor overwritten.
    const QString planted = QFileInfo(first).dir().filePath("Thumbnail.png");
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("planted");
    }
    ASSERT_NO_FATAL_FAILURE(WaitForTheBuild());
    EXPECT_TRUE(view->Slice());
    EXPECT_NE(view->ThumbnailPath(), planted);
    QFile file(planted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("planted"));
}

// The job's picture is its own pass; the slice draws no frame of the view
// (the view draws its next frame when it has changed).
TEST_F(View3DDraw, ASliceDrawsTheJobsPictureButNoFrame) {
    AddCentredBox(false);
    view->SetDiskSpaceCheck([](const QString&) { return true; });
    QTest::qWait(50);
    pelvane_test::PaintCounter paints(view.get());
    ASSERT_TRUE(view->Slice());
    EXPECT_EQ(paints.Count(), 0);
    EXPECT_EQ(QImage(view->ThumbnailPath()).size(), QSize(432, 432));
}

TEST_F(View3DDraw, AJobSavedAfterTheSceneChangedPicturesTheSceneAsItIsNow) {
    AddCentredBox(true);
    view->SetDiskSpaceCheck([](const QString&) { return true; });
    ASSERT_TRUE(view->Slice());
    const QImage withBox(view->ThumbnailPath());
    ASSERT_FALSE(withBox.isNull());
    view->ResetWorkspace(64, 40, 120);
    // No second build over the one that runs: the next starts after its end.
    EXPECT_FALSE(view->SaveJobFile(environment.File("empty.vxn"), false));
    ASSERT_NO_FATAL_FAILURE(WaitForTheBuild());
    ASSERT_TRUE(view->SaveJobFile(environment.File("empty.vxn"), false));
    const QImage empty(view->ThumbnailPath());
    ASSERT_FALSE(empty.isNull());
    EXPECT_NE(empty, withBox) << "not the last job's picture";
}

TEST_F(View3DDraw, ASliceThatCannotBeginLeavesNoJobFileBehind) {
    AddCentredBox(false);
    const QDir temp(GetTempFolderPath());
    const auto jobs = [&] { return temp.entryList({"*.vxn"}, QDir::Files).size(); };
    const int before = jobs();
    view->SetDiskSpaceCheck([](const QString&) { return false; });
    EXPECT_FALSE(view->Slice());
    EXPECT_FALSE(view->Slice());
    EXPECT_EQ(jobs(), before);
}

TEST_F(View3DDraw, MeshBuffersAreReleasedInTheViewsContextOnly) {
    view->makeCurrent();
    auto* uploader = dynamic_cast<GLMeshUploader*>(MeshUploader::Current());
    ASSERT_NE(uploader, nullptr);
    const int before = uploader->LiveBuffers();
    auto* mesh = new MeshData("triangle");
    MeshBuilder().Build({0, 0, 0, 1, 0, 0, 0, 1, 0}, mesh);
    const GLuint names[2] = {mesh->VertexBuffer(), mesh->NormalBuffer()};
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    for (GLuint name : names) EXPECT_TRUE(gl->glIsBuffer(name));
    EXPECT_EQ(uploader->LiveBuffers(), before + 2);
    // Freed while no context is current: the uploader makes the view's current.
    view->doneCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    MeshData::ReleaseAndFree(mesh);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(uploader->LiveBuffers(), before);
    view->makeCurrent();
    for (GLuint name : names) EXPECT_FALSE(gl->glIsBuffer(name));
    view->doneCurrent();
    // A mesh that never got buffers releases nothing.
    auto* empty = new MeshData("empty");
    MeshBuilder().Build({1, 2, 3}, empty);
    EXPECT_EQ(empty->VertexBuffer(), 0u);
    delete empty;
    EXPECT_EQ(uploader->LiveBuffers(), before);
}

TEST_F(View3DDraw, ModelsAddedBeforeTheFirstPaintAreDrawn) {
    view.reset();
    auto hidden = std::make_unique<View3DControl>();
    hidden->resize(400, 300);
    hidden->AddModel(ModelMesh{QVector3D(42, 30, 20), QVector3D(22, 10, 0)}, true);
    hidden->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden.get()));
    hidden->SetCameraView(5);
    const QImage frame = hidden->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const ModelObject* model = hidden->GetScene()->GetModelObjects(true).value(0);
    ASSERT_NE(model, nullptr);
    const QRgb centre = OffRings(frame);
    EXPECT_NE(qRed(centre), qBlue(centre)) << std::hex << centre;
}

}  // namespace
