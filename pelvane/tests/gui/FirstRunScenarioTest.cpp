// A new user's first run of the program on the virtual X server, with empty
// settings and data folders: the program starts as main starts it, the
// privacy dialog asks, the onboarding wizard picks the printer, a model
// opens through the File menu's dialog and a second one is dropped on the
// view and turned by automatic orientation, both are arranged,
// given automatic supports, one cone is placed by hand and undone, the
// scene is sliced and previewed at two layers, the printer simulator is
// found and connected through the connection dialog, the job is sent and
// the side bar follows the print to its end; every text asked for along the
// way is in the language file. The whole screen is grabbed
// after each step into <build dir>/test-screenshots/FirstRun_*.png.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/StartupObjects.h"
#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ModelInfo.h"
#include "Engine/Model/ObjectIdList.h"
#include "Setting/PrinterSetting.h"
#include "View/AskMessageBox.h"
#include "View/GDPR.h"
#include "View/OnboardingProcess.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterItemDelegate.h"
#include "View/ProgramStart.h"
#include "View/Sidebar.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/ToolBar/ViewTool.h"
#include "View/main_jov.h"
#include "View/um_busywindow.h"
#include "testing/MeshFixtures.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"
#include "tests/ViewPoint.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

using pelvane_gui_test::kSlowdown;

using jov::testing::PrinterSimulator;

constexpr int kTaskMs = 60000;

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

/// Answers the program's message boxes as they show, keeping their texts.
class BoxAnswerer {
  public:
    BoxAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            AskMessageBox* box = pelvane_test::FindTopLevel<AskMessageBox>();
            if (!box) return;
            QStringList texts;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
            shown_ << texts.join(" | ");
            pelvane_test::ClickButton(box, "btn_Yes");
        });
        timer_.start();
    }
    const QStringList& Shown() const { return shown_; }

  private:
    QTimer timer_;
    QStringList shown_;
};

class FirstRun : public testing::Test {
  protected:
    void SetUp() override {
        const QString root = QString::fromStdString(folder.Path());
        for (const char* name : {"registry", "data", "runtime", "models"})
            ASSERT_TRUE(QDir(root).mkpath(name));
        QFile::setPermissions(root + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("JOV_REGISTRY_DIR", (root + "/registry").toUtf8().constData(), 1);
        setenv("JOV_DATA_DIR", (root + "/data").toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8().constData(), 1);
        // Discovery on the loopback address; a silent printer is given up soon.
        setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
        setenv("JOV_CONNECT_READ_TIMEOUT_MS", std::to_string(jov::testing::ScaledMs(1500)).c_str(),
               1);
        models = root + "/models/";
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    }
    void TearDown() override {
        boxes.reset();
        if (main_jov* window = Window()) {
            View3DControl* view = window->GetView3DControl();
            if (view && view->GetPrinterControl()) view->GetPrinterControl()->StopStatusTimer();
        }
        start.reset();
        Settle();
        if (simulator) simulator->Stop();
    }

    main_jov* Window() const { return start ? start->Window() : nullptr; }
    View3DControl* View() const { return Window()->GetView3DControl(); }
    ToolBar* Bar() const { return Window()->GetToolBar(); }
    QMenu* Menu(const char* name) const { return Window()->findChild<QMenu*>(name); }
    QAction* Action(const char* name) const { return Window()->findChild<QAction*>(name); }

    /// The whole screen: the window with every dialog over it.
    void Screenshot(const char* step) {
        Settle();
        if (Window()) View()->repaint();
        QTest::qWait(100);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(pelvane_gui_test::SaveScreenshot(
            screen, QStringLiteral("FirstRun_%1.png").arg(QLatin1String(step))));
    }

    template <typename T>
    static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(QWidget* parent, const char* name) {
        auto* button = Child<QPushButton>(parent, name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    /// Opens a menu of the menu bar with the mouse and clicks its action.
    void ChooseFromMenu(QMenu* menu, QAction* action) {
        ASSERT_TRUE(menu && action);
        QMenuBar* bar = Window()->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(
            QTest::qWaitFor([menu] { return menu->isVisible(); }, jov::testing::ScaledMs(5000)))
            << menu->objectName().toStdString();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
        Settle();
    }
    /// Waits until the busy progress window of a task is gone.
    void WaitForTask() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Window()->CurrentProgressBar() == nullptr; },
                                    jov::testing::ScaledMs(kTaskMs)))
            << "the progress window stayed";
        Settle();
    }

    QList<ModelInfo> Models() const {
        QList<ModelInfo> infos;
        View()->GetModelMeshes(infos, true);
        return infos;
    }
    static int MainSteps() { return UndoManager::Instance()->MainStack()->count(); }
    static int SupportsOf(const QString& id, SupportMode kind) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
        int count = 0;
        if (data)
            for (SupportObject* support : data->GetSupportObjects(kind))
                if (support->IsVisible() && !support->IsEditing()) ++count;
        return count;
    }
    static QPoint Screen(const QVector3D& world) {
        return pelvane_test::ViewPoint(world).toPoint();
    }
    void SendMouse(QEvent::Type type, const QPoint& at) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &event);
        Settle();
    }

    // The steps, in a new user's order.

    void StartWithPrivacyConsent() {
        const QString registry = QString::fromLocal8Bit(std::getenv("JOV_REGISTRY_DIR"));
        ASSERT_TRUE(QDir(registry).isEmpty()) << "the settings are not fresh";
        BuildStartupObjects();
        Translation::Instance()->TakeKeysWithoutText();
        auto answered = pelvane_test::WhenShown<GDPR>([this](GDPR* dialog) {
            Screenshot("01_privacy");
            pelvane_test::ClickButton(dialog, "btn_GDPR_Allow");
        });
        start = std::make_unique<ProgramStart>();
        ASSERT_EQ(start->Run(), ProgramStart::Outcome::Shown);
        EXPECT_TRUE(*answered) << "the first start asked nothing";
        EXPECT_EQ(JovConfigWrapper::Instance().getSettingsRegistry("Privacy", ""), "True");
        // The window shows once the update check has answered.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Window()->isVisible(); },
                                    jov::testing::ScaledMs(10000)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        pelvane_gui_test::BuildJobsOnAShortDisk(View());
        boxes = std::make_unique<BoxAnswerer>();
        Settle();
    }

    /// The wizard over the new window: the printer the simulator will be,
    /// its default print settings, Start.
    void ChoosePrinterInWizard() {
        ASSERT_TRUE(Window()->IsOnboardingOpen());
        auto* wizard = qobject_cast<OnboardingProcess*>(Window()->Onboarding());
        ASSERT_TRUE(wizard && QTest::qWaitForWindowExposed(wizard));
        auto* printers = Child<QComboBox>(wizard, "cb_SelectPrinter");
        ASSERT_TRUE(printers);
        // The printer search answers later.
        ASSERT_TRUE(QTest::qWaitFor([wizard] { return !wizard->IsSearching(); },
                                    jov::testing::ScaledMs(20000)));
        const int zerin = printers->findText(QStringLiteral("Zerin Ultrafine"));
        ASSERT_GE(zerin, 0) << "the wizard offers no Zerin Ultrafine";
        printers->setCurrentIndex(zerin);
        Settle();
        Screenshot("02_wizard");
        Click(wizard, "btn_Start");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window()->IsOnboardingOpen(); },
                                    jov::testing::ScaledMs(5000)));
        EXPECT_EQ(PrinterSetting::Instance().GetPrinterType(), int(PRINTER_ZERIN_ULTRAFINE));
        Screenshot("03_main_window");
    }

    /// File > Open, the path typed into the file dialog.
    void OpenThroughMenu(const QString& path) {
        QSignalSpy imported(View(), &View3DControl::signalImportComplete);
        QSignalSpy failed(View(), &View3DControl::signalErrorCode);
        auto answered = pelvane_test::WhenShown<QFileDialog>([this, path](QFileDialog* dialog) {
            Screenshot("04_open_dialog");
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject();
                return;
            }
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Menu("menuFile"), Action("actionOpen")));
        ASSERT_TRUE(QTest::qWaitFor([answered] { return *answered; }, jov::testing::ScaledMs(5000)))
            << "File > Open showed no file dialog";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty() || !failed.isEmpty(); },
                                    jov::testing::ScaledMs(kTaskMs)));
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        WaitForTask();
    }

    /// A file dragged from a file manager and dropped on the 3D view.
    void DropOnView(const QString& path) {
        QSignalSpy imported(View(), &View3DControl::signalImportComplete);
        QSignalSpy failed(View(), &View3DControl::signalErrorCode);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = View()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the view refused the drag";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &drop);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty() || !failed.isEmpty(); },
                                    jov::testing::ScaledMs(kTaskMs)));
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        WaitForTask();
    }

    /// The pointer clicks the world point in the 3D view.
    void ClickInView(const QVector3D& world) {
        View()->repaint();
        Settle();
        const QPoint at = Screen(world);
        SendMouse(QEvent::MouseMove, at);
        SendMouse(QEvent::MouseButtonPress, at);
        SendMouse(QEvent::MouseButtonRelease, at);
    }
    /// The middle of the model's highest facet that faces up.
    QVector3D PointOnTop(const QString& id) const {
        const QVector<float> facets = View()->GetScene()->GetModelVertices(id);
        QVector3D best;
        float bestZ = -1e9f;
        // Per corner a normal and a position, in the world.
        for (int i = 0; i + 18 <= facets.size(); i += 18) {
            QVector3D p[3];
            for (int k = 0; k < 3; ++k)
                p[k] =
                    QVector3D(facets[i + 6 * k + 3], facets[i + 6 * k + 4], facets[i + 6 * k + 5]);
            const QVector3D normal = QVector3D::normal(p[0], p[1], p[2]);
            const QVector3D centre = (p[0] + p[1] + p[2]) / 3;
            // Turned models may have no flat top: any facet facing up counts.
            if (normal.z() > 0.2f && centre.z() > bestZ) {
                bestZ = centre.z();
                best = centre;
            }
        }
        return best;
    }
    /// Waits until no task holds the window: no progress window, no busy
    /// overlay, widgets enabled (a user's click would wait for that too).
    void WaitUntilIdle() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return Window()->CurrentProgressBar() == nullptr &&
                       !Window()->BusyWindow()->IsBusy() && !Window()->AreWidgetsDisabled();
            },
            jov::testing::ScaledMs(kTaskMs)))
            << "the window stayed busy";
        Settle();
    }
    /// Selects the model by clicking its top in the view.
    void SelectByClick(const ModelInfo& model) {
        ASSERT_NO_FATAL_FAILURE(WaitUntilIdle());
        const QVector3D top = PointOnTop(model.id);
        ASSERT_FALSE(top.isNull()) << "no facet of " << model.id.toStdString() << " faces up";
        // A loaded machine may draw the frame the click is aimed by late; a
        // user clicks again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The rings of a selected model may lie over the point: a click
            // on the empty plate corner lets go of the selection first.
            if (!View()->GetScene()->GetSelectedIds().isEmpty()) {
                ClickInView(QVector3D(1, 1, 0));
                EXPECT_TRUE(View()->GetScene()->GetSelectedIds().isEmpty())
                    << "a click on the empty plate kept the selection";
            }
            ClickInView(top);
            if (View()->GetScene()->GetSelectedIds() == QList<QString>{model.id}) return;
            const QPoint at = Screen(top);
            std::fprintf(stderr, "click %d at (%d, %d) for (%.2f, %.2f, %.2f) selected %d\n",
                         attempt + 1, at.x(), at.y(), top.x(), top.y(), top.z(),
                         int(View()->GetScene()->GetSelectedIds().size()));
            QTest::qWait(200);
        }
        FAIL() << "three clicks did not select " << model.id.toStdString();
    }

    /// Each model in turn: picked in the view on the position page, then
    /// given automatic supports on the support page, one undo step each.
    void GenerateSupports() {
        const QList<ModelInfo> models = Models();
        ASSERT_EQ(models.size(), 2);
        for (const ModelInfo& model : models) {
            QTest::mouseClick(Bar()->StepButton(1), Qt::LeftButton);
            Settle();
            ASSERT_NO_FATAL_FAILURE(SelectByClick(model));
            ASSERT_TRUE(Bar()->StepButton(2)->isEnabled());
            QTest::mouseClick(Bar()->StepButton(2), Qt::LeftButton);
            Settle();
            ToolSupport* page = Bar()->SupportPage();
            ASSERT_TRUE(page->isVisible());
            const int steps = MainSteps();
            ASSERT_NO_FATAL_FAILURE(Click(page, "btn_sup_gen"));
            ASSERT_TRUE(QTest::qWaitFor([page] { return !page->IsGenerating(); },
                                        jov::testing::ScaledMs(kTaskMs)));
            ASSERT_NO_FATAL_FAILURE(WaitForTask());
            EXPECT_GT(SupportsOf(model.id, AUTO), 0) << model.id.toStdString();
            EXPECT_EQ(MainSteps(), steps + 1);
        }
        for (const ModelInfo& model : Models()) {
            EXPECT_NEAR(model.totalBox.GetMin().z(), 0, 0.05) << "supports reach the plate";
            EXPECT_FALSE(model.outOfBoundary);
        }
    }

    /// The cone mode places one cone under the box where it is clicked, seen
    /// from below; Edit > Undo takes it away again.
    void PlaceAndUndoACone(const ModelInfo& box) {
        QTest::mouseClick(Bar()->StepButton(1), Qt::LeftButton);
        Settle();
        ASSERT_NO_FATAL_FAILURE(SelectByClick(box));
        QTest::mouseClick(Bar()->StepButton(2), Qt::LeftButton);
        Settle();
        ToolSupport* page = Bar()->SupportPage();
        ASSERT_NO_FATAL_FAILURE(Click(page, "btn_supCone"));
        ASSERT_EQ(page->GetSupportMode(), CONE);
        QTest::mouseClick(Child<QPushButton>(Window()->GetViewTool(), "btn_viewBottom"),
                          Qt::LeftButton);
        Settle();
        const int cones = SupportsOf(box.id, CONE);
        const QVector3D under =
            box.modelBox.GetCenter() + QVector3D(2, 1, -box.modelBox.SizeZ() / 2 + 0.01f);
        ClickInView(under);
        ASSERT_TRUE(QTest::qWaitFor([&] { return SupportsOf(box.id, CONE) == cones + 1; },
                                    jov::testing::ScaledMs(5000)))
            << "no cone where the underside was clicked";
        Screenshot("11_cone");
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Menu("menuEdit"), Action("actionUndo")));
        EXPECT_EQ(SupportsOf(box.id, CONE), cones) << "undo left the cone";
        EXPECT_GT(SupportsOf(box.id, AUTO), 0) << "undo took the automatic supports too";
        Screenshot("12_cone_undone");
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Menu("menuView"), Action("actionReset")));
    }

    /// The slice page builds the job; the print page shows it and the print
    /// preview, moved by the layer slider.
    void SliceAndPreview() {
        ASSERT_TRUE(Bar()->StepButton(3)->isEnabled());
        QTest::mouseClick(Bar()->StepButton(3), Qt::LeftButton);
        Settle();
        ToolSlice* slice = Bar()->SlicePage();
        ASSERT_TRUE(slice->isVisible());
        Screenshot("13_slice_page");
        QSignalSpy ready(View(), &View3DControl::signalReadyToPrint);
        QSignalSpy ended(View(), &View3DControl::signalJobBuildEnded);
        QSignalSpy errors(View(), &View3DControl::signalErrorCode);
        ASSERT_NO_FATAL_FAILURE(Click(slice, "btn_sliceExecute"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !errors.isEmpty(); },
                                    jov::testing::ScaledMs(kTaskMs)))
            << "no job";
        ASSERT_TRUE(errors.isEmpty()) << "the build stopped with error " << errors[0][0].toInt();
        ASSERT_EQ(ready.count(), 1) << "the build ended without a job";
        job = ready[0][0].toString();
        ToolPrint* print = Bar()->PrintPage();
        ASSERT_TRUE(
            QTest::qWaitFor([print] { return print->isVisible(); }, jov::testing::ScaledMs(5000)));
        ASSERT_NO_FATAL_FAILURE(WaitForTask());
        EXPECT_TRUE(View()->IsPrintPreview());
        const int layers = print->GetPrintInfo().layerCount;
        ASSERT_GT(layers, 20);
        auto* slider = Child<QSlider>(Window()->GetViewTool(), "slider_slicer");
        ASSERT_TRUE(slider && slider->isVisible());
        // Closer: the camera fits the previewed models.
        QTest::mouseClick(Child<QPushButton>(Window()->GetViewTool(), "btn_focus"), Qt::LeftButton);
        // The slider counts whole layers below the model's top; the job adds
        // the partial one above.
        EXPECT_NEAR(slider->maximum(), layers, 1);
        for (const int layer : {layers / 4, layers * 3 / 4}) {
            slider->setFocus();
            slider->setValue(layer);
            Settle();
            EXPECT_EQ(Window()->GetViewTool()->GetLayer(), layer);
            Screenshot(layer == layers / 4 ? "14_preview_low" : "15_preview_high");
        }
        slider->setValue(slider->maximum());
        Settle();
    }

    /// The side bar's printer card opens the connection dialog; a scan finds
    /// the simulator, its Wi-Fi button connects it, Exit closes the dialog.
    void ConnectThroughDialog() {
        PrinterSimulator::Options options;
        options.serial = "SN-FIRST-RUN";
        options.model = "Zerin Ultrafine";
        options.nickname = "Lab Printer";
        // The print outlasts the side bar's first poll after the send, which
        // comes later in an instrumented build.
        options.printLayerMs = 25 * kSlowdown;
        simulator = std::make_unique<PrinterSimulator>(options);
        ASSERT_TRUE(simulator->Start());
        simulator->SetReply("F105", "F105 OK S1 R80 C:Purple V4 P1 Q25");
        PrinterControlRefactoring* control = View()->GetPrinterControl();
        ASSERT_TRUE(control->GetConnectWrapper());
        control->GetConnectWrapper()->API_SetUpdPort(simulator->UdpPort());

        QWidget* card = Window()->findChild<QWidget*>(QStringLiteral("frame_Printer"));
        ASSERT_TRUE(card && card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        Settle();
        auto* dialog = pelvane_test::FindTopLevel<PrinterConnectionForm>();
        if (!dialog) dialog = Window()->findChild<PrinterConnectionForm*>();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "the printer card opened no dialog";
        ASSERT_NO_FATAL_FAILURE(Click(dialog, "btn_Scan"));
        auto* list = Child<QListView>(dialog, "list_Printer");
        ASSERT_TRUE(list);
        // The search runs beside the window: the network's answer time, a
        // pause, then USB.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() == 1; },
                                    jov::testing::ScaledMs(20000)))
            << "the scan found " << list->model()->rowCount() << " printers";
        Screenshot("16_printer_found");
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          PrinterItemDelegate::WifiHitRect(row).center());
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->IsConnected(); },
                                    jov::testing::ScaledMs(10000)));
        Screenshot("17_connected");
        ASSERT_NO_FATAL_FAILURE(Click(dialog, "btn_Exit"));
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return pelvane_test::FindTopLevel<PrinterConnectionForm>() == nullptr; },
            jov::testing::ScaledMs(5000)));
    }

    /// Print sends the job; the side bar shows the print until it ends.
    void PrintAndFollow() {
        ToolPrint* print = Bar()->PrintPage();
        auto* button = Child<QPushButton>(print, "btn_Print");
        ASSERT_TRUE(button);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); },
                                    jov::testing::ScaledMs(15000)))
            << "Print stayed disabled";
        QSignalSpy sent(View(), &View3DControl::signalSendingPrintDataFinished);
        QSignalSpy errors(print, &ToolPrint::signalErrorOccurred);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty() || !errors.isEmpty(); },
                                    jov::testing::ScaledMs(kTaskMs)));
        ASSERT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toInt();
        ASSERT_TRUE(simulator->WaitForJobEnd(1));
        const std::vector<PrinterSimulator::Job> jobs = simulator->Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_TRUE(jobs[0].complete);
        EXPECT_EQ(jobs[0].error, "");
        Sidebar* sidebar = Window()->GetSidebarPresenter()->GetSidebar();
        ASSERT_TRUE(
            QTest::qWaitFor([sidebar] { return sidebar->IsPrintingVisible(); }, 15000 * kSlowdown))
            << "the side bar never showed the print";
        Screenshot("18_printing");
        ASSERT_TRUE(QTest::qWaitFor([sidebar] { return !sidebar->IsPrintingVisible(); },
                                    kTaskMs * kSlowdown))
            << "the side bar never showed the end of the print";
        EXPECT_FALSE(simulator->Printing());
        Screenshot("19_printed");
    }

    ModelObject* ModelOf(const QString& id) const {
        ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
        return data ? data->GetModel() : nullptr;
    }

    std::unique_ptr<ProgramStart> start;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<PrinterSimulator> simulator;
    jov::testing::TempFolder folder{"pelvane-first-run"};
    QString models;
    QString job;
};

}  // namespace

TEST_F(FirstRun, ANewUserPreparesAndPrintsTwoModels) {
    const QDeadlineTimer deadline(240000 * kSlowdown);
    ASSERT_NO_FATAL_FAILURE(StartWithPrivacyConsent());
    ASSERT_NO_FATAL_FAILURE(ChoosePrinterInWizard());

    // Two models: a box opened through the menu, an L shape lying on its
    // side dropped on the view.
    const QString box = models + "box 14x10x8.stl";
    const QString shape = models + "bracket.stl";
    ASSERT_TRUE(
        jov::testing::WriteBinaryStl(box.toStdString(), jov::testing::Box(0, 0, 0, 14, 10, 8)));
    ASSERT_TRUE(jov::testing::WriteBinaryStl(shape.toStdString(), jov::testing::LShape(12, 4)));
    ASSERT_NO_FATAL_FAILURE(OpenThroughMenu(box));
    ASSERT_EQ(Models().size(), 1);
    Screenshot("05_opened");
    ASSERT_NO_FATAL_FAILURE(DropOnView(shape));
    ASSERT_EQ(Models().size(), 2);
    Screenshot("06_dropped");

    // Edit > Auto Rotate turns the selected (dropped) model, one undo step.
    const QString shapeId = View()->GetScene()->GetSelectedIds().value(0);
    ModelObject* dropped = ModelOf(shapeId);
    ASSERT_NE(dropped, nullptr);
    const QMatrix4x4 before = dropped->GetRotationMatrix();
    int steps = MainSteps();
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Menu("menuEdit"), Action("actionAuto_Rotate")));
    WaitForTask();
    EXPECT_EQ(MainSteps(), steps + 1);
    EXPECT_NE(dropped->GetRotationMatrix(), before) << "automatic orientation turned nothing";
    Screenshot("07_oriented");

    // Edit > Auto Position arranges both on the plate, apart.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Menu("menuEdit"), Action("actionAuto_Position")));
    WaitForTask();
    const QList<ModelInfo> arranged = Models();
    ASSERT_EQ(arranged.size(), 2);
    const BoundingBox& a = arranged[0].modelBox;
    const BoundingBox& b = arranged[1].modelBox;
    EXPECT_TRUE(a.GetMax().x() <= b.GetMin().x() || b.GetMax().x() <= a.GetMin().x() ||
                a.GetMax().y() <= b.GetMin().y() || b.GetMax().y() <= a.GetMin().y())
        << "the arranged models overlap";
    for (const ModelInfo& info : arranged) EXPECT_FALSE(info.outOfBoundary);
    Screenshot("08_arranged");

    ASSERT_NO_FATAL_FAILURE(GenerateSupports());
    Screenshot("09_supported");
    ModelInfo boxModel;
    for (const ModelInfo& info : Models())
        if (info.id != shapeId) boxModel = info;
    ASSERT_NO_FATAL_FAILURE(PlaceAndUndoACone(boxModel));

    ASSERT_NO_FATAL_FAILURE(SliceAndPreview());
    ASSERT_NO_FATAL_FAILURE(ConnectThroughDialog());
    ASSERT_NO_FATAL_FAILURE(PrintAndFollow());
    // Every text the run asked for is in the language file it shows.
    const QSet<QString> missing = Translation::Instance()->TakeKeysWithoutText();
    EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.values()).join(", ").toStdString();
    EXPECT_TRUE(boxes->Shown().isEmpty()) << boxes->Shown().join("\n").toStdString();
    EXPECT_FALSE(deadline.hasExpired())
        << "the first run took over " << 4 * kSlowdown << " minutes";
}
