// Opening a project of many supports in the real main window: a slab
// standing on a grid of cone supports, made by the cone structure in a view
// of its own and saved as a project file (".vxs") through the view's project
// save; then a fresh main window, shown, opens the file as its menu does and
// the open is waited for (bounded) until the import has ended and the
// window's pending events have run. Reports the open's time (open_s, with its
// CPU seconds of all threads) and its part on the GUI thread (complete_s), the
// information updates the window refreshed for, the supports its last frame
// left out, the resident memory the open adds per support and the peak
// resident size of the open; and the save of
// such a project from a shown main window. Needs an X server with OpenGL:
//   xvfb-run -a -s "-screen 0 1600x900x24" build/bin/pelvane_window_project_supports_bench
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ConeGrid.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "ProcessFigures.h"
#include "ShownView.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/MeshFixtures.h"
#include "tests/ToolPageTestSupport.h"
#include "tests/WindowTestSupport.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

// The bounds of the waits: far over what any step should take.
constexpr int kSaveMs = 300000;
constexpr int kOpenMs = 900000;

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

/// Writes a project of count cone supports under a slab to path through the
/// project save of a view of its own; the view's scene is emptied after.
std::string WriteProject(const std::string& folder, const QString& path, int count) {
    std::unique_ptr<View3DControl> view = benchview::ShowView(folder);
    SceneManager* scene = view->GetScene();
    view->makeCurrent();
    const QString id = benchview::AddSlabForCones(scene, count);
    if (id.isEmpty()) return "no slab";
    benchview::AddCones(scene, id, count);
    QSignalSpy done(view.get(), &View3DControl::signalExportComplete);
    QSignalSpy failed(view.get(), &View3DControl::signalExportFailed);
    view->SaveProject(path);
    const bool saved =
        QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, kSaveMs) &&
        !done.isEmpty();
    scene->ResetScene();
    view->doneCurrent();
    view.reset();
    Settle();
    return saved ? std::string() : "the project was not saved";
}

/// The visible supports of the window's models.
int VisibleSupports(SceneManager* scene) {
    int count = 0;
    for (ModelObject* model : scene->GetModelObjects(false))
        if (SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId()))
            for (const SupportObject* support : data->GetAllSupportObjects())
                if (support->IsVisible()) ++count;
    return count;
}

void BM_OpenProjectSupportsInWindow(benchmark::State& state) {
    const int count = int(state.range(0));
    pelvane_test::ScratchEnvironment env;
    const QString path = env.File(QStringLiteral("supports.vxs"));
    if (const std::string error = WriteProject(env.Path(), path, count); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double seconds = 0, cpuSeconds = 0, addedMiB = 0, peakMiB = 0, opened = 0, updateSignals = 0,
           completeSeconds = 0, culled = 0;
    for (auto _ : state) {
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        auto window = std::make_unique<main_jov>();
        window->resize(1280, 800);
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window never showed");
            break;
        }
        Settle();
        pelvane_test::BoxConfirmer boxes;
        View3DControl* view = window->GetView3DControl();
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        int updates = 0;
        qint64 firstUpdateMs = -1;
        QElapsedTimer timer;
        QObject::connect(view, &View3DControl::signalUpdateInformation, [&] {
            if (updates++ == 0) firstUpdateMs = timer.elapsed();
        });
        malloc_trim(0);
        jov::bench::ResetPeakMemory();
        const double before = jov::bench::StatusMiB("VmRSS:");
        const double cpuBefore = jov::bench::ProcessCpuSeconds();
        timer.start();
        if (!window->Menu()->OpenFile(path)) {
            state.SkipWithError("the open was refused");
            break;
        }
        const bool ended =
            QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kOpenMs);
        Settle();
        seconds = timer.elapsed() / 1000.0;
        completeSeconds = firstUpdateMs < 0 ? 0.0 : seconds - firstUpdateMs / 1000.0;
        cpuSeconds = jov::bench::ProcessCpuSeconds() - cpuBefore;
        peakMiB = jov::bench::StatusMiB("VmHWM:");
        addedMiB = jov::bench::StatusMiB("VmRSS:") - before;
        opened = VisibleSupports(view->GetScene());
        culled = view->GetScene()->CulledSupports();
        updateSignals = updates;
        if (!ended || !failed.isEmpty()) {
            state.SkipWithError(ended ? "the open failed" : "the open did not end");
            break;
        }
        window.reset();
        Settle();
    }
    state.counters["supports"] = double(count);
    state.counters["opened_supports"] = opened;
    // The supports the last frame left out, hidden by the slab or outside the view.
    state.counters["culled_supports"] = culled;
    state.counters["open_s"] = seconds;
    state.counters["open_cpu_s"] = cpuSeconds;
    // From the first information update (the completion adds the models and
    // supports on the GUI thread) to the open's end; the rest of open_s is
    // the file's read on the import thread.
    state.counters["complete_s"] = completeSeconds;
    state.counters["KiB_per_support"] = addedMiB * 1024.0 / double(count);
    state.counters["open_peak_MiB"] = peakMiB;
    // The scene's information updates the window refreshes its tool bar and
    // layer range for during the open.
    state.counters["update_signals"] = updateSignals;
}
BENCHMARK(BM_OpenProjectSupportsInWindow)
    ->ArgName("supports")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The save counterpart: the same slab and cones made in a shown main
// window's view, saved as the menu saves a project. Reports the save's time
// to its completion (save_s, with its CPU seconds), the part of it the GUI
// thread spends in the save call (call_s), the information updates during
// the save and the file's size.
void BM_SaveProjectSupportsInWindow(benchmark::State& state) {
    const int count = int(state.range(0));
    pelvane_test::ScratchEnvironment env;
    const QString path = env.File(QStringLiteral("saved.vxs"));
    double seconds = 0, cpuSeconds = 0, callSeconds = 0, updateSignals = 0, fileMiB = 0;
    for (auto _ : state) {
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        auto window = std::make_unique<main_jov>();
        window->resize(1280, 800);
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window never showed");
            break;
        }
        Settle();
        pelvane_test::BoxConfirmer boxes;
        View3DControl* view = window->GetView3DControl();
        SceneManager* scene = view->GetScene();
        view->makeCurrent();
        const QString id = benchview::AddSlabForCones(scene, count);
        if (id.isEmpty()) {
            state.SkipWithError("no slab");
            break;
        }
        benchview::AddCones(scene, id, count);
        view->doneCurrent();
        Settle();
        QSignalSpy done(view, &View3DControl::signalExportComplete);
        QSignalSpy failed(view, &View3DControl::signalExportFailed);
        int updates = 0;
        const QMetaObject::Connection counting =
            QObject::connect(view, &View3DControl::signalUpdateInformation, [&] { ++updates; });
        const double cpuBefore = jov::bench::ProcessCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        view->SaveProject(path);
        callSeconds = timer.elapsed() / 1000.0;
        const bool ended =
            QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, kSaveMs);
        Settle();
        seconds = timer.elapsed() / 1000.0;
        cpuSeconds = jov::bench::ProcessCpuSeconds() - cpuBefore;
        QObject::disconnect(counting);
        updateSignals = updates;
        fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        if (!ended || !failed.isEmpty()) {
            state.SkipWithError(ended ? "the save failed" : "the save did not end");
            break;
        }
        scene->ResetScene();
        window.reset();
        Settle();
    }
    state.counters["supports"] = double(count);
    state.counters["save_s"] = seconds;
    state.counters["save_cpu_s"] = cpuSeconds;
    state.counters["call_s"] = callSeconds;
    state.counters["update_signals"] = updateSignals;
    state.counters["file_MiB"] = fileMiB;
}
BENCHMARK(BM_SaveProjectSupportsInWindow)
    ->ArgName("supports")
    ->Arg(1000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Printer discovery stays on this machine.
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
