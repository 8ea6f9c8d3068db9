// View3DControl driven by QTest on the virtual X server: the context menu of
// a click without a move, wheel and key zoom, dropped files, the print-job
// start and the cancel of a print.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "Common/JovConnectWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "View3DTestSupport.h"
#include "testing/TimeScale.h"

namespace {

using pelvane_gui_test::ViewEnvironment;

// Each test gets its own shown 400 x 300 view. Mouse, wheel and drop input goes in as Qt events
// that are delivered before the helper returns, so a test can read the view's state on the next
// line. The events carry no modifiers: Shift and Control reach the view through HandleKey, and a
// test has to release them itself or they stay held for its later clicks.
class View3DInput : public testing::Test {
  protected:
    void SetUp() override {
        view = ViewEnvironment::ShownView(QSize(400, 300));
        // The runner takes the place of showing the menu, so no popup waits for an answer. It
        // replaces menuTexts on each call; when it is not called, the texts of the menu before
        // stay in place.
        view->SetMenuRunner([this](QMenu* menu, const QPoint&) {
            ++menusShown;
            menuTexts.clear();
            for (QAction* action : menu->actions())
                menuTexts << (action->isSeparator() ? "-" : action->text());
        });
    }
    // A box of 10 x 10 x 10 standing on z = 0, the upper corner passed first.
    void AddBox(bool selected) {
        view->AddModel(ModelMesh{QVector3D(30, 20, 10), QVector3D(20, 10, 0)}, selected);
    }
    // The move is sent only when the points differ. Equal points therefore give a press and a
    // release with nothing between them, which is what separates a click from a drag here.
    void Click(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(view.get(), button, Qt::NoModifier, from);
        if (from != to) QTest::mouseMove(view.get(), to);
        QTest::mouseRelease(view.get(), button, Qt::NoModifier, to);
    }
    // The delta is passed as the angle delta and the pixel delta stays null, as with a plain mouse
    // wheel. The pointer is at the centre of the view.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(200, 150), view->mapToGlobal(QPoint(200, 150)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    /// Drops files on the view; returns the files of signalDropFiles.
    QList<QList<QFileInfo>> Drop(const QStringList& paths) {
        // The spy keeps signal arguments as QVariant, so the list type has to be registered before
        // the spy is made.
        qRegisterMetaType<QList<QFileInfo>>();
        QSignalSpy spy(view.get(), &View3DControl::signalDropFiles);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // The application hands a drop only to the widget that accepted the
        // drag's entry, as in a real drag.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
        QList<QList<QFileInfo>> emitted;
        // One outer entry per emission, holding the files of that emission. An empty result means
        // that the signal did not come at all.
        for (const QList<QVariant>& arguments : spy)
            emitted << arguments[0].value<QList<QFileInfo>>();
        return emitted;
    }

    // Members are destroyed in reverse order, so the environment declared first outlives the view.
    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
    int menusShown = 0;
    QStringList menuTexts;
};

TEST_F(View3DInput, RightOrMiddleClickWithoutMoveOpensTheMenu) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        menusShown = 0;
        Click(button, QPoint(100, 100), QPoint(100, 100));
        // The count goes to 1 with the click and must stay there through the drag by (40, 20) and
        // the left click.
        EXPECT_EQ(menusShown, 1) << button;
        Click(button, QPoint(100, 100), QPoint(140, 120));
        EXPECT_EQ(menusShown, 1) << "a drag opens no menu, button " << button;
        Click(Qt::LeftButton, QPoint(100, 100), QPoint(100, 100));
        EXPECT_EQ(menusShown, 1);
    }
    // With Shift held a right click still opens it.
    view->HandleKey(Qt::Key_Shift, true);
    Click(Qt::RightButton, QPoint(50, 50), QPoint(50, 50));
    // The loop's last pass left the count at 1, so 2 means exactly one more menu.
    EXPECT_EQ(menusShown, 2);
    view->HandleKey(Qt::Key_Shift, false);
}

TEST_F(View3DInput, MenuEntriesFollowToolModeAndSelection) {
    struct Case {
        int mode;
        int selected;
        QStringList entries;
    };
    // The order matters for the empty lists: the first support case follows one that left an entry
    // in menuTexts, so it passes only if the runner is called with a menu without actions. A menu
    // that was never run would leave the old entry to be compared.
    const Case cases[] = {
        {View3DControl::TOOL_MOVE, 1, {"B_LAND", "B_AUTO_ROTATE", "-", "B_NEW_WORKSPACE"}},
        {View3DControl::TOOL_MOVE, 2, {"B_NEW_WORKSPACE"}},
        {View3DControl::TOOL_MOVE, 0, {"B_NEW_WORKSPACE"}},
        {View3DControl::TOOL_PRINT, 1, {"B_NEW_WORKSPACE"}},
        {View3DControl::TOOL_SUPPORT_FIRST, 1, {}},
        {View3DControl::TOOL_SUPPORT_LAST, 1, {}},
    };
    for (const Case& c : cases) {
        // Boxes left from the case before would add to the selection, so each case starts from a
        // reset workspace and adds its own.
        view->ResetWorkspace(64, 40, 120);
        for (int i = 0; i < c.selected; ++i) AddBox(true);
        view->SetToolMode(c.mode);
        Click(Qt::RightButton, QPoint(20, 20), QPoint(20, 20));
        QStringList texts = menuTexts;
        // Qt shows what follows a tab in an action's text as the shortcut column. Only the part
        // before it is compared; a text without a tab stays whole.
        for (QString& text : texts) text = text.section(QChar('\t'), 0, 0);
        QStringList expected = c.entries;
        // The table holds translation keys, so the comparison works in whichever language is set.
        // The "-" is the runner's own mark for a separator and has no translation.
        for (QString& key : expected)
            if (key != "-") key = Translation::Instance()->GetText(key);
        EXPECT_EQ(texts, expected) << "mode " << c.mode << ", selected " << c.selected;
    }
    ASSERT_NE(view->ContextMenu(), nullptr);
}

// The expected values fit 1 - delta / 6000: 120 gives 1 - 0.02 = 0.98 and -120 gives 1.02. The
// steps do not add up, since the second one would then end at 1.00; the factor read is that of the
// last step.
TEST_F(View3DInput, WheelZoomsBySixThousandthsOfTheDelta) {
    const double start = view->GetZoomFactor();
    Wheel(0);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), start);
    Wheel(120);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.98);
    Wheel(-120);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.02);
}

TEST_F(View3DInput, ControlEqualsZoomsOnReleaseOnly) {
    // Sets a known factor, so that a key press that wrongly zoomed would show as a change from
    // 0.98.
    Wheel(120);
    view->HandleKey(Qt::Key_Control, true);
    view->HandleKey(Qt::Key_Equal, true);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.98);
    view->HandleKey(Qt::Key_Equal, false);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.9);
    view->HandleKey(Qt::Key_Control, false);
    // Moves the factor off 0.9 again. Without this, a release wrongly taken without Control would
    // set 0.9 over 0.9 and go unnoticed.
    Wheel(120);
    view->HandleKey(Qt::Key_Equal, false);  // without Control
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.98);
}

TEST_F(View3DInput, ShiftLeftDragPansWithoutSelecting) {
    AddBox(false);
    QSignalSpy menu(view.get(), &View3DControl::signalRefreshMenu);
    view->HandleKey(Qt::Key_Shift, true);
    Click(Qt::LeftButton, QPoint(100, 100), QPoint(150, 100));
    view->HandleKey(Qt::Key_Shift, false);
    EXPECT_EQ(menu.count(), 0);
    // The same button without Shift does send the signal, which shows that the zero above comes
    // from Shift and not from a signal that never fires.
    Click(Qt::LeftButton, QPoint(100, 100), QPoint(100, 100));
    EXPECT_EQ(menu.count(), 1);
}

// Only the first file of a drop is judged. The suffix check ignores case, as a.STL shows, and a
// refused first file ends the drop: b.stl behind a.obj is not searched for.
TEST_F(View3DInput, OnlyTheFirstDroppedFileWithAnAcceptedSuffixIsTaken) {
    const auto first = Drop({"/data/a.STL", "/data/b.stl", "/data/c.stl"});
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(first[0].size(), 1);
    EXPECT_EQ(first[0][0].fileName(), "a.STL");
    for (const QStringList& paths : {QStringList{"/data/a.obj", "/data/b.stl"},
                                     QStringList{"/data/a.step"}, QStringList{"/data/a.iges"}})
        EXPECT_TRUE(Drop(paths).isEmpty()) << paths.join(",").toStdString();
    for (const char* suffix : {"3mf", "stp", "igs", "vxs", "vxn"})
        EXPECT_EQ(Drop({QString("/data/model.") + suffix}).size(), 1) << suffix;
}

TEST_F(View3DInput, JobFileIsKeptWhenTheDiskIsFull) {
    const QString job = environment.File("old.vxn");
    {
        QFile file(job);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old job");
    }
    // Gives the view a ready job first, so that the checks at the end have a state that the
    // refused save could have lost.
    view->SetReadyToPrint(job, 1);
    ASSERT_TRUE(view->IsPrintEnabled());
    view->SetDiskSpaceCheck([](const QString&) { return false; });
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    // The refusal is immediate: false is returned and the error is already counted without the
    // event loop running.
    EXPECT_FALSE(view->SaveJobFile(job, true));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 16389);
    EXPECT_TRUE(QFile::exists(job));
    EXPECT_TRUE(view->IsPrintEnabled());
    EXPECT_EQ(view->GetPrintFilePath(), job);
}

TEST_F(View3DInput, FailedJobBuildReportsItsErrorAndStaysUnready) {
    view->SetDiskSpaceCheck([](const QString&) { return true; });
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    QSignalSpy ready(view.get(), &View3DControl::signalReadyToPrint);
    // An empty plate gives a job of no layers, which the writer refuses.
    EXPECT_TRUE(view->SaveJobFile(environment.File("new.vxn"), true));
    EXPECT_TRUE(errors.wait(jov::testing::ScaledMs(5000)));
    EXPECT_GT(errors[0][0].toInt(), 0);
    // Leaves time for a late ready signal before its absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(view->IsPrintEnabled());
}

TEST_F(View3DInput, AFailedJobBuildKeepsTheJobItWasToReplace) {
    const QString job = environment.File("kept.vxn");
    {
        QFile file(job);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old job");
    }
    view->SetDiskSpaceCheck([](const QString&) { return true; });
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    EXPECT_TRUE(view->SaveJobFile(job, true));
    ASSERT_TRUE(errors.wait(jov::testing::ScaledMs(5000)));
    EXPECT_GT(errors[0][0].toInt(), 0);
    // Gives an empty array when the file cannot be opened, so the polling below goes on until the
    // old content is readable again.
    const auto contents = [&] {
        QFile file(job);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return contents() == "old job"; }, jov::testing::ScaledMs(5000)));
    // The pattern also matches names that continue after the suffix, so a temporary file named
    // after the job would be listed too.
    EXPECT_EQ(QFileInfo(job).dir().entryList({"kept.vxn*"}, QDir::Files), QStringList{"kept.vxn"})
        << "nothing left beside it";
}

TEST_F(View3DInput, PrintCancelWaitsABoundedTimeThenReports) {
    QSignalSpy cancelled(view.get(), &View3DControl::signalSendingPrintDataCancelled);
    view->SetPrintCancelWaitMs(200);
    view->ProgressCanceled(PRINT);
    // The cancel returns at once; the printer's stop is watched from the
    // event loop.
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cancelled.count() == 1; }, jov::testing::ScaledMs(2000)));
    // Other owners cancel nothing of the print.
    view->ProgressCanceled(EXPORT_VXN);
    view->ProgressCanceled(IMPORT);
    // Longer than the 200 ms bound, so a second cancel started by the other owners would have been
    // reported by now.
    QTest::qWait(300);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(View3DInput, PrintCancelThatTimesOutReportsAnErrorNotACancel) {
    QSignalSpy cancelled(view.get(), &View3DControl::signalSendingPrintDataCancelled);
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    QElapsedTimer clock;
    // The simulated printer prints for 2000 ms of the clock, far beyond the 150 ms bound, so the
    // wait must time out. The clock is captured by reference: each restart below also sets the
    // printer's time back to zero.
    view->SetPrinterStatusQuery([&clock](const std::function<void(int)>& answer) {
        answer(clock.elapsed() < 2000 ? PRINTER_STATUS_PRINTING : PRINTER_STATUS_IDLE);
    });
    view->SetPrintCancelWaitMs(150);
    clock.start();
    jov::testing::OwnClock own;
    view->ProgressCanceled(PRINT);
    // Below the 150 ms bound, so a call that blocked for the wait would fail here.
    EXPECT_LT(own.ElapsedMs(), 100) << "the cancel waits for nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, jov::testing::ScaledMs(1500)));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(errors[0][0].toInt(), View3DControl::kErrorPrintCancel);

    // A negative bound is no wait at all, not an endless one.
    errors.clear();
    view->SetPrintCancelWaitMs(-1);
    clock.restart();
    view->ProgressCanceled(PRINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, jov::testing::ScaledMs(1000)));
    EXPECT_LT(clock.elapsed(), jov::testing::ScaledMs(1000));
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(errors[0][0].toInt(), View3DControl::kErrorPrintCancel);

    // A printer that stops within the bound is a cancel.
    errors.clear();
    view->SetPrintCancelWaitMs(5000);
    clock.restart();
    // This printer turns idle after 100 ms, well within the 5000 ms bound, so the cancel signal is
    // due long before a timeout.
    view->SetPrinterStatusQuery([&clock](const std::function<void(int)>& answer) {
        answer(clock.elapsed() < 100 ? PRINTER_STATUS_PRINTING : PRINTER_STATUS_IDLE);
    });
    view->ProgressCanceled(PRINT);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cancelled.count() == 1; }, jov::testing::ScaledMs(2000)));
    // Time for a second cancel or a late error to show up.
    QTest::qWait(100);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(View3DInput, PrintSendWhoseConnectionLibraryDoesNotLoadReportsTheSendError) {
    view->SetConnectionBinding([]() -> JovConnectWrapper& {
        // Static because the binding is returned by reference and has to outlive the call.
        static JovConnectWrapper binding;
        binding.Load(QCoreApplication::applicationDirPath() + "/libpelvane_no_such_connect.so");
        return binding;
    });
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    QSignalSpy finished(view.get(), &View3DControl::signalSendingPrintDataFinished);
    // Starts as true, so the false checked below can only come from SendPrintFile.
    bool sent = true;
    EXPECT_NO_THROW(sent = view->SendPrintFile());
    EXPECT_FALSE(sent);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 0x4001);
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(View3DInput, SliceLayerAndHeightLimit) {
    AddBox(false);
    view->SetSliceLayer(1);  // layer height 0.1 mm: the middle of the first layer
    ModelObject* model = view->GetScene()->GetModelObjects(true).value(0);
    ASSERT_NE(model, nullptr);
    view->SetHeightLimit(75);
    EXPECT_TRUE(view->HeightLimitKey().isEmpty());
    view->SetHeightLimit(50);
    EXPECT_EQ(view->HeightLimitKey(), "L_HEIGHTLIMIT50");
    EXPECT_FLOAT_EQ(view->GetScene()->HeightLimit(), 50.0f);
    // The fraction is cut off, not rounded: 100.7 gives the key for 100, not 101.
    view->SetHeightLimit(100.7f);
    EXPECT_EQ(view->HeightLimitKey(), "L_HEIGHTLIMIT100");
}

}  // namespace
