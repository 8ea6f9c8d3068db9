// The print page on the real main window (offscreen): the job information
// of a real print job, the printer state, the pre-print checks and the send
// to the printer simulator on 127.0.0.1, and saving a copy of the job.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/TimeExtension.h"
#include "Common/Translation.h"
#include "ContainerHolder.h"
#include "Controller/Printer/PrintRequestController.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobInfoWrapper.h"
#include "GermanDesktop.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/VexanFileReader.h"
#include "MainWindowFixture.h"
#include "PrintJobFixture.h"
#include "PrinterJobTestSupport.h"
#include "QueuedSignalSpy.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "ToolPageTestSupport.h"
#include "View/Fonts/CustomFont.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/um_progressbar.h"
#include "testing/TimeScale.h"

namespace {

using jov::testing::PrinterSimulator;
using pelvane_test::Settle;

// The cartridge reply of a printer that holds the resin of the built job.
const std::string kCartridgeOfJob = "F105 OK S1 R80 C:Grey V4 P1 Q25";

class ToolPrintPage : public pelvane_test::MainWindowFixture {
  protected:
    // A Zerin Ultrafine job of a 10 x 10 x 5 mm tetrahedron, built by the
    // program's own pipeline (tools/make-job).
    static void SetUpTestSuite() {
        folder_ = new jov::testing::TempFolder("tool-print");
        const QString failed = printjob::BuildTetraJob(Folder(), BuiltJob());
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString Folder() { return QString::fromStdString(folder_->Path()); }
    static QString BuiltJob() { return Folder() + "/tetra.vxn"; }

    void SetUp() override {
        MainWindowFixture::SetUp();
        // Error codes the pages report reach the main window's message box
        // where the tool bar forwards them.
        confirmer = std::make_unique<pelvane_test::BoxConfirmer>();
        VexanFileReader::SetWaitTimes(1, 1);
        savedType = PrinterSetting::Instance().GetPrinterType();
        PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
        // The tool bar's page where it makes one, else one of the test's own.
        page = window->findChild<ToolPrint*>();
        if (!page) {
            page = new ToolPrint(window.get());
            page->hide();
        }
        control = view->GetPrinterControl();
        job = env.File("lab job.vxn");
        ASSERT_TRUE(QFile::copy(BuiltJob(), job));
    }
    void TearDown() override {
        confirmer.reset();
        if (control) control->StopStatusTimer();
        MainWindowFixture::TearDown();
        if (simulator) simulator->Stop();
        VexanFileReader::SetWaitTimes(1000, 100);
        PrinterSetting::Instance().SetPrinterType(savedType);
    }

    void ConnectSimulator() {
        simulator = std::make_unique<PrinterSimulator>();
        ASSERT_TRUE(simulator->Start());
        simulator->SetReply("F105", kCartridgeOfJob);
        ASSERT_TRUE(printerjob::Connect(*control, *simulator, PRINTER_ZERIN_ULTRAFINE));
    }
    /// The job is ready as slicing makes it ready: the 3D view holds it, and
    /// the page reads it and shows (as the main window makes it do).
    void HandJob(const QString& path) {
        view->SetReadyToPrint(path, 1);
        Settle();
        ASSERT_TRUE(pelvane_test::ReadPrintFile(page, path));
        page->show();
        Settle();
    }
    /// Presses Print (or calls its slot); the click returns at once with the
    /// checks running, which the test waits for.
    void Print(bool click = true) {
        jov::testing::OwnClock clock;
        if (click)
            QTest::mouseClick(PrintButton(), Qt::LeftButton);
        else
            QMetaObject::invokeMethod(page, "OnPrintExecute_Clicked");
        EXPECT_LT(clock.ElapsedMs(), 250) << "the click waited";
        if (page->IsPrintStarting()) {
            EXPECT_FALSE(PrintButton()->isEnabled());
            EXPECT_EQ(Text("lb_Status"), Translation::Instance()->GetText("L_PRINT_CHECKING"));
        }
        EXPECT_TRUE(printerjob::WaitForAnswer([&] { return !page->IsPrintStarting(); }, 15000));
    }
    QString Text(const char* label) { return page->findChild<QLabel*>(label)->text(); }
    bool Shown(const char* frame) { return !page->findChild<QWidget*>(frame)->isHidden(); }
    QPushButton* PrintButton() { return page->findChild<QPushButton*>("btn_Print"); }
    QPushButton* SaveButton() { return page->findChild<QPushButton*>("btn_Save"); }
    int Requests(const std::string& command) {
        int n = 0;
        for (const std::string& line : simulator->Requests()) n += line.rfind(command, 0) == 0;
        return n;
    }
    void AnswerSave(const QString& path) {
        page->SetSaveFileNameSource([this, path](QWidget*, const QString& caption,
                                                 const QString& start, const QString& filter,
                                                 QString* selected) {
            asked << caption << start << filter;
            *selected = filter;
            return path;
        });
    }
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ToolPrint* page = nullptr;
    PrinterControlRefactoring* control = nullptr;
    std::unique_ptr<PrinterSimulator> simulator;
    QString job;
    QStringList asked;
    std::unique_ptr<pelvane_test::BoxConfirmer> confirmer;
    int savedType = 12;
    static jov::testing::TempFolder* folder_;
};

jov::testing::TempFolder* ToolPrintPage::folder_ = nullptr;

TEST_F(ToolPrintPage, BeforeAnyJobThePageShowsEmptyTextsAndZeros) {
    // The page alone: the main window would close a print page without a job.
    QObject::disconnect(page, &ToolPrint::signalHiddenChanged, nullptr, nullptr);
    page->show();
    Settle();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(Text("lb_LayerH"), "0 mm");
    EXPECT_EQ(Text("lb_Time"), "00h:00m:00s");
    EXPECT_EQ(Text("lb_Resin"), "");
    EXPECT_EQ(Text("lb_XValue"), "0.00");
    EXPECT_EQ(Text("lb_Status"), Translation::Instance()->GetText("L_UNCONNECTED"));
    EXPECT_FALSE(PrintButton()->isEnabled());
    EXPECT_FALSE(Shown("frame_Layers"));
}

TEST_F(ToolPrintPage, TheFormPutsPrintAboveSaveAndPacksTheDimensionLine) {
    page->show();
    Settle();
    EXPECT_EQ(page->objectName(), "ToolPrint");
    EXPECT_LT(PrintButton()->y(), SaveButton()->y());
    EXPECT_GE(PrintButton()->width(), 176);
    EXPECT_GE(PrintButton()->height(), 30);
    // SAVE is created first, so it comes first in the focus order.
    int save = -1, print = -1, position = 0;
    for (QWidget* w = page->nextInFocusChain(); w != page && position < 500;
         w = w->nextInFocusChain(), ++position) {
        if (w == SaveButton() && save < 0) save = position;
        if (w == PrintButton() && print < 0) print = position;
    }
    EXPECT_GE(save, 0);
    EXPECT_LT(save, print);
    EXPECT_EQ(Text("lb_XH"), "X:");
    EXPECT_EQ(Text("lb_YH"), "  Y:");
    EXPECT_EQ(Text("lb_ZH"), "  Z:");
    const QWidget* line = page->findChild<QWidget*>("frame_DimensionH");
    const QWidget* z = page->findChild<QWidget*>("lb_ZValue");
    EXPECT_LT(z->x() + z->width(), line->width()) << "the spacer keeps the labels at the left";
    EXPECT_GE(page->findChild<QWidget*>("TitleFrame")->height(), 105);
    EXPECT_GE(page->findChild<QWidget*>("frame")->height(), 92);
    EXPECT_GE(page->findChild<QWidget*>("frame")->width(), 200);
}

TEST_F(ToolPrintPage, ShowsTheJobItWasHanded) {
    QSignalSpy hidden(page, &ToolPrint::signalHiddenChanged);
    ConnectSimulator();
    HandJob(job);
    ASSERT_TRUE(page->isVisible());
    ASSERT_GE(hidden.count(), 1);
    EXPECT_FALSE(hidden.last()[0].toBool());
    const Translation* t = Translation::Instance();
    EXPECT_EQ(page->GetPrintFilePath(), job);
    // The job's "Purple E1": the material's name and the resin's code.
    EXPECT_EQ(Text("lb_Material"), "Purple");
    EXPECT_EQ(Text("lb_Resin"), "E1");
    EXPECT_EQ(Text("lb_LayerH"), "0.05 mm");
    EXPECT_EQ(Text("lb_QualityT"), t->GetText("L_QUALITY"));
    EXPECT_EQ(Text("lb_Quality"), t->GetText("QUALITY_STANDARD"));
    EXPECT_EQ(Text("lb_XValue"), "10.00");
    EXPECT_EQ(Text("lb_YValue"), "10.00");
    EXPECT_EQ(Text("lb_ZValue"), "5.00");
    EXPECT_EQ(Text("lb_XScling"), "0 %");
    EXPECT_EQ(Text("lb_YScling"), "0 %");
    EXPECT_EQ(Text("lb_Volume"), "0.11 g");
    EXPECT_EQ(Text("lb_Time"), TimeExtension::SecondToString(page->GetPrintInfo().printSeconds));
    EXPECT_GT(page->GetPrintInfo().printSeconds, 0);
    EXPECT_EQ(Text("lb_Status"), t->GetText("L_CONNECTED"));
    EXPECT_TRUE(Shown("frame_Quality"));
    EXPECT_FALSE(Shown("frame_Layers"));
    EXPECT_EQ(page->GetPrintInfo().layerCount, 100);
    EXPECT_FALSE(page->findChild<QLabel*>("lb_PrinterImage")->pixmap(Qt::ReturnByValue).isNull());
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolPrintPage_Job");

    Translation* translation = Translation::Instance();
    const int language = translation->GetLanguageIndex();
    translation->SetLanguage(1);
    EXPECT_EQ(Text("lb_LayerHT"), translation->GetText("L_LAYERHEIGHT") + ":");
    EXPECT_EQ(Text("lb_QualityT"), translation->GetText("L_QUALITY"));
    EXPECT_EQ(Text("lb_Quality"), translation->GetText("QUALITY_STANDARD"));
    EXPECT_EQ(SaveButton()->text(), translation->GetText("B_SAVE").toUpper());
    EXPECT_EQ(Text("lb_LayerH"), "0.05 mm") << "values stay";
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolPrintPage_Job_German");
    translation->SetLanguage(language);

    page->hide();
    EXPECT_TRUE(hidden.last()[0].toBool());
}

// The job records its resin in English ("Purple E1"); the page names it as
// the slice page does, in each of the nine languages, also after a change
// of language while it shows.
TEST_F(ToolPrintPage, NamesTheJobsResinInTheProgramsLanguage) {
    HandJob(job);
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    resins.Set_printertype(PRINTER_ZERIN_ULTRAFINE);
    QList<int> materials;
    resins.GetResinMaterialTypes(materials);
    int position = -1;
    for (int i = 0; i < materials.size() && position < 0; ++i)
        if (resins.GetResinNameInEnglish(i) == "Purple") position = i;
    ASSERT_GE(position, 0);
    Translation* translation = Translation::Instance();
    const int before = translation->GetLanguageIndex();
    for (int language = 0; language < 9; ++language) {
        SCOPED_TRACE(language);
        translation->SetLanguage(language);
        EXPECT_EQ(Text("lb_Material"), resins.GetResinName(position));
        EXPECT_EQ(Text("lb_Resin"), "E1");
        if (language == 1) {
            EXPECT_EQ(Text("lb_Material"), "Lila");
            Settle();
            pelvane_test::SaveScreenshot(page, "ToolPrintPage_Job_GermanResin");
        }
    }
    translation->SetLanguage(before);
    EXPECT_EQ(page->GetPrintInfo().resinName, "Purple") << "the job's own text stays";
}

// On a German desktop the job's numbers show with the decimal comma; the
// job, whose header keeps them with a point, reads the same.
TEST_F(ToolPrintPage, ShowsTheJobsNumbersInTheDesktopsFormUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    HandJob(job);
    const struct {
        const char* label;
        const char* shown;
    } labels[] = {{"lb_LayerH", "0,05 mm"}, {"lb_XValue", "10,00"}, {"lb_YValue", "10,00"},
                  {"lb_ZValue", "5,00"},    {"lb_XScling", "0 %"},  {"lb_Volume", "0,11 g"}};
    for (const auto& l : labels) EXPECT_EQ(Text(l.label), l.shown) << l.label;
    EXPECT_EQ(page->GetPrintInfo().layerCount, 100);
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolPrintPage_Job_GermanDesktop");
}

// The job is read off the GUI thread: while another thread holds the
// container (as a job being sent does) the hand-over returns with the page
// busy and the window handling its events; the shown page takes the job's
// information when the read gets the container.
TEST_F(ToolPrintPage, AJobIsReadOffTheGuiThreadAndShownWhenRead) {
    QObject::disconnect(page, &ToolPrint::signalHiddenChanged, nullptr, nullptr);
    page->show();
    Settle();
    pelvane_test::ContainerHolder holder;
    QSignalSpy read(page, &ToolPrint::signalPrintFileRead);
    page->LoadPrintFile(job);
    EXPECT_TRUE(page->IsBusy());
    EXPECT_EQ(page->GetPrintFilePath(), job);
    bool handled = false;
    QMetaObject::invokeMethod(
        page, [&handled] { handled = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled);
    EXPECT_EQ(read.count(), 0) << "read while the container was held";
    EXPECT_EQ(Text("lb_Layers"), "0");
    holder.Release();
    ASSERT_TRUE(read.wait(jov::testing::ScaledMs(15000)));
    EXPECT_TRUE(read[0][0].toBool());
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(page->GetPrintInfo().layerCount, 100);
    EXPECT_EQ(Text("lb_Layers"), "100");
    EXPECT_EQ(Text("lb_Material"), "Purple");
}

TEST_F(ToolPrintPage, AJobThatCannotBeReadKeepsTheInformationOfTheLastOne) {
    ASSERT_TRUE(pelvane_test::ReadPrintFile(page, job));
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    const QString missing = env.File("missing.vxn");
    EXPECT_FALSE(pelvane_test::ReadPrintFile(page, missing));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 16385);
    EXPECT_EQ(page->GetPrintFilePath(), missing);
    EXPECT_EQ(page->GetPrintInfo().resinName, "Purple");

    // A job of another printer model.
    PrinterSetting::Instance().SetPrinterType(PRINTER_ARVO120);
    EXPECT_FALSE(pelvane_test::ReadPrintFile(page, job));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][0].toInt(), 16394);
}

TEST_F(ToolPrintPage, TheArvo120ShowsTheJobsTankInTheQualityRow) {
    const Translation* t = Translation::Instance();
    PrinterSetting::Instance().SetPrinterType(PRINTER_ARVO120);
    SearchingResult printer;
    printer.serialNumber = QStringLiteral("virtual-arvo");
    printer.type = PRINTER_ARVO120;
    control->ConnectToPrinter(printer, false);
    for (int tank : {0, 1}) {
        const QString path = env.File(QStringLiteral("tank%1.vxn").arg(tank));
        printerjob::JobOptions options;
        options.tank = tank;
        ASSERT_TRUE(printerjob::WriteJob(path, options));
        ASSERT_TRUE(pelvane_test::ReadPrintFile(page, path));
        page->hide();
        page->show();
        EXPECT_EQ(Text("lb_QualityT"), t->GetText("L_TANK_TYPE"));
        EXPECT_EQ(Text("lb_Quality"), tank == 0 ? t->GetText("L_ZQFTM") : QString("TF"));
        EXPECT_TRUE(Shown("frame_Quality"));
    }
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolPrintPage_Arvo120Tank");
}

TEST_F(ToolPrintPage, ThePrintButtonFollowsThePrinterStatus) {
    page->show();
    const Translation* t = Translation::Instance();
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_IDLE);
    EXPECT_TRUE(PrintButton()->isEnabled());
    EXPECT_EQ(Text("lb_Status"), t->GetText("L_CONNECTED"));
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_PRINTING);
    EXPECT_FALSE(PrintButton()->isEnabled());
    EXPECT_EQ(Text("lb_Status"), t->GetText("L_CONNECTED"));
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_UNCONNECTED);
    EXPECT_FALSE(PrintButton()->isEnabled());
    EXPECT_EQ(Text("lb_Status"), t->GetText("L_UNCONNECTED"));
    // A connection change asks the printer for its status.
    ConnectSimulator();
    emit control->signalConnectionChanged(true);
    EXPECT_TRUE(PrintButton()->isEnabled());
}

// The connection state as a user sees it: green only while a printer is
// connected; "not connected" in the side bar's grey of that state, in every
// language, and fitting its label.
TEST_F(ToolPrintPage, OnlyAConnectedPrinterIsShownGreen) {
    HandJob(job);
    QLabel* status = page->findChild<QLabel*>("lb_Status");
    // Pixels of the drawn label that are plainly green, and plainly dark.
    const auto drawn = [status](int* green, int* dark) {
        const QImage image = status->grab().toImage().convertToFormat(QImage::Format_RGB32);
        *green = *dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                *green += qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
                *dark += qGray(p) < 140;
            }
        }
    };
    Translation* translation = Translation::Instance();
    for (int language = 0; language < 9; ++language) {
        CustomFont::Instance().SetLanguageIndex(language);
        translation->SetLanguage(language);
        const QString code = translation->GetLanguageCode();
        SCOPED_TRACE(code.toStdString());
        for (const PrinterStatus state :
             {PRINTER_STATUS_UNCONNECTED, PRINTER_STATUS_IDLE, PRINTER_STATUS_UNCONNECTED}) {
            emit control->signalPrinterStatusChanged(state);
            Settle();
            const bool connected = state != PRINTER_STATUS_UNCONNECTED;
            EXPECT_EQ(status->text(),
                      translation->GetText(connected ? "L_CONNECTED" : "L_UNCONNECTED"));
            int green = 0, dark = 0;
            drawn(&green, &dark);
            if (connected) {
                EXPECT_GT(green, 10) << "connected reads green";
            } else {
                EXPECT_EQ(green, 0) << "not connected is never green";
                EXPECT_GT(dark, 10) << "and is drawn";
            }
            EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
                      status->contentsRect().width());
            if (!connected)
                pelvane_test::SaveScreenshot(page, "ToolPrintPage_NotConnected-" + code);
        }
    }
    CustomFont::Instance().SetLanguageIndex(0);
    translation->SetLanguage(0);
}

TEST_F(ToolPrintPage, TheConnectionDialogDimsAllOfThePageBehindIt) {
    HandJob(job);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      window->PrinterFrameHitRect().center());
    ASSERT_NE(window->GetConnectionPresenter(), nullptr);
    QWidget* dialog = window->GetConnectionPresenter()->Form();
    ASSERT_NE(dialog, nullptr);
    Settle();
    QWidget* overlay = window->BusyWindow()->Overlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->geometry().contains(page->geometry()));
    const QObjectList& stack = window->children();
    EXPECT_LT(stack.indexOf(page), stack.indexOf(overlay)) << "the page lies beneath";
    EXPECT_LT(stack.indexOf(overlay), stack.indexOf(dialog)) << "the dialog lies above";

    // The page's texts change while the dialog is open; where the platform
    // can show its screen (an X server), the screen then shows the page as a
    // whole new paint of the window does, dimmed throughout, outside the
    // dialog.
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_UNCONNECTED);
    for (QWidget* child : page->findChildren<QWidget*>()) child->update();
    Settle();
    const QImage screen = window->windowHandle()
                              ->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    pelvane_test::SaveScreenshot(window.get(), "ToolPrintPage_ConnectionDialogDims");
    if (screen.isNull()) return;  // the offscreen platform shows none with the 3D view
    ASSERT_EQ(screen.size(), painted.size());
    const QRect beneath = page->geometry().intersected(window->rect());
    int differing = 0;
    for (int y = beneath.top(); y <= beneath.bottom(); y += 2)
        for (int x = beneath.left(); x <= beneath.right(); x += 2)
            if (!dialog->geometry().contains(x, y) && screen.pixel(x, y) != painted.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0) << "points of the page drawn otherwise than dimmed";
    dialog->close();
    Settle();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ToolPrintPage, SendsTheJobToThePrinterAndAsksItNothingMeanwhile) {
    ConnectSimulator();
    HandJob(job);
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_IDLE);
    ASSERT_TRUE(PrintButton()->isEnabled());
    // Emitted on the send's thread.
    pelvane_test::QueuedSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    control->StartStatusTimer();
    const int cartridgeQueries = Requests("F105");
    Print();
    EXPECT_EQ(Requests("F105"), cartridgeQueries + 1) << "the checks ran";
    EXPECT_FALSE(control->IsStatusTimerRunning());
    EXPECT_NE(window->CurrentProgressBar(), nullptr);
    EXPECT_TRUE(page->IsBusy());
    EXPECT_FALSE(PrintButton()->isEnabled());

    // While the send runs: no second print, no status question.
    const int statusQueries = Requests("F102");
    // (The page's own slots: other listeners of the printer control would
    // ask the printer themselves.)
    QMetaObject::invokeMethod(page, "OnPrintExecute_Clicked");
    QMetaObject::invokeMethod(page, "OnConnectionChanged", Q_ARG(bool, true));
    EXPECT_FALSE(PrintButton()->isEnabled());
    EXPECT_EQ(Requests("F105"), cartridgeQueries + 1);
    EXPECT_EQ(Requests("F102"), statusQueries);

    ASSERT_TRUE(finished.wait(jov::testing::ScaledMs(30000)));
    EXPECT_FALSE(page->IsBusy());
    ASSERT_TRUE(simulator->WaitForJobEnd(1));
    ASSERT_EQ(simulator->Jobs().size(), 1u);
    EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toInt();
    EXPECT_EQ(control->IsStatusTimerRunning(), window->IsSideBarVisible());
    Settle();
}

TEST_F(ToolPrintPage, AFailedCheckOpensNoProgressWindowAndKeepsTheTimer) {
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    HandJob(job);
    // Not connected: the checks end on their first answer.
    Print(false);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), PrinterControlRefactoring::kErrorConnectFailed);
    EXPECT_EQ(window->CurrentProgressBar(), nullptr);

    // Connected, but the cartridge holds another resin than the job's.
    ConnectSimulator();
    simulator->ClearReplies();
    simulator->SetReply("F105", "F105 OK S1 R80 C:Grey V7 P1 Q25");
    control->StartStatusTimer();
    Print(false);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][0].toInt(), PrintRequestController::kResinMismatch);
    EXPECT_TRUE(control->IsStatusTimerRunning());
    EXPECT_EQ(window->CurrentProgressBar(), nullptr);
    EXPECT_TRUE(simulator->Jobs().empty());
}

TEST_F(ToolPrintPage, AnErrorOfTheJobRecordsKeepsTheJobFromBeingSent) {
    JovConfigWrapper::Instance().setSettingsRegistry(AutoFeedBackKey(), "TRUE");
    ConnectSimulator();
    // The printer fails the query of its job records.
    simulator->SetReply("F177 S3", "F177 ERR");
    HandJob(job);
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    // Emitted on the send's thread.
    pelvane_test::QueuedSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    control->StartStatusTimer();
    Print(false);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 29 + 0x2FFF);
    // The checks had passed: the records were asked for (the progress window
    // that opened then closes with the error's message).
    EXPECT_GT(Requests("F177"), 0) << "the checks had passed";
    EXPECT_FALSE(control->IsStatusTimerRunning());
    EXPECT_FALSE(page->IsBusy());
    QTest::qWait(300);
    EXPECT_EQ(finished.count(), 0) << "nothing was sent";
    EXPECT_TRUE(simulator->Jobs().empty());
    JovConfigWrapper::Instance().setSettingsRegistry(AutoFeedBackKey(), "False");
    QFile::remove(PrinterJobInfoWrapper::RecordFilePath());
}

TEST_F(ToolPrintPage, SavesACopyOfTheJob) {
    HandJob(job);
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    const QString folder = env.File("copies");
    ASSERT_TRUE(QDir().mkpath(folder));

    // A name without the suffix gets it; the dialog starts in the home folder.
    AnswerSave(folder + "/first");
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], Translation::Instance()->GetText("B_SAVE_FILE_STL"));
    EXPECT_TRUE(asked[1].startsWith(QDir::homePath()));
    EXPECT_EQ(asked[2], "vxn-Files | *.vxn");
    EXPECT_EQ(Contents(folder + "/first.vxn"), Contents(job));
    EXPECT_EQ(page->GetSaveFolder(), folder);

    // Capitals keep the name as typed; an existing file is replaced.
    QFile old(folder + "/second.VXN");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    AnswerSave(folder + "/second.VXN");
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_EQ(Contents(folder + "/second.VXN"), Contents(job));
    EXPECT_FALSE(QFile::exists(folder + "/second.VXN.vxn"));

    // Saving the job onto itself keeps it whole.
    const QByteArray original = Contents(job);
    AnswerSave(job);
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_EQ(Contents(job), original);

    // Cancelled: nothing.
    AnswerSave(QString());
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ToolPrintPage, ACopyThatFailsReportsItAndKeepsTheFileThere) {
    QSignalSpy errors(page, &ToolPrint::signalErrorOccurred);
    const QString folder = env.File("kept");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + "/there.vxn");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    // No job handed yet.
    AnswerSave(folder + "/there.vxn");
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), ToolPrint::kErrorSaveFailed);
    EXPECT_EQ(Contents(folder + "/there.vxn"), "keep me");
    EXPECT_EQ(page->GetSaveFolder(), folder) << "the folder still moves";
}

}  // namespace
