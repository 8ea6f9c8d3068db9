// The real main window on the virtual X server opens a standard 3MF file of
// one small mesh set by 5,000 build items through File > Open: the models
// are added in steps behind the loading box, and the box's Cancel takes the
// models of the file out again, leaving the scene as it was, while the GUI
// thread never holds the user's input for more than 250 ms of its own work
// (GuiPauseProbe, pointer moves sent through XTest over the box).
// Screenshots go to <build dir>/test-screenshots/.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelInfo.h"
#include "JovFile/ThreemfWriter.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "View/um_progressbar.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"
#include "tests/MainWindowFixture.h"
#include "tests/gui/GuiPauseProbe.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

using pelvane_gui_test::GuiPauseProbe;
using pelvane_gui_test::kSlowdown;
using pelvane_test::Settle;

constexpr int kInstances = 5000;
constexpr int kRow = 100;
constexpr float kStep = 1.2f;
constexpr qint64 kPauseBoundMs = 250;
constexpr bool kBoundHolds = jov::testing::kSanitizerSlowdown == 1.0;
const int kOpenMs = 120000 * kSlowdown;

/// A 1 mm box set count times on a grid, rows of kRow at kStep mm.
bool WriteInstances(const QString& path, int count) {
    std::vector<float> vertices;
    for (int i = 0; i < 8; ++i)
        vertices.insert(vertices.end(),
                        {(i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f});
    const std::vector<std::uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6,
                                                  0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                                                  0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    JovCore::ThreemfWriter writer;
    if (!writer.AddModelMeshObject("box", vertices, triangles)) return false;
    for (int i = 0; i < count; ++i) {
        ThreemfTransform t;
        t.m[0][3] = float(i % kRow) * kStep;
        t.m[1][3] = float(i / kRow) * kStep;
        if (!writer.AddBuildItem("box", t)) return false;
    }
    return writer.WriteFile(path.toStdString(), {});
}

class ManyInstances : public pelvane_test::MainWindowFixture {
  protected:
    ManyInstances() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("ManyInstances_");
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        ConfirmBoxes();
        path = env.File(QStringLiteral("instances.3mf"));
        ASSERT_TRUE(WriteInstances(path, kInstances));
    }
    void TearDown() override {
        probe.reset();
        MainWindowFixture::TearDown();
    }
    QList<QString> Ids() const {
        QList<QString> ids;
        for (const ModelInfo& info : view->GetScene()->GetModelMeshes(false)) ids << info.id;
        return ids;
    }
    /// Opens a small STL first: the scene the file is added to.
    QString OpenCube() {
        const QString cube = env.File(QStringLiteral("cube.stl"));
        EXPECT_TRUE(jov::testing::WriteBinaryStl(cube.toStdString(),
                                                 jov::testing::Box(0, 0, 0, 10, 10, 10)));
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        EXPECT_TRUE(window->Menu()->OpenFile(cube));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !complete.isEmpty(); }, kOpenMs));
        Settle();
        return Ids().value(0);
    }
    /// Opens the file and starts the probe over its loading box.
    void StartOpening() {
        ASSERT_TRUE(window->Menu()->OpenFile(path));
        um_progressbar* box = window->CurrentProgressBar();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        probe =
            std::make_unique<GuiPauseProbe>(QRect(box->mapToGlobal(QPoint(16, 16)), QSize(64, 16)));
        probe->Start();
    }
    void CheckPauses(const char* what) {
        probe->Stop();
        const GuiPauseProbe::Figures f = probe->Result();
        std::printf(
            "%s: longest GUI pause by work %lld ms (wall %lld); longest input wait by "
            "work %lld ms (wall %lld); %d of %d moves answered; worked %lld of %lld ms\n",
            what, f.timer.byWork.workMs, f.timer.byWall.wallMs, f.input.byWork.workMs,
            f.input.byWall.wallMs, f.inputsAnswered, f.inputsSent, f.workMs, f.wallMs);
        RecordProperty("longestGuiPauseWorkMs", int(f.timer.byWork.workMs));
        RecordProperty("longestInputWaitWorkMs", int(f.input.byWork.workMs));
        RecordProperty("longestInputWaitWallMs", int(f.input.byWall.wallMs));
        if (probe->MovesPointer()) {
            EXPECT_GT(f.inputsAnswered, 0) << "no pointer move arrived";
        }
        if (!kBoundHolds) return;
        EXPECT_LE(f.timer.byWork.workMs, kPauseBoundMs) << what << ": the GUI thread paused";
        EXPECT_LE(f.input.byWork.workMs, kPauseBoundMs) << what << ": a pointer move waited";
    }

    QString path;
    std::unique_ptr<GuiPauseProbe> probe;
};

}  // namespace

TEST_F(ManyInstances, CancelWhileTheModelsAreAddedLeavesTheSceneAsItWas) {
    const QString cube = OpenCube();
    ASSERT_FALSE(cube.isEmpty());
    ASSERT_NO_FATAL_FAILURE(StartOpening());
    // Some of the file's models are in: the box's Cancel is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ids().size() > 1000; }, kOpenMs));
    um_progressbar* box = window->CurrentProgressBar();
    ASSERT_NE(box, nullptr) << "the loading box closed before the models were in";
    auto* cancel = box->findChild<QPushButton*>(QStringLiteral("btn_progress_cancel"));
    ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
    QSignalSpy complete(view, &View3DControl::signalImportComplete);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ids() == QList<QString>{cube}; }, kOpenMs))
        << Ids().size() << " models left";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !complete.isEmpty(); }, kOpenMs));
    QTest::qWait(300);
    CheckPauses("cancelling 5,000 build items");
    EXPECT_EQ(window->CurrentProgressBar(), nullptr);
    EXPECT_EQ(view->GetScene()->GetSelectedIds(), QList<QString>{cube});
    Screenshot(QStringLiteral("cancelled"));
    EXPECT_EQ(boxes->Count(), 0) << "a message box showed";

    // The next open of the file goes through whole.
    QSignalSpy again(view, &View3DControl::signalImportComplete);
    ASSERT_TRUE(window->Menu()->OpenFile(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isEmpty(); }, kOpenMs));
    EXPECT_EQ(Ids().size(), kInstances + 1);
}
