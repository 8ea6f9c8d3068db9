// The real main window on the virtual X server stays responsive while it
// works: slicing a plate of eleven real-shaped models into a print job, and
// generating automatic supports for a cone. A 10 ms timer and pointer moves
// sent through XTest from a second X connection measure how long the GUI
// thread leaves the user waiting (GuiPauseProbe); neither may pass 250 ms.
//
// The bound is checked on the work the GUI thread does within a pause (its
// time on a processor), not on the wall time. Here the 3D view is drawn by
// Mesa's software renderer, whose threads, like the X server, compete for
// the processors with the job's own workers: on a busy runner with two cores
// the GUI thread can wait for them for hundreds of milliseconds in any
// frame, whatever the program does. What the program puts on the GUI thread
// (the job's snapshot, its picture, every extra frame) is work, and counts.
// The wall figures, and the wall time less the thread's wait for a
// processor, are logged beside it and kept in the test's XML record.
// Screenshots of the end of each go to <build dir>/test-screenshots/.
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ModelInfo.h"
#include "Engine/Model/ObjectIdList.h"
#include "Setting/PrinterSetting.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"
#include "tests/MainWindowFixture.h"
#include "tests/gui/GuiPauseProbe.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

using jov::testing::Soup;
using pelvane_gui_test::GuiPauseProbe;
using pelvane_gui_test::kSlowdown;
using pelvane_test::Settle;

constexpr qint64 kPauseBoundMs = 250;
/// Under a sanitizer every allocation and access is checked, which makes the
/// GUI thread's own work several times slower: there the pauses are measured,
/// logged and recorded, but not held to the bound.
constexpr bool kBoundHolds = jov::testing::kSanitizerSlowdown == 1.0;
const int kImportMs = 30000 * kSlowdown;
const int kWorkMs = 120000 * kSlowdown;

// ---- Real-shaped models ---------------------------------------------------

void AddFacet(Soup& soup, const QVector3D& a, const QVector3D& b, const QVector3D& c) {
    if (QVector3D::crossProduct(b - a, c - a).lengthSquared() < 1e-12f) return;
    const float p[3] = {a.x(), a.y(), a.z()}, q[3] = {b.x(), b.y(), b.z()},
                r[3] = {c.x(), c.y(), c.z()};
    soup.AddTriangle(p, q, r);
}

/// A closed body around the z axis: ring k at height z[k] has the radius
/// radius(theta, k) at n angles; both ends are capped. inner, when given,
/// makes it a tube with that radius inside (a nut's hole).
using Radius = std::function<float(float theta, int ring)>;
Soup Revolved(int n, const std::vector<float>& z, const Radius& radius,
              const Radius& inner = nullptr) {
    const auto at = [&](const Radius& r, int ring, int i) {
        const float theta = float(2 * M_PI) * float(i % n) / float(n);
        const float rho = r(theta, ring);
        return QVector3D(rho * std::cos(theta), rho * std::sin(theta), z[size_t(ring)]);
    };
    Soup soup;
    const int top = int(z.size()) - 1;
    for (int k = 0; k < top; ++k) {
        for (int i = 0; i < n; ++i) {
            AddFacet(soup, at(radius, k, i), at(radius, k, i + 1), at(radius, k + 1, i + 1));
            AddFacet(soup, at(radius, k, i), at(radius, k + 1, i + 1), at(radius, k + 1, i));
            if (inner) {
                AddFacet(soup, at(inner, k, i), at(inner, k + 1, i + 1), at(inner, k, i + 1));
                AddFacet(soup, at(inner, k, i), at(inner, k + 1, i), at(inner, k + 1, i + 1));
            }
        }
    }
    const QVector3D bottom(0, 0, z.front()), lid(0, 0, z.back());
    for (int i = 0; i < n; ++i) {
        if (inner) {
            AddFacet(soup, at(radius, 0, i), at(inner, 0, i), at(inner, 0, i + 1));
            AddFacet(soup, at(radius, 0, i), at(inner, 0, i + 1), at(radius, 0, i + 1));
            AddFacet(soup, at(radius, top, i), at(inner, top, i + 1), at(inner, top, i));
            AddFacet(soup, at(radius, top, i), at(radius, top, i + 1), at(inner, top, i + 1));
        } else {
            AddFacet(soup, bottom, at(radius, 0, i + 1), at(radius, 0, i));
            AddFacet(soup, lid, at(radius, top, i), at(radius, top, i + 1));
        }
    }
    return soup;
}

std::vector<float> Steps(float from, float to, int count) {
    std::vector<float> z;
    for (int k = 0; k <= count; ++k) z.push_back(from + (to - from) * float(k) / float(count));
    return z;
}

/// Distance from the centre of a hexagon with that apothem to its outline.
float Hexagon(float theta, float apothem) {
    const float sector = float(M_PI / 3);
    const float a = std::fmod(theta + sector / 2, sector) - sector / 2;
    return apothem / std::cos(a);
}

/// An ISO thread's radius: a sawtooth of the turn and the height.
float Thread(float theta, float z, float minor, float depth, float pitch) {
    float t = theta / float(2 * M_PI) - z / pitch;
    t -= std::floor(t);
    return minor + depth * (1 - std::fabs(2 * t - 1));
}

/// An M3 x 12 hex-head screw standing on its head.
Soup Screw() {
    std::vector<float> z = {0, 2};  // the head
    const std::vector<float> shaft = Steps(2, 14, 24 * 6);
    z.insert(z.end(), shaft.begin(), shaft.end());
    return Revolved(64, z, [&](float theta, int ring) {
        return ring < 2 ? Hexagon(theta, 2.75f) : Thread(theta, z[size_t(ring)], 1.3f, 0.2f, 0.5f);
    });
}

/// An M3 nut: a hexagonal tube with a threaded hole.
Soup Nut() {
    const std::vector<float> z = Steps(0, 2.4f, 30);
    return Revolved(
        64, z, [](float theta, int) { return Hexagon(theta, 2.75f); },
        [&](float theta, int ring) { return Thread(theta, z[size_t(ring)], 1.25f, 0.2f, 0.5f); });
}

/// A cone of the given base diameter and height, its side in facets x rings
/// quads, as a modeller writes one; upside down, it stands on its tip.
Soup Cone(float diameter, float height, int facets, int rings = 1, bool upsideDown = false) {
    return Revolved(facets, Steps(0, height, rings), [=](float, int ring) {
        const float up = float(ring) / float(rings);
        return diameter / 2 * (upsideDown ? up : 1 - up);
    });
}

/// A vase: a surface of revolution with a belly and a neck.
Soup Vase() {
    return Revolved(192, Steps(0, 40, 60), [](float theta, int ring) {
        const float z = float(ring) * 40 / 60;
        return 8 + 4 * std::sin(z / 6) + 0.3f * std::sin(12 * theta);
    });
}

/// A spur gear of 24 teeth, 6 mm thick.
Soup Gear() {
    return Revolved(24 * 20, {0, 6}, [](float theta, int) {
        const float tooth = std::fmod(theta * 24 / float(2 * M_PI), 1.0f);
        return tooth < 0.5f ? 14.0f : 12.5f;
    });
}

/// A crouching animal: a lumpy body of revolution in all directions with a
/// head and two long ears, about 30 mm long, of slices x stacks facets.
Soup Bunny(int slices, int stacks) {
    const auto bump = [](const QVector3D& d, const QVector3D& centre, float width) {
        const float c = QVector3D::dotProduct(d, centre.normalized());
        return std::exp((c - 1) / width);
    };
    const auto radius = [&](const QVector3D& d) {
        float r = 10 + 2 * std::sin(5 * d.x()) * std::cos(4 * d.y());
        r += 5 * bump(d, {1, 0, 0.6f}, 0.08f);       // head
        r += 9 * bump(d, {0.6f, 0.25f, 1}, 0.006f);  // ears
        r += 9 * bump(d, {0.6f, -0.25f, 1}, 0.006f);
        r += 2 * bump(d, {-1, 0, 0.2f}, 0.02f);               // tail
        return r * (d.z() < -0.55f ? 0.55f / -d.z() : 1.0f);  // flat underside
    };
    const auto point = [&](int stack, int slice) {
        const float phi = float(M_PI) * float(stack) / float(stacks);
        const float theta = float(2 * M_PI) * float(slice % slices) / float(slices);
        const QVector3D d(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                          std::cos(phi));
        return d * radius(d);
    };
    Soup soup;
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            AddFacet(soup, point(j, i), point(j + 1, i), point(j + 1, i + 1));
            AddFacet(soup, point(j, i), point(j + 1, i + 1), point(j, i + 1));
        }
    }
    return soup;
}

struct PlacedModel {
    const char* name;
    std::function<Soup()> make;
    float scale;  ///< applied in the scene, 1 = as made
    float x, y;   ///< where the box's centre goes on the plate
};

// Eleven models on the 128 x 128 mm plate of the Zerin 1.0A, the window's
// printer when none is connected: a bar almost as long as the plate, two of
// them scaled in the scene.
const PlacedModel kPlate[] = {
    {"bar", [] { return jov::testing::SubdividedBox(120, 10, 4, 16); }, 1, 64, 8},
    {"bunny", [] { return Bunny(240, 100); }, 1, 18, 34},
    {"small bunny", [] { return Bunny(240, 100); }, 0.6f, 48, 30},
    {"screw", [] { return Screw(); }, 1, 70, 26},
    {"nut", [] { return Nut(); }, 1, 82, 26},
    {"cone", [] { return Cone(35.25f, 30, 128); }, 0.8f, 106, 34},
    {"torus", [] { return jov::testing::Torus(11, 4, 96, 48); }, 1, 18, 72},
    {"vase", [] { return Vase(); }, 1, 48, 72},
    {"gear", [] { return Gear(); }, 1, 80, 72},
    {"sphere", [] { return jov::testing::PortableSphereWithTriangles(10, 12000); }, 1, 110, 72},
    {"L block", [] { return jov::testing::LShape(14, 20); }, 1, 64, 108},
};

class WindowPause : public pelvane_test::MainWindowFixture {
  protected:
    WindowPause() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        screenshotPrefix = QStringLiteral("WindowPause_");
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        // The plate below is laid out for the Zerin 1.0A.
        const int type = PrinterSetting::Instance().GetPrinterType();
        if (type != PRINTER_ZERIN_1_0A) {
            std::printf("the window's printer was %d: the Zerin 1.0A is set\n", type);
            PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_1_0A);
            emit view->GetPrinterControl()->signalPrinterTypeChanged(PRINTER_ZERIN_1_0A);
            Settle();
        }
        ASSERT_EQ(SceneSetting::Instance()->PlatformWidth(), 128);
        ASSERT_EQ(SceneSetting::Instance()->PlatformDepth(), 128);
        pelvane_gui_test::BuildJobsOnAShortDisk(view);
        ASSERT_NE(bar, nullptr);
        ConfirmBoxes();
    }
    void TearDown() override {
        probe.reset();
        MainWindowFixture::TearDown();
    }

    /// Writes the model as a binary STL, opens it through the menu and
    /// returns its id.
    QString Open(const PlacedModel& model) {
        const QString path = env.File(QString::fromLatin1(model.name) + ".stl");
        EXPECT_TRUE(jov::testing::WriteBinaryStl(path.toStdString(), model.make()));
        const QList<QString> before = Ids();
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        EXPECT_TRUE(window->Menu()->OpenFile(path));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kImportMs))
            << model.name;
        EXPECT_TRUE(failed.isEmpty()) << model.name;
        Settle();
        for (const QString& id : Ids())
            if (!before.contains(id)) return id;
        ADD_FAILURE() << model.name << " was not added";
        return QString();
    }
    QList<QString> Ids() const {
        QList<QString> ids;
        for (const ModelInfo& info : view->GetScene()->GetModelMeshes(false)) ids << info.id;
        return ids;
    }
    ModelInfo Info(const QString& id) const {
        for (const ModelInfo& info : view->GetScene()->GetModelMeshes(false))
            if (info.id == id) return info;
        return ModelInfo();
    }
    /// Selects the model alone, scales it and moves its box's centre to (x, y)
    /// as the position page does.
    void Place(const QString& id, float scale, float x, float y) {
        SceneManager* scene = view->GetScene();
        scene->ClearSelection();
        ModelObject* model = ObjectIdList::Find(ModelDataRegistry(), id)->GetModel();
        model->SetSelected(true);
        if (scale != 1) {
            scene->Scale(1, 1, 1, PRESS);
            scene->Scale(scale, scale, scale, MOVING);
            scene->Scale(scale, scale, scale, RELEASE);
        }
        const BoundingBox box = Info(id).modelBox;
        const QVector3D centre = (box.GetMin() + box.GetMax()) / 2;
        scene->Move(0, 0, 0, PRESS);
        scene->Move(x - centre.x(), y - centre.y(), 0, MOVING);
        scene->Move(0, 0, 0, RELEASE);
        scene->ClearSelection();
        Settle();
    }
    /// The screen area the probe moves the pointer within: over the side
    /// bar, clear of the 3D view.
    QRect ProbeArea() const {
        return QRect(window->mapToGlobal(QPoint(window->width() - 120, 120)), QSize(64, 16));
    }

    void StartProbe() {
        probe = std::make_unique<GuiPauseProbe>(ProbeArea());
        probe->Start();
    }
    /// Stops the probe after the window settled for half a second, logs and
    /// records its figures and checks the GUI thread's work in the longest
    /// pause against the bound. Returns the figures.
    GuiPauseProbe::Figures CheckPauses(const char* what) {
        QTest::qWait(500);
        probe->Stop();
        const GuiPauseProbe::Figures f = probe->Result();
        const auto line = [](const char* name, const GuiPauseProbe::Longest& l) {
            std::printf(
                "  %s: longest by work %lld ms (wall %lld, own %lld, at %lld ms); "
                "by own %lld ms (wall %lld, at %lld); by wall %lld ms (at %lld)\n",
                name, l.byWork.workMs, l.byWork.wallMs, l.byWork.ownMs, l.byWork.atMs,
                l.byOwn.ownMs, l.byOwn.wallMs, l.byOwn.atMs, l.byWall.wallMs, l.byWall.atMs);
        };
        std::printf("%s:\n", what);
        line("GUI-thread pause", f.timer);
        line("pointer-move wait", f.input);
        std::printf("  %d of %d pointer moves answered; the GUI thread worked %lld ms of %lld\n",
                    f.inputsAnswered, f.inputsSent, f.workMs, f.wallMs);
        RecordProperty("longestGuiPauseWorkMs", int(f.timer.byWork.workMs));
        RecordProperty("longestGuiPauseOwnMs", int(f.timer.byOwn.ownMs));
        RecordProperty("longestGuiPauseWallMs", int(f.timer.byWall.wallMs));
        RecordProperty("longestInputWaitWorkMs", int(f.input.byWork.workMs));
        RecordProperty("longestInputWaitWallMs", int(f.input.byWall.wallMs));
        if (probe->MovesPointer()) {
            EXPECT_GT(f.inputsAnswered, 0) << "no pointer move arrived";
        }
        RecordProperty("guiWorkMs", int(f.workMs));
        RecordProperty("guiWallMs", int(f.wallMs));
        if (!kBoundHolds) return f;
        EXPECT_LE(f.timer.byWork.workMs, kPauseBoundMs) << what << ": the GUI thread paused";
        EXPECT_LE(f.input.byWork.workMs, kPauseBoundMs) << what << ": a pointer move waited";
        return f;
    }
    std::unique_ptr<GuiPauseProbe> probe;
};

}  // namespace

TEST_F(WindowPause, SlicingElevenModelsNeverHoldsTheWindow) {
    for (const PlacedModel& model : kPlate) {
        const QString id = Open(model);
        ASSERT_FALSE(id.isEmpty());
        Place(id, model.scale, model.x, model.y);
    }
    view->GetScene()->CheckBoundary();
    for (const ModelInfo& info : view->GetScene()->GetModelMeshes(true))
        EXPECT_FALSE(info.outOfBoundary) << info.id.toStdString();
    Screenshot(QStringLiteral("1_plate"));

    ASSERT_TRUE(bar->StepButton(3)->isEnabled());
    QTest::mouseClick(bar->StepButton(3), Qt::LeftButton);
    Settle();
    ToolSlice* slice = bar->SlicePage();
    ASSERT_TRUE(slice->isVisible());
    slice->SetAsker(
        [](const QString&, const QString&, const QString&, const QString&) { return 1; });
    auto* button = slice->findChild<QPushButton*>(QStringLiteral("btn_sliceExecute"));
    ASSERT_TRUE(button && button->isEnabled());
    QSignalSpy ready(view, &View3DControl::signalReadyToPrint);
    QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
    QSignalSpy errors(view, &View3DControl::signalErrorCode);

    StartProbe();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !errors.isEmpty(); }, kWorkMs));
    ASSERT_TRUE(errors.isEmpty()) << "the build stopped with error " << errors[0][0].toInt();
    ASSERT_EQ(ready.count(), 1) << "the build ended without a job";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->PrintPage()->isVisible(); },
                                jov::testing::ScaledMs(5000)));
    CheckPauses("slicing eleven models");
    Screenshot(QStringLiteral("2_sliced"));
    EXPECT_EQ(boxes->Count(), 0) << "a message box showed";
}

TEST_F(WindowPause, GeneratingSupportsForAConeNeverHoldsTheWindow) {
    // A smooth cone of 35.25 mm, lifted and supported under its base.
    const PlacedModel cone = {"cone", [] { return Cone(35.25f, 30, 512, 40); }, 1, 64, 64};
    const QString id = Open(cone);
    ASSERT_FALSE(id.isEmpty());
    Place(id, cone.scale, cone.x, cone.y);
    view->GetScene()->ClearSelection();
    ObjectIdList::Find(ModelDataRegistry(), id)->GetModel()->SetSelected(true);
    Settle();

    ASSERT_TRUE(bar->StepButton(2)->isEnabled());
    QTest::mouseClick(bar->StepButton(2), Qt::LeftButton);
    Settle();
    ToolSupport* support = bar->SupportPage();
    ASSERT_TRUE(support->isVisible());
    ASSERT_EQ(support->GetSupportMode(), AUTO);
    auto* button = support->findChild<QPushButton*>(QStringLiteral("btn_sup_gen"));
    ASSERT_TRUE(button && button->isEnabled());

    StartProbe();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !support->IsGenerating(); }, kWorkMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; },
                                jov::testing::ScaledMs(5000)));
    const GuiPauseProbe::Figures f = CheckPauses("generating supports for a cone");
    // While it waits for the generation the GUI thread sleeps between the
    // calls it serves; a wait that asks again at once works all along and
    // takes a processor from the generation and the renderer.
    if (kBoundHolds) {
        EXPECT_LE(f.workMs, f.wallMs / 2)
            << "the GUI thread worked " << f.workMs << " ms of " << f.wallMs;
    }
    Screenshot(QStringLiteral("3_supported"));

    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
    ASSERT_NE(data, nullptr);
    int supports = 0;
    for (const SupportObject* object : data->GetSupportObjects(AUTO))
        supports += object->IsVisible();
    EXPECT_GT(supports, 0);
    EXPECT_FALSE(Info(id).outOfBoundary);
    EXPECT_EQ(boxes->Count(), 0) << "a message box showed";
}
