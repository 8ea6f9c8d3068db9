// The whole flow for a model of 1 M triangles in the real main window, with
// the seconds of each step and the peak resident memory. Fresh settings and
// data folders in a temporary folder; a 30 mm sphere of 1 M triangles and a
// 15 mm copy of 250 k triangles as binary STL files there; the Zerin
// Ultrafine on the printer simulator (127.0.0.1) as the connected printer.
// Steps, each through the program path its button or menu entry calls and
// each waited for (bounded): connect (first, as the slice takes the
// connected printer's settings), import (the menu's open), orient (the
// Auto Rotate action), the second import and arrange (the Auto Position
// action), automatic supports for the sphere (the support page's Generate),
// one manual cone clicked onto it through the view's mouse path and undone
// (the Undo action), automatic supports for the copy (Generate takes the
// first selected model only), slice (the slice page's button, to the print page), the print
// preview at two layers (the layer slider, each to a finished frame), send
// (the print page's button, to the simulator's complete job) and the print
// followed until the printer control reports the simulator's print ended.
// The simulator prints a layer every kPrintLayerMs, so print_end_s holds
// layers x kPrintLayerMs of simulated printing (print_simulated_s); a send
// to a network printer pauses 200 ms after each progress report, so send_s
// holds send_paused_s of pauses.
// Peak memory: VmHWM of the whole run and of each step alone (the
// simulator runs in this process and keeps no frames); <step>_cpu_s: the CPU
// seconds of all threads. The print page at the end goes to
// build/test-screenshots/FlowBench_printed.png.
//
// Needs an X server with OpenGL:
//   xvfb-run -a -s "-screen 0 1600x900x24" env QT_QPA_PLATFORM=xcb build/bin/pelvane_flow_bench
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVector4D>

#include <benchmark/benchmark.h>

#include "ProcessFigures.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Common/JovConnectWrapper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "Setting/PrinterSetting.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/ToolBar/ViewTool.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/MeshFixtures.h"
#include "testing/PrinterSimulator.h"
#include "tests/AnsweringAsker.h"
#include "tests/ToolPageTestSupport.h"
#include "tests/ViewPoint.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

using jov::bench::ProcessCpuSeconds;
using jov::bench::ResetPeakMemory;
using jov::bench::StatusMiB;

namespace {

using jov::testing::PrinterSimulator;

constexpr float kRadius = 15.0f;
constexpr std::size_t kTriangles = 1000000;
constexpr float kSecondRadius = 7.5f;
constexpr std::size_t kSecondTriangles = 250000;
constexpr int kPrintLayerMs = 5;
constexpr int kStatusMs = 250;
// The bounds of the waits: far over what any step should take.
constexpr int kImportMs = 120000;
constexpr int kSupportMs = 900000;
constexpr int kSliceMs = 900000;
constexpr int kSendMs = 300000;
// The cartridge reply of a printer that holds the resin the job is built with.
const std::string kCartridge = "F105 OK S1 R80 C:Grey V4 P1 Q25";

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class Flow {
  public:
    explicit Flow(benchmark::State& state) : state_(state) {}
    ~Flow() {
        if (view_ && view_->GetPrinterControl()) view_->GetPrinterControl()->StopStatusTimer();
        boxes_.reset();
        window_.reset();
        Settle();
        if (simulator_) simulator_->Stop();
    }

    /// Every step in turn; false (and the state skipped with the reason) at
    /// the first that failed.
    bool Run() {
        if (!Prepare()) return false;
        peakMiB_ = StatusMiB("VmHWM:");
        const std::pair<const char*, bool (Flow::*)()> steps[] = {
            {"connect", &Flow::Connect},
            {"import", &Flow::Import},
            {"orient", &Flow::Orient},
            {"import_second", &Flow::ImportSecond},
            {"arrange", &Flow::Arrange},
            {"supports", &Flow::Supports},
            {"manual_edit_undo", &Flow::ManualEditAndUndo},
            {"supports_second", &Flow::SupportsSecond},
            {"slice", &Flow::Slice},
            {"preview", &Flow::Preview},
            {"send", &Flow::Send},
            {"print_end", &Flow::PrintToEnd},
        };
        for (const auto& [name, step] : steps) {
            ResetPeakMemory();
            const double cpu = ProcessCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            const bool ok = (this->*step)();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double peak = StatusMiB("VmHWM:");
            peakMiB_ = std::max(peakMiB_, peak);
            state_.counters[std::string(name) + "_s"] = seconds;
            // All threads' CPU time: the work whatever the machine's load.
            state_.counters[std::string(name) + "_cpu_s"] = ProcessCpuSeconds() - cpu;
            state_.counters[std::string(name) + "_peak_MiB"] = peak;
            if (!ok) {
                state_.SkipWithError((std::string(name) + ": " + error_).c_str());
                return false;
            }
        }
        // The print page with the preview, for a reviewer: build/test-screenshots.
        view_->repaint();
        pelvane_test::SaveScreenshot(window_.get(), QStringLiteral("FlowBench_printed"));
        state_.counters["peak_MiB"] = peakMiB_;
        state_.counters["triangles"] = double(kTriangles);
        state_.counters["auto_supports"] = autoSupports_;
        state_.counters["layers"] = layers_;
        state_.counters["job_MiB"] = jobMiB_;
        state_.counters["print_simulated_s"] = layers_ * kPrintLayerMs / 1000.0;
        state_.counters["message_boxes"] = boxes_ ? boxes_->Count() : 0;
        return true;
    }

  private:
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    /// The model files, the window shown, the simulator listening.
    bool Prepare() {
        if (!SupportWrapper::Instance().IsLoaded()) return Fail("the support library is missing");
        first_ = env_.File(QStringLiteral("sphere-1m.stl"));
        second_ = env_.File(QStringLiteral("sphere-250k.stl"));
        if (!jov::testing::WriteBinaryStl(first_.toStdString(),
                                          jov::testing::SphereWithTriangles(kRadius, kTriangles)) ||
            !jov::testing::WriteBinaryStl(
                second_.toStdString(),
                jov::testing::SphereWithTriangles(kSecondRadius, kSecondTriangles)))
            return Fail("the model files were not written");
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        window_ = std::make_unique<main_jov>();
        window_->resize(1280, 800);
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) return Fail("the window never showed");
        if (QWidget* wizard = window_->Onboarding()) wizard->close();
        Settle();
        view_ = window_->GetView3DControl();
        bar_ = window_->GetToolBar();
        scene_ = view_->GetScene();
        // Every message box the main window shows is confirmed and counted.
        boxes_ = std::make_unique<pelvane_test::BoxConfirmer>();
        PrinterSimulator::Options options;
        options.printLayerMs = kPrintLayerMs;
        options.keepFrames = false;
        simulator_ = std::make_unique<PrinterSimulator>(options);
        if (!simulator_->Start()) return Fail("the simulator did not start");
        simulator_->SetReply("F105", kCartridge);
        return true;
    }

    /// The printer found by discovery on 127.0.0.1 and connected as a
    /// network printer, as the connection dialog does.
    bool Connect() {
        PrinterControlRefactoring* control = view_->GetPrinterControl();
        JovConnectWrapper* binding = control->GetConnectWrapper();
        if (!binding) return Fail("no connection library");
        binding->API_SetUpdPort(simulator_->UdpPort());
        QStringList ids;
        QString entry;
        if (binding->API_GetDeviceList(1, ids, 300) != 0 || ids.isEmpty() ||
            binding->API_GetDeviceInfo(1, 0, 0, entry) != 0)
            return Fail("the simulator was not found");
        SearchingResult record;
        record.serialNumber = ids.front();
        record.type = PRINTER_ZERIN_ULTRAFINE;
        record.connection = CONNECTOR_NETWORK;
        record.address = entry;
        control->ConnectToPrinter(record, false);
        Settle();
        if (!control->IsConnected()) return Fail("not connected");
        // The new printer's getting-started page, confirmed with its start button.
        if (QWidget* wizard = window_->Onboarding()) {
            if (!ClickButton(wizard, "btn_Start")) return false;
            if (!QTest::qWaitFor([&] { return window_->Onboarding() == nullptr; }, 5000))
                return Fail("the getting-started page stayed");
        }
        return true;
    }

    /// Opens path as the menu does and waits for the import's end.
    bool Open(const QString& path) {
        QSignalSpy complete(view_, &View3DControl::signalImportComplete);
        QSignalSpy failed(view_, &View3DControl::signalErrorCode);
        const int before = scene_->GetModelObjects(false).size();
        if (!window_->Menu()->OpenFile(path)) return Fail("the open was refused");
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kImportMs))
            return Fail("the import did not end");
        if (!failed.isEmpty()) return Fail("error " + std::to_string(failed[0][0].toInt()));
        Settle();
        view_->repaint();
        if (scene_->GetModelObjects(false).size() != before + 1) return Fail("no new model");
        return true;
    }
    bool Import() {
        if (!Open(first_)) return false;
        big_ = scene_->GetModelObjects(false).value(0);
        return big_ ? true : Fail("no model");
    }
    bool ImportSecond() { return Open(second_); }

    bool Trigger(const char* name) {
        window_->Menu()->RefreshActions();
        auto* action = window_->findChild<QAction*>(QLatin1String(name));
        if (!action) return Fail(std::string("no action ") + name);
        if (!action->isEnabled()) return Fail(std::string(name) + " is disabled");
        action->trigger();
        Settle();
        view_->repaint();
        return true;
    }
    /// The big model selected alone and oriented.
    bool Orient() {
        scene_->ClearSelection();
        big_->SetSelected(true);
        const int steps = UndoManager::Instance()->MainStackIndex();
        if (!Trigger("actionAuto_Rotate")) return false;
        return UndoManager::Instance()->MainStackIndex() > steps ? true : Fail("no undo step");
    }
    bool Arrange() {
        scene_->ClearSelection();
        const int steps = UndoManager::Instance()->MainStackIndex();
        if (!Trigger("actionAuto_Position")) return false;
        return UndoManager::Instance()->MainStackIndex() > steps ? true : Fail("no undo step");
    }

    static int Visible(const ModelObject* model, SupportMode kind) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
        int count = 0;
        if (data)
            for (SupportObject* support : data->GetSupportObjects(kind))
                if (support->IsVisible() && !support->IsEditing()) ++count;
        return count;
    }
    bool ClickButton(QWidget* page, const char* name) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        if (!button || !button->isEnabled()) return Fail(std::string(name) + " is not there");
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        return true;
    }

    /// The support page's Generate for model selected alone (the page
    /// generates for the first selected model only).
    bool Generate(ModelObject* model) {
        scene_->ClearSelection();
        model->SetSelected(true);
        ToolSupport* support = bar_->SupportPage();
        if (!support->isVisible()) {
            if (!bar_->StepButton(2)->isEnabled()) return Fail("the support step is disabled");
            QTest::mouseClick(bar_->StepButton(2), Qt::LeftButton);
            Settle();
            if (!support->isVisible()) return Fail("no support page");
        }
        if (support->GetSupportMode() != AUTO) support->SetSupportMode(AUTO);
        if (!ClickButton(support, "btn_sup_gen")) return false;
        if (!QTest::qWaitFor([&] { return !support->IsGenerating(); }, kSupportMs))
            return Fail("the generation did not end");
        if (!QTest::qWaitFor([&] { return window_->CurrentProgressBar() == nullptr; }, 10000))
            return Fail("the progress window stayed");
        view_->repaint();
        return Visible(model, AUTO) > 0 ? true : Fail("no automatic supports");
    }
    bool Supports() {
        if (!Generate(big_)) return false;
        autoSupports_ = Visible(big_, AUTO);
        return true;
    }
    bool SupportsSecond() {
        for (ModelObject* model : scene_->GetModelObjects(false))
            if (model != big_) return Generate(model);
        return Fail("no second model");
    }

    static QPointF Screen(const QVector3D& world) { return pelvane_test::ViewPoint(world); }
    void SendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent event(type, at, view_->mapToGlobal(at.toPoint()), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view_, &event);
    }

    /// The cone tool, one cone clicked onto the sphere's underside from
    /// below, the Undo action, and back to the automatic tool.
    bool ManualEditAndUndo() {
        ToolSupport* support = bar_->SupportPage();
        scene_->ClearSelection();
        big_->SetSelected(true);
        if (!ClickButton(support, "btn_supCone")) return false;
        if (scene_->GetSupportControl()->GetMode() != CONE) return Fail("not in the cone mode");
        view_->SetCameraView(6);
        const BoundingBox box = big_->GetBoundingBox();
        scene_->GetCameraHolder()->FitToBox(box);
        view_->grabFramebuffer();
        // A point of the underside half a radius off the lowest point.
        const QVector3D centre = box.GetCenter();
        const float r = 0.5f * box.SizeX();
        const QVector3D at(centre.x() + 0.5f * r, centre.y(),
                           centre.z() - r * std::sqrt(0.75f) + 0.05f);
        const QPointF pixel = Screen(at);
        const int before = Visible(big_, CONE);
        SendMouse(QEvent::MouseMove, pixel, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, pixel, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, pixel, Qt::LeftButton);
        Settle();
        view_->grabFramebuffer();
        if (Visible(big_, CONE) != before + 1) return Fail("the click placed no cone");
        if (!Trigger("actionUndo")) return false;
        view_->grabFramebuffer();
        if (Visible(big_, CONE) != before) return Fail("the undo left the cone");
        if (!ClickButton(support, "btn_supStandard")) return false;
        view_->SetCameraView(0);
        view_->repaint();
        return true;
    }

    /// The slice page's button, to the job on the print page.
    bool Slice() {
        if (!bar_->StepButton(3)->isEnabled()) return Fail("the slice step is disabled");
        QTest::mouseClick(bar_->StepButton(3), Qt::LeftButton);
        Settle();
        ToolSlice* slice = bar_->SlicePage();
        if (!slice->isVisible()) return Fail("no slice page");
        slice->SetAsker(
            [](const QString&, const QString&, const QString&, const QString&) { return 1; });
        QSignalSpy ready(view_, &View3DControl::signalReadyToPrint);
        QSignalSpy ended(view_, &View3DControl::signalJobBuildEnded);
        if (!ClickButton(slice, "btn_sliceExecute")) return false;
        if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, kSliceMs))
            return Fail("the job build did not end");
        if (ready.count() != 1) return Fail("the build ended without a job");
        const QString job = ready[0][0].toString();
        ToolPrint* print = bar_->PrintPage();
        if (!QTest::qWaitFor([&] { return print->isVisible(); }, 10000))
            return Fail("no print page");
        view_->repaint();
        layers_ = print->GetPrintInfo().layerCount;
        jobMiB_ = double(QFileInfo(job).size()) / (1 << 20);
        return layers_ > 0 ? true : Fail("a job without layers");
    }

    /// The layer slider at a third and two thirds of the job, each to a
    /// finished frame.
    bool Preview() {
        if (!view_->IsPrintPreview()) return Fail("no print preview");
        for (int layer : {layers_ / 3, 2 * layers_ / 3}) {
            window_->GetViewTool()->SetLayer(layer);
            Settle();
            if (view_->grabFramebuffer().isNull()) return Fail("no frame");
        }
        return true;
    }

    /// The print page's button once the status timer found the printer
    /// idle, to the simulator's complete job.
    bool Send() {
        ToolPrint* print = bar_->PrintPage();
        PrinterControlRefactoring* control = view_->GetPrinterControl();
        static pelvane_test::AnsweringAsker yes(UserAsker::YES);
        print->SetRequestAsker(&yes);
        statuses_ = std::make_unique<QSignalSpy>(
            control, &PrinterControlRefactoring::signalPrinterStatusChanged);
        control->SetStatusIntervalMs(kStatusMs);
        control->StartStatusTimer();
        auto* button = print->findChild<QPushButton*>(QStringLiteral("btn_Print"));
        if (!button) return Fail("no print button");
        if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 20000))
            return Fail("the print button stayed disabled");
        QSignalSpy sent(view_, &View3DControl::signalSendingPrintDataFinished);
        QSignalSpy errors(print, &ToolPrint::signalErrorOccurred);
        QSignalSpy progress(view_, &View3DControl::signalProgressPercentage);
        const auto clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !sent.isEmpty() || !errors.isEmpty(); }, kSendMs))
            return Fail("the send did not end");
        if (!errors.isEmpty()) return Fail("error " + std::to_string(errors[0][0].toInt()));
        if (!simulator_->WaitForJobEnd(1)) return Fail("the simulator got no whole job");
        const std::vector<PrinterSimulator::Job> jobs = simulator_->Jobs();
        if (jobs.size() != 1 || !jobs[0].complete || !jobs[0].error.empty())
            return Fail("the job arrived broken: " + (jobs.empty() ? "" : jobs[0].error));
        if (jobs[0].frameCount < std::size_t(layers_)) return Fail("layers are missing");
        // From the click to the whole job at the simulator.
        state_.counters["send_transfer_s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        // A network send pauses 200 ms after each progress report.
        state_.counters["send_progress_reports"] = progress.count();
        state_.counters["send_paused_s"] = 0.2 * progress.count();
        return true;
    }

    /// The printer control reports the print, then its end.
    bool PrintToEnd() {
        const auto seen = [this](bool printing) {
            for (const QList<QVariant>& args : *statuses_) {
                const int status = args[0].toInt();
                if (printing && status == PRINTER_STATUS_PRINTING) return true;
            }
            if (printing) return false;
            // The last status after the printing one.
            bool after = false;
            for (const QList<QVariant>& args : *statuses_) {
                const int status = args[0].toInt();
                if (status == PRINTER_STATUS_PRINTING)
                    after = true;
                else if (after &&
                         (status == PRINTER_STATUS_IDLE || status == PRINTER_STATUS_FINISH))
                    return true;
            }
            return false;
        };
        const int bound = layers_ * kPrintLayerMs + 60000;
        if (!QTest::qWaitFor([&] { return seen(true); }, bound))
            return Fail("the print was never reported");
        if (!QTest::qWaitFor([&] { return seen(false); }, bound))
            return Fail("the print's end was never reported");
        return true;
    }

    benchmark::State& state_;
    pelvane_test::ScratchEnvironment env_;
    std::unique_ptr<main_jov> window_;
    View3DControl* view_ = nullptr;
    ToolBar* bar_ = nullptr;
    SceneManager* scene_ = nullptr;
    ModelObject* big_ = nullptr;
    std::unique_ptr<PrinterSimulator> simulator_;
    std::unique_ptr<pelvane_test::BoxConfirmer> boxes_;
    std::unique_ptr<QSignalSpy> statuses_;
    QString first_, second_;
    std::string error_;
    double peakMiB_ = 0;
    int autoSupports_ = 0;
    int layers_ = 0;
    double jobMiB_ = 0;
};

void BM_WholeFlowOneMillionTriangles(benchmark::State& state) {
    for (auto _ : state) {
        Flow flow(state);
        if (!flow.Run()) break;
    }
}
BENCHMARK(BM_WholeFlowOneMillionTriangles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Before the connection library is first loaded: discovery on loopback.
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", "1500", 0);
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
