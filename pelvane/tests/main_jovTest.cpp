/*
 * Drives a live main window the way a user and its view would: it emits the view's signals, clicks
 * buttons and compares what the window shows, allows or refuses. Boxes and save dialogs are
 * answered by watchers that have to be armed before the step that opens them, since that step may
 * return only after the answer. A save runs from the question through the dialog to an export
 * handler, which ends it later by a timer, and the close follows that end. Recent files, undo
 * stacks and settings are process-wide singletons, so a test can leave traces there for the next
 * one, and several clear them.
 */
#include "View/main_jov.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUndoCommand>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/SettingsNotice.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "MainWindowFixture.h"
#include "Network/UpdateSoftwareWrapper.h"
#include "OnlineTestSupport.h"
#include "Setting/RecentFiles.h"
#include "View/AccountPopup.h"
#include "View/AskMessageBox.h"
#include "View/OnboardingProcess.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ViewTool.h"
#include "View/um_busywindow.h"
#include "testing/TimeScale.h"

namespace {
using pelvane_test::ClickButton;
using pelvane_test::MainWindowFixture;
using pelvane_test::ScratchEnvironment;
using pelvane_test::Settle;
using pelvane_test::WhenShown;

QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

class MainWindow : public MainWindowFixture {
  protected:
    MainWindow() : MainWindowFixture(Recorded()) {}

    /// A visible model and a change on the main undo stack.
    void MakeUnsavedScene() {
        view->AddModel(Box(5), false);
        // A model alone does not count as an unsaved change, as the close test without changes
        // shows; the pushed command is what makes the tracker report one. The assertion after it
        // reports at once if the tracker missed it.
        UndoManager::Instance()->MainStack()->push(new QUndoCommand("change"));
        ASSERT_TRUE(ProjectChangeTracker::Instance()->IsChanged());
    }
    // Arms a watcher that clicks the named button once a box shows up. The shared flag turns true
    // when that has happened, so a test can tell an answered question from one that was not asked.
    std::shared_ptr<bool> Answer(const char* button) {
        return WhenShown<AskMessageBox>([button](AskMessageBox* box) { ClickButton(box, button); });
    }
};

// Uses no fixture, because it needs the window with its wizard still open and two printer changes
// in sequence: the first under the open wizard, the second after it has closed.
TEST(MainWindowStart, OpensTheWizardOverTheDimmedWindowAndClosingItReleasesIt) {
    ScratchEnvironment env;
    main_jov window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Pelvane Zerin Zezo");
    EXPECT_EQ(window.minimumSize(), QSize(1366, 700));
    EXPECT_EQ(window.findChild<QTabWidget*>("sideBar_tabControl")->count(),
              1);  // the floor tab is removed
    EXPECT_EQ(window.findChild<QComboBox*>("cb_Floor")->count(), 1);
    ASSERT_NE(window.Onboarding(), nullptr);
    EXPECT_TRUE(window.IsOnboardingOpen());
    EXPECT_TRUE(window.BusyWindow()->IsShown());
    EXPECT_EQ(qobject_cast<OnboardingProcess*>(window.Onboarding())->Printer().type, PRINTER_NONE);
    EXPECT_EQ(*MainWindowPointer(), &window);
    pelvane_test::SaveScreenshot(&window, "main_jov_start");

    // A printer-type change while the wizard is open opens no second wizard.
    QWidget* first = window.Onboarding();
    SearchingResult printer;
    printer.type = PRINTER_ARVO150;
    window.GetView3DControl()->GetPrinterControl()->SetPrinter(printer);
    EXPECT_EQ(window.Onboarding(), first);

    window.Onboarding()->close();
    Settle();
    EXPECT_FALSE(window.IsOnboardingOpen());
    EXPECT_FALSE(window.BusyWindow()->IsShown());
    EXPECT_FALSE(window.AreWidgetsDisabled());
    // Empty scene: only the open step.
    EXPECT_EQ(window.GetToolBar()->StepsEnabled(), 0b00001u);

    // After the wizard, a type change opens the wizard for the new printer.
    printer.type = PRINTER_ARVO120;
    window.GetView3DControl()->GetPrinterControl()->SetPrinter(printer);
    ASSERT_NE(window.Onboarding(), nullptr);
    EXPECT_EQ(qobject_cast<OnboardingProcess*>(window.Onboarding())->Printer().type,
              PRINTER_ARVO120);
}

// The steps are a bit mask with the open step in bit 0. Bit 4 follows the view's print signal, a
// model adds bits 1 and 3, and a selected model adds bit 2: 0b00001 becomes 0b01011 with a model
// and 0b01111 once it is selected.
TEST_F(MainWindow, StepButtonsFollowModelsSelectionAndPrintReadiness) {
    EXPECT_EQ(window->GetToolBar()->StepsEnabled(), 0b00001u);
    emit view->signalPrintButtonEnableChanged(true);
    EXPECT_EQ(window->GetToolBar()->StepsEnabled(), 0b10001u);
    emit view->signalPrintButtonEnableChanged(false);
    view->AddModel(Box(5), false);
    EXPECT_EQ(window->GetToolBar()->StepsEnabled(), 0b01011u);
    view->SetModelSelected(0, true);
    EXPECT_EQ(window->GetToolBar()->StepsEnabled(), 0b01111u);
    window->GetToolBar()->ShowPage(ToolBar::SUPPORT);
    // The open support page takes bit 0 away and leaves the rest: 0b01111 turns into 0b01110, so
    // the open step is off while supports are edited.
    EXPECT_EQ(window->GetToolBar()->StepsEnabled(), 0b01110u);
    EXPECT_TRUE(window->GetViewTool()->AreLayerControlsVisible());
}

TEST_F(MainWindow, LayerRangeCountsWholeLayersAndAnnouncesOnlyChanges) {
    QSignalSpy spy(window.get(), &main_jov::signalMaxLayerChanged);
    // A layer height of zero must not be divided by: the maximum stays 0, and as nothing has
    // changed the signal is not sent.
    emit view->signalResinLayerHeightChanged(0.0);
    EXPECT_EQ(window->GetViewTool()->GetLayerMaximum(), 0);
    EXPECT_EQ(spy.count(), 0);

    view->AddModel(Box(10.0f), false);
    // A box 10 high in layers of 0.1 gives 10 / 0.1 = 100 layers, so the range runs from 0 to 100.
    emit view->signalResinLayerHeightChanged(0.1);
    EXPECT_EQ(window->GetViewTool()->GetLayerMinimum(), 0);
    EXPECT_EQ(window->GetViewTool()->GetLayerMaximum(), 100);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 100);
    emit view->signalResinLayerHeightChanged(0.1);
    EXPECT_EQ(spy.count(), 1);

    view->ResetWorkspace(64, 40, 120);
    // 0.3f is slightly more than 0.3, so the quotient is just above 3. Rounding it straight up
    // would give a fourth, empty layer; the expected maximum is 3. The reset before it removes the
    // box of 10, whose 100 layers would otherwise decide.
    view->AddModel(Box(0.3f), false);
    emit view->signalResinLayerHeightChanged(0.1);
    EXPECT_EQ(window->GetViewTool()->GetLayerMaximum(), 3);
}

// Opening a project adds every support with an information update of its
// own: the window refreshes its page and layer range once, after the burst.
TEST_F(MainWindow, ABurstOfInformationUpdatesRefreshesTheLayerRangeOnceAfterIt) {
    const double height = view->GetPrinterControl()->GetLayerHeight();
    ASSERT_GT(height, 0.0);
    view->AddModel(Box(12.0f), false);
    // Refreshes that the first box has queued run here, before the spy is set up, so they cannot
    // be counted.
    Settle();
    QSignalSpy spy(window.get(), &main_jov::signalMaxLayerChanged);
    // The second box is taller than the first, 20 against 12, so the maximum really changes; with
    // an equal height the single announcement expected below would not come.
    view->AddModel(Box(20.0f), false);
    for (int i = 0; i < 2000; ++i) emit view->signalUpdateInformation();
    // Still no announcement after 2000 signals: the refresh waits for the event loop, and Settle
    // then runs it a single time.
    EXPECT_EQ(spy.count(), 0);
    Settle();
    ASSERT_EQ(spy.count(), 1);
    const int layers = spy.at(0).at(0).toInt();
    EXPECT_EQ(window->GetViewTool()->GetLayerMaximum(), layers);
    EXPECT_EQ(window->GetViewTool()->GetLayerMinimum(), 0);
    // The same range as a refresh for the layer height computes.
    emit view->signalResinLayerHeightChanged(height);
    EXPECT_EQ(window->GetViewTool()->GetLayerMaximum(), layers);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_GT(layers, 0);
}

TEST_F(MainWindow, ImportsEnterTheRecentFilesExceptPrintJobsAndFloors) {
    RecentFiles::Instance()->Clear();
    emit view->signalImportComplete(FORMAT_PRINT_JOB, "/tmp/job.vxn");
    emit view->signalImportComplete(FORMAT_FLOOR, "/tmp/floor.floor");
    EXPECT_TRUE(RecentFiles::Instance()->Files().isEmpty());
    emit view->signalImportComplete(FORMAT_STL, "/tmp/part.stl");
    emit view->signalImportComplete(FORMAT_3MF, "/tmp/plate.3mf");
    // The latest import stands first: plate.3mf came after part.stl and is listed ahead of it.
    EXPECT_EQ(RecentFiles::Instance()->Files(),
              (QVector<QString>{"/tmp/plate.3mf", "/tmp/part.stl"}));
}

// A recent-files list that cannot be written (a folder in its place) is
// said in a box that names its folder, once, and the window goes on.
TEST_F(MainWindow, ARecentFilesListThatCannotBeWrittenIsToldInABox) {
    const QString path = GetRecentFilesPath();
    // A file already at the path would keep mkpath from creating the folder; with a folder there,
    // writing the list fails.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    SettingsNotice::Reset();
    RecentFiles::Instance()->Clear();
    QString message;
    auto shown = WhenShown<AskMessageBox>([&message](AskMessageBox* box) {
        message = box->findChild<QLabel*>("lb_Message")->text();
        ClickButton(box, "btn_Yes");
    });
    emit view->signalImportComplete(FORMAT_STL, "/tmp/part.stl");
    EXPECT_TRUE(QTest::qWaitFor([&] { return *shown; }, 5000)) << "the failure was not told";
    EXPECT_TRUE(message.contains(Text("M_SETTINGS_NOT_SAVED"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QFileInfo(path).absolutePath())) << message.toStdString();
    // The entry stays in the list in memory although it could not be written.
    EXPECT_EQ(RecentFiles::Instance()->Files(), QVector<QString>{"/tmp/part.stl"});
    // Said once a run: the next failure is only logged.
    auto again =
        WhenShown<AskMessageBox>([](AskMessageBox* box) { ClickButton(box, "btn_Yes"); }, 500);
    emit view->signalImportComplete(FORMAT_STL, "/tmp/other.stl");
    // The wait outlasts the 500 ms given to the watcher, so it has given up before the flag is
    // read and cannot answer a box of a later test.
    QTest::qWait(700);
    EXPECT_FALSE(*again);
    RecentFiles::Instance()->Clear();
    // Later tests need a path where the list can be written and a notice that has not been used
    // up, so the folder goes and the notice is reset.
    ASSERT_TRUE(QDir(path).removeRecursively());
    SettingsNotice::Reset();
}

TEST_F(MainWindow, ClosesAtOnceWithoutUnsavedChanges) {
    view->AddModel(Box(5), false);
    // The tracker does not count a model added straight to the view as a change, so the close
    // needs no question.
    EXPECT_FALSE(ProjectChangeTracker::Instance()->IsChanged());
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindow, CloseQuestionNoClosesAndCancelKeeps) {
    MakeUnsavedScene();
    auto asked = Answer("btn_Cancel");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(*asked);
    // A watcher answers one box, so the second close needs its own. No closes without saving,
    // which Cancel before it did not.
    asked = Answer("btn_No");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(*asked);
}

TEST_F(MainWindow, CloseQuestionYesClosesAfterTheSave) {
    MakeUnsavedScene();
    // Yes, then the save dialog is cancelled: the window stays.
    auto asked = Answer("btn_Yes");
    // An empty name stands for a dialog the user cancelled; nothing may reach the export handler
    // then.
    auto dialog = AnswerSaveDialog(QString());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(*asked && *dialog);
    EXPECT_TRUE(exports.isEmpty());

    // Yes, and the save fails (its window closes unfinished): the window stays.
    view->SetExportHandler([this](const QString& path, bool) {
        exports << path;
        // The handler returns with the save still running, and 20 ms later its progress window is
        // closed without a completion signal, which the main window has to take as a failed save.
        QTimer::singleShot(20, window.get(),
                           [this] { window->CurrentProgressBar()->CloseProgress(); });
    });
    asked = Answer("btn_Yes");
    dialog = AnswerSaveDialog(env.File("scene.stl"));
    EXPECT_FALSE(window->close());
    EXPECT_EQ(exports, QStringList{env.File("scene.stl")});
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !window->IsSaving(); }, jov::testing::ScaledMs(5000)));
    Settle();
    EXPECT_TRUE(window->isVisible());

    // Yes, and the save completes: the window closes.
    view->SetExportHandler([this](const QString& path, bool) {
        exports << path;
        QTimer::singleShot(20, view, [this] {
            emit view->signalProgressPercentage(100);
            emit view->signalExportComplete();
        });
    });
    asked = Answer("btn_Yes");
    dialog = AnswerSaveDialog(env.File("scene2.stl"));
    // The close returns at once and follows the save's end.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->IsSaving());
    EXPECT_TRUE(window->isVisible());
    // No further call closes the window: the completion of the save carries out the close that was
    // held back above.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !window->isVisible(); }, jov::testing::ScaledMs(5000)));
    EXPECT_FALSE(window->IsSaving());
    EXPECT_EQ(exports.size(), 2);
}

// The order in time is what matters: at 20 ms the import's 100 % arrives, at 150 ms the save ends.
// The window has to be visible still at 150 ms, and what the save reported then decides whether it
// closes.
TEST_F(MainWindow, CloseWaitsForItsOwnSaveNotForOtherWorkReaching100) {
    struct Case {
        const char* what;
        bool saveSucceeds;
        bool closes;
    };
    const Case cases[] = {{"save completes", true, true}, {"save fails", false, false}};
    for (const Case& c : cases) {
        window->show();
        MakeUnsavedScene();
        // An import runs while the user closes and answers Yes: it ends first,
        // and its 100 % reaches the save's window too.
        window->ShowProgressBar(IMPORT, "T", "M", 0, 100, true, true);
        auto saveEnded = std::make_shared<bool>(false);
        auto shownAtTheEnd = std::make_shared<bool>(false);
        view->SetExportHandler([this, c, saveEnded, shownAtTheEnd](const QString&, bool) {
            QTimer::singleShot(20, view, [this] { emit view->signalProgressPercentage(100); });
            QTimer::singleShot(150, view, [this, c, saveEnded, shownAtTheEnd] {
                *shownAtTheEnd = window->isVisible();
                *saveEnded = true;
                if (c.saveSucceeds) {
                    emit view->signalProgressPercentage(100);
                    emit view->signalExportComplete();
                } else {
                    emit view->signalExportFailed(0x5002);
                }
            });
        });
        auto asked = Answer("btn_Yes");
        auto dialog = AnswerSaveDialog(env.File("scene.vxs"));
        // The close returns at once; the save's own end decides.
        EXPECT_FALSE(window->close()) << c.what;
        EXPECT_TRUE(QTest::qWaitFor([&] { return *saveEnded; }, jov::testing::ScaledMs(5000)))
            << c.what;
        EXPECT_TRUE(*shownAtTheEnd) << c.what << ": the window closed before its save ended";
        EXPECT_FALSE(window->IsSaving()) << c.what;
        Settle();
        EXPECT_EQ(!window->isVisible(), c.closes) << c.what;
        view->ResetWorkspace(64, 40, 120);
    }
}

TEST_F(MainWindow, QuitIsRefusedWhileASaveRuns) {
    MakeUnsavedScene();
    AnswerSaveDialog(env.File("menu.stl"));
    ASSERT_TRUE(window->Menu()->SaveAs());  // the export runs on
    EXPECT_TRUE(window->IsSaving());
    // This watcher is armed to prove that no question comes: its flag stays false through both
    // refusals. It remains armed and answers the question of the last close, so it is not created
    // again.
    auto asked = Answer("btn_No");
    window->findChild<QAction*>("actionExit")->trigger();  // Ctrl+Q
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(*asked);  // refused before any question

    emit view->signalProgressPercentage(100);
    emit view->signalExportComplete();
    EXPECT_FALSE(window->IsSaving());
    // A fresh change makes sure that the last close has something to ask about after the finished
    // save.
    UndoManager::Instance()->MainStack()->push(new QUndoCommand("change"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(*asked);
}

TEST_F(MainWindow, QuestionOfTheViewIsAnsweredAndEscapeEndsIt) {
    struct Case {
        std::function<void(AskMessageBox*)> act;
        bool answer;
    };
    const Case cases[] = {
        {[](AskMessageBox* box) { ClickButton(box, "btn_Yes"); }, true},
        {[](AskMessageBox* box) { ClickButton(box, "btn_No"); }, false},
        {[](AskMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {[](AskMessageBox* box) { delete box; }, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a question that leaves the variable
        // alone fails the test.
        bool answer = !c.answer;
        auto shown = WhenShown<AskMessageBox>([&c, this](AskMessageBox* box) {
            EXPECT_TRUE(window->BusyWindow()->IsShown());
            c.act(box);
        });
        // The answer comes back through the bool passed by reference, so the box has to be
        // finished when the emit returns. Escape and a box deleted under the question both have to
        // give false, like No.
        emit view->signalAskMessage("Subtitle", "Question?", answer);
        EXPECT_TRUE(*shown);
        EXPECT_EQ(answer, c.answer);
        Settle();
        EXPECT_FALSE(window->BusyWindow()->IsShown());
    }
}

TEST_F(MainWindow, ErrorCodeHidesTheProgressWindowAndClosesItAfterTheBox) {
    window->ShowProgressBar(IMPORT, "T", "M", 0, 100, true, true);
    QPointer<um_progressbar> progress = window->CurrentProgressBar();
    ASSERT_TRUE(progress);
    QString subtitle, message;
    bool hiddenMeanwhile = false;
    auto shown = WhenShown<AskMessageBox>([&](AskMessageBox* box) {
        subtitle = box->findChild<QLabel*>("lb_Header")->text();
        message = box->findChild<QLabel*>("lb_Message")->text();
        // Read while the box is open: the progress window still exists but is hidden, and it is
        // deleted after the box is answered.
        hiddenMeanwhile = progress && !progress->isVisible();
        ClickButton(box, "btn_Yes");
    });
    emit view->signalErrorCode(0x4200);
    EXPECT_TRUE(*shown);
    EXPECT_EQ(subtitle, Text("W_UPGRADE_ERROR"));
    // The code is shown in hexadecimal without a prefix: 0x4200 becomes 4200, then a line break
    // and the text.
    EXPECT_EQ(message, "4200\n" + Text("M_ONLINE_SERVICE_UNAVAILABLE"));
    EXPECT_TRUE(hiddenMeanwhile);
    Settle();
    EXPECT_TRUE(progress.isNull());
    EXPECT_FALSE(window->BusyWindow()->IsShown());
}

// A failed firmware update whose cause had its box (a refused download)
// closes its progress without a second box; one without says it failed.
TEST_F(MainWindow, AFirmwareFailureIsToldOnce) {
    // Untold first: a watcher that saw no box would take the next one.
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "cause told" : "cause not told");
        window->ShowProgressBar(DOWNLOAD_FW_UPDATE_FILE, "T", "M", 0, 100, true, true);
        QPointer<um_progressbar> progress = window->CurrentProgressBar();
        ASSERT_TRUE(progress);
        QString subtitle;
        auto shown = WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            subtitle = box->findChild<QLabel*>("lb_Header")->text();
            ClickButton(box, "btn_Yes");
        });
        // The first argument says the update failed, the second that its cause has already had a
        // box. With told false the watcher must meet one, with told true none may appear.
        emit view->signalUpdateFWFinished(false, told);
        Settle();
        EXPECT_EQ(*shown, !told);
        if (!told) {
            EXPECT_EQ(subtitle, Text("L_FIRMWARE_UPGRADE_FAIL"));
        }
        EXPECT_TRUE(progress.isNull() || !progress->isVisible());
    }
}

// The border of the hit rectangle does not count. With its corner at (10, 10), a press at (10,
// 10), (11, 10) or (10, 11) does nothing, and (11, 11) is the first point that opens the dialog.
TEST_F(MainWindow, PrinterFrameOpensTheConnectionDialogOnlyStrictlyInside) {
    const QRect hit = window->PrinterFrameHitRect();
    struct Case {
        QPoint point;
        bool opens;
    };
    const Case cases[] = {{hit.topLeft(), false},
                          {hit.topLeft() + QPoint(1, 0), false},
                          {hit.topLeft() + QPoint(0, 1), false},
                          {hit.topLeft() + QPoint(1, 1), true},
                          {hit.center(), true}};
    for (const Case& c : cases) {
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, c.point);
        EXPECT_EQ(window->BusyWindow()->IsShown(), c.opens) << c.point.x() << "," << c.point.y();
        // A press that opened nothing may leave no presenter or no form, so both are checked
        // before the close.
        if (window->GetConnectionPresenter() && window->GetConnectionPresenter()->Form()) {
            window->GetConnectionPresenter()->Form()->close();
            Settle();
        }
        EXPECT_FALSE(window->BusyWindow()->IsShown());
    }
    // Not with the support page open, the side bar hidden or the overlay shown.
    view->AddModel(Box(5), true);
    window->GetToolBar()->ShowPage(ToolBar::SUPPORT);
    ASSERT_EQ(window->GetToolBar()->GetPageStep(), ToolBar::SUPPORT);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, hit.center());
    EXPECT_FALSE(window->BusyWindow()->IsShown());
    window->GetToolBar()->SetStepsEnabled(ToolBar::Non);  // closes the page
    window->SetSideBarHidden(true);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, hit.center());
    EXPECT_FALSE(window->BusyWindow()->IsShown());
    // The side bar comes back first, so that the overlay alone is left to block the next press.
    window->SetSideBarHidden(false);
    window->SetBusy(true);
    // The overlay is already shown, so it cannot tell whether the press did something; an
    // unchanged presenter does.
    PrinterConnectionPresenter* before = window->GetConnectionPresenter();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, hit.center());
    EXPECT_EQ(window->GetConnectionPresenter(), before);
}

TEST_F(MainWindow, PrinterTypeChangeAsksOnlyWithModelsOfAnotherType) {
    // The window answers through this reference argument. It starts as false, so the first request
    // has to grant it.
    bool allow = false;
    // The closed wizard chose the current printer.
    const PrinterType current = view->GetPrinterControl()->GetPrinter().type;
    window->OnPrinterTypeChangeRequest(current, allow);  // the current type
    EXPECT_TRUE(allow);
    allow = true;
    window->OnPrinterTypeChangeRequest(PRINTER_ARVO150, allow);  // no model: no question
    EXPECT_TRUE(allow);

    view->AddModel(Box(5), false);
    // With a model in the scene the change to another type asks. Cancel refuses it, No grants it
    // without a save, and Yes with no file name chosen refuses it again.
    auto asked = Answer("btn_Cancel");
    window->OnPrinterTypeChangeRequest(PRINTER_ARVO150, allow);
    EXPECT_TRUE(*asked);
    EXPECT_FALSE(allow);
    asked = Answer("btn_No");
    window->OnPrinterTypeChangeRequest(PRINTER_ARVO150, allow);
    EXPECT_TRUE(allow);
    asked = Answer("btn_Yes");
    auto dialog = AnswerSaveDialog(QString());
    window->OnPrinterTypeChangeRequest(PRINTER_ARVO150, allow);
    EXPECT_FALSE(allow);  // no file chosen
}

TEST_F(MainWindow, CheckForUpdateWithoutServiceReportsServiceUnavailable) {
    // Every box is answered and its header noted: one fault, one message,
    // whether no service is set or the service fails.
    QStringList headers;
    // A repeating timer is used in place of a single watcher, so a second box would be answered
    // and counted too.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&headers] {
        if (auto* box = pelvane_test::FindTopLevel<AskMessageBox>()) {
            headers << box->findChild<QLabel*>("lb_Header")->text();
            ClickButton(box, "btn_Yes");
        }
    });
    answer.start();
    auto site = pelvane_test::StartTlsServer();
    auto service = pelvane_test::StartTlsServer();
    ASSERT_TRUE(site && service);
    pelvane_test::TrustServers({site.get(), service.get()});
    site->SetReply({pelvane_test::HttpReply("<html>home</html>")});
    service->SetReply({pelvane_test::HttpReply("gone", "404 Not Found")});
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    for (const bool serviceSet : {false, true}) {
        SCOPED_TRACE(serviceSet ? "a failing service" : "no service");
        config.setSettingsRegistry(
            UpdateSoftwareWrapper::WebSiteSettingKey(),
            serviceSet ? QString::fromStdString(site->HostAndPort()) : QString());
        config.setSettingsRegistry(
            UpdateSoftwareWrapper::HostSettingKey(),
            serviceSet ? QString::fromStdString(service->HostAndPort()) : QString());
        headers.clear();
        window->OnCheckSoftwareUpdate();
        EXPECT_TRUE(headers.isEmpty()) << "the check answered during the call";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !headers.isEmpty(); }, jov::testing::ScaledMs(20000)));
        // Leaves half a second for a second box about the same fault to show up and be counted.
        QTest::qWait(500);
        ASSERT_EQ(headers.size(), 1) << headers.join(" | ").toStdString();
        if (!serviceSet) {
            EXPECT_EQ(headers.first(), Text("W_UPGRADE_ERROR"));
        }
    }
    config.setSettingsRegistry(UpdateSoftwareWrapper::WebSiteSettingKey(), QString());
    config.setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(), QString());
}

// The menu's check returns at once; with the latest version the printer's
// firmware is asked next (no printer on USB here) and the box says so.
TEST_F(MainWindow, CheckForUpdateWithTheLatestVersionSaysSoLater) {
    auto site = pelvane_test::StartTlsServer();
    auto service = pelvane_test::StartTlsServer();
    ASSERT_TRUE(site && service);
    pelvane_test::TrustServers({site.get(), service.get()});
    site->SetReply({pelvane_test::HttpReply("<html>home</html>")});
    const QString current = JovConfigWrapper::Instance().GetSoftwareVersion();
    service->SetReply({pelvane_test::HttpReply(
        R"({"version":")" + current.toStdString() + R"(","description":"","url":"https://)" +
        service->HostAndPort() + R"(/setup","sha256":"00"})")});
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry(UpdateSoftwareWrapper::WebSiteSettingKey(),
                               QString::fromStdString(site->HostAndPort()));
    config.setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(),
                               QString::fromStdString(service->HostAndPort()));
    QString subtitle;
    auto shown = WhenShown<AskMessageBox>([&](AskMessageBox* box) {
        subtitle = box->findChild<QLabel*>("lb_Header")->text();
        ClickButton(box, "btn_Yes");
    });
    window->OnCheckSoftwareUpdate();
    // False here shows that the check goes on after the call, so the menu is not held up while the
    // servers answer.
    EXPECT_FALSE(*shown) << "the check answered during the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return *shown; }, jov::testing::ScaledMs(20000)));
    EXPECT_EQ(subtitle, Text("M_ALREADY_LAST_VERSION"));
    // One request, the version query; the setup url in the reply was not fetched.
    EXPECT_EQ(service->RequestLines().size(), 1u);
    config.setSettingsRegistry(UpdateSoftwareWrapper::WebSiteSettingKey(), QString());
    config.setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(), QString());
}

TEST_F(MainWindow, FloorEntriesFollowTheViewsFloorSignals) {
    emit view->signalAddFloor();
    emit view->signalAddFloor();
    EXPECT_EQ(window->FloorCount(), 2);
    // The list starts with one entry before any floor, so floor n sits at index n; after one of
    // two floors is deleted, two entries remain.
    EXPECT_EQ(window->findChild<QComboBox*>("cb_Floor")->itemText(2), "2");
    emit view->signalDeleteFloor();
    EXPECT_EQ(window->FloorCount(), 1);
    EXPECT_EQ(window->findChild<QComboBox*>("cb_Floor")->count(), 2);
}

// The account button lies over the tool bar at the window sizes users have:
// a click where it shows reaches it and opens the account pop-up.
TEST_F(MainWindow, TheAccountButtonIsReachableAtCommonWindowSizes) {
    for (const QSize size : {QSize(1366, 768), QSize(1800, 1000)}) {
        window->resize(size);
        Settle();
        auto* button = window->findChild<QPushButton*>("btn_UserMenu");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        const QPoint centre = button->mapTo(window.get(), button->rect().center());
        EXPECT_TRUE(window->rect().contains(centre)) << size.width();
        // childAt gives the topmost child at the point, so a tool bar lying over the button would
        // fail here.
        EXPECT_EQ(window->childAt(centre), button) << size.width();
        QWidget* popup = window->Menu()->GetAccountPopup();
        ASSERT_NE(popup, nullptr);
        // The click goes to whatever widget lies at that point, not to the button directly, as a
        // real mouse click would.
        QTest::mouseClick(window->childAt(centre), Qt::LeftButton);
        Settle();
        EXPECT_TRUE(popup->isVisible()) << size.width();
        pelvane_test::SaveScreenshot(window.get(),
                                     QString("main_jov_account_%1").arg(size.width()));
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        EXPECT_FALSE(popup->isVisible());
    }
}
}  // namespace
