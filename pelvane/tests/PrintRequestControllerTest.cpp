// The pre-print checks against the printer simulator, with real print jobs:
// one made by the print-job builder for the Zerin Ultrafine (its resin id
// is 4) and Arvo120 vR jobs written through the formatting library.
#include "Controller/Printer/PrintRequestController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AnsweringAsker.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Jovvxn/VexanFileReader.h"
#include "PrintJobFixture.h"
#include "PrinterJobTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "View/AskMessageBox.h"
#include "View/WindowServices.h"
#include "WindowTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

using jov::testing::PrinterSimulator;

namespace {

using Flags = PrintRequestController::SensorFlags;

// The sensor reply of a printer ready to print, with changes.
std::string SensorReply(const std::string& zlt = "1", const std::string& tt = "1",
                        const std::string& ls = "0") {
    // The defaults give the ready reply. The three parameters are the flags that the rows break:
    // ZLT0 brings kNeedReposition, T_T0 brings kTankMismatch and L_S1 brings the floater question.
    // For example, SensorReply("1", "0") ends in "T_T0" and leaves ZLT1 and L_S0 as they were.
    return "F301 OK C_T0 C_B0 ZLT" + zlt + " ZLB0 V_S1 L_S" + ls +
           " W_H0 Y_H0 Y_F0 C_P1 C_LI0 P_S0 T_T" + tt;
}

// V4 has to equal the resin id of the Zerin Ultrafine job. The row "another resin" sends the same
// reply with V7 and expects kResinMismatch.
const std::string kCartridgeOfJob = "F105 OK S1 R80 C:Grey V4 P1 Q25";

// Starts the checks and waits in the test for their end: whether they passed.
// The start itself returns at once.
bool RunChecks(PrintRequestController& controller) {
    // Empty until the end is signalled, so that a run still going differs from one that ended with
    // false.
    std::optional<bool> passed;
    // Connected before Start, so that an end signalled during the start itself is not missed.
    QObject::connect(&controller, &PrintRequestController::signalFinished,
                     [&passed](bool ok) { passed = ok; });
    jov::testing::OwnClock start;
    controller.Start();
    // The checks query the printer, so a start that waited for the replies would hold up the
    // caller's thread. The bound catches that.
    EXPECT_LT(start.ElapsedMs(), 250) << "the start waited";
    // A run may have ended inside Start already, and then IsRunning is false but the result is
    // there.
    EXPECT_TRUE(controller.IsRunning() || passed.has_value());
    EXPECT_TRUE(printerjob::WaitForAnswer([&] { return passed.has_value(); }, 30000));
    EXPECT_FALSE(controller.IsRunning());
    // After a timeout this returns false, which a row expecting a failure would accept. The wait's
    // own EXPECT above still fails the test then.
    return passed.value_or(false);
}

// The order matters: Path uses the value as an index into its file names. Missing has a name there
// too, but SetUpTestSuite writes no file for it.
enum class JobKind { Zuf, Arvo, ArvoCalibratedHere, ArvoCalibratedElsewhere, Missing };

// One case of the table. The defaults describe a connected, idle printer with fitting firmware, so
// a row names just what it changes. The expected side defaults to "not passed, nothing reported,
// nothing asked", so a row that should pass must say so. Designated initializers have to follow
// the order of the fields here.
struct Row {
    const char* name;
    PrinterType type;
    JobKind job;
    // Request and reply pairs, set after the fixture's own F105 reply, so a row's F105 takes its
    // place.
    std::vector<std::pair<std::string, std::string>> replies = {};
    bool connect = true;
    std::vector<std::string> statuses = {"S0"};
    std::string version = "1.0.3";
    bool answer = true;  // to every question
    // Expected:
    bool passes = false;
    int code = 0;  // 0: nothing reported
    // A translation key, not the shown text. Null means that no question may be asked.
    const char* asked = nullptr;
};

// The job files are made once for the suite and are read by its tests, while Start makes a new
// simulator and printer control for each printer state. Request then runs one controller against
// them and collects what it reported and asked.
class PrintRequest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new jov::testing::TempFolder("print-request");
        // A static setting that outlives this suite, which is why TearDownTestSuite sets other
        // values again.
        VexanFileReader::SetWaitTimes(1, 1);
        const QString dir = QString::fromStdString(folder_->Path());
        // The builder makes the Zerin Ultrafine job from a small tetrahedron.
        const QString failed = printjob::BuildTetraJob(dir, Path(JobKind::Zuf));
        // The builder returns the reason of a failure as text, and an empty text means that the
        // job was made.
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        // One options object serves three jobs and its changes add up: the first job is
        // uncalibrated, and the two after it are calibrated and differ in the hardware id alone.
        printerjob::JobOptions arvo;
        ASSERT_TRUE(printerjob::WriteJob(Path(JobKind::Arvo), arvo));
        arvo.calibrated = true;
        // Written in lower case with a colon on purpose: HardwareIdMatches ignores both, so this
        // names the same printer as "SN0001". Start sets no serial number, so the row "calibrated
        // for this printer" depends on the simulator's default one.
        arvo.hardwareId = "sn:0001";
        ASSERT_TRUE(printerjob::WriteJob(Path(JobKind::ArvoCalibratedHere), arvo));
        arvo.hardwareId = "SN:0002";
        ASSERT_TRUE(printerjob::WriteJob(Path(JobKind::ArvoCalibratedElsewhere), arvo));
    }
    static void TearDownTestSuite() {
        VexanFileReader::SetWaitTimes(1000, 100);
        delete folder_;
        folder_ = nullptr;
    }
    static QString Path(JobKind kind) {
        static const char* names[] = {"zuf.vxn", "arvo.vxn", "arvo-here.vxn", "arvo-there.vxn",
                                      "missing.vxn"};
        // The enum value picks the name: ArvoCalibratedHere is 2 and gives "arvo-here.vxn". A new
        // kind needs its name at the same position.
        return QString::fromStdString(folder_->Path()) + "/" + names[int(kind)];
    }

    // Codes and questions are kept as lists, so that a second report or an unexpected question
    // fails the comparison instead of overwriting the first.
    struct Outcome {
        bool passed = false;
        std::vector<int> codes;
        std::vector<QString> asked;
    };

    // The replies are in place before the connect, and the printer type is set before the control
    // is made. An ASSERT in here leaves just this function, so callers have to test
    // HasFatalFailure before they go on.
    void Start(const Row& row) {
        PrinterSimulator::Options options;
        options.statuses = row.statuses;
        options.version = row.version;
        simulator_ = std::make_unique<PrinterSimulator>(options);
        ASSERT_TRUE(simulator_->Start());
        // The cartridge holds the resin of the Zerin Ultrafine job.
        simulator_->SetReply("F105", kCartridgeOfJob);
        for (const auto& [request, reply] : row.replies) simulator_->SetReply(request, reply);
        PrinterSetting::Instance().SetPrinterType(row.type);
        control_ = std::make_unique<PrinterControlRefactoring>();
        // Without the connect the simulator still runs, but the control has no connection, which
        // is the state the row "not connected" needs.
        if (row.connect) {
            ASSERT_TRUE(printerjob::Connect(*control_, *simulator_, row.type));
        }
    }

    // Makes a new controller for each run, with the same answer for each question. RunChecks
    // returns after the end of the checks or its timeout, so the lists can be read right after it.
    Outcome Request(const QString& path, bool answer) {
        Outcome outcome;
        PrintRequestController controller(control_.get(), path);
        QObject::connect(&controller, &PrintRequestController::signalErrorOccurred,
                         [&](int code) { outcome.codes.push_back(code); });
        pelvane_test::AnsweringAsker asker(answer ? UserAsker::YES : UserAsker::NO);
        controller.SetAsker(&asker);
        outcome.passed = RunChecks(controller);
        for (const UserAsker::Question& question : asker.questions) {
            outcome.asked.push_back(question.message);
        }
        return outcome;
    }

    // Also called by hand between the rows of a table, after which the test framework calls it
    // once more. The second call finds empty pointers and does nothing. The control goes first,
    // while its printer is still there.
    void TearDown() override {
        control_.reset();
        if (simulator_) simulator_->Stop();
        simulator_.reset();
    }

    static jov::testing::TempFolder* folder_;
    std::unique_ptr<PrinterSimulator> simulator_;
    // Declared after the simulator, so it is also destroyed before it.
    std::unique_ptr<PrinterControlRefactoring> control_;
};

jov::testing::TempFolder* PrintRequest::folder_ = nullptr;

const char* kResinQuestion = "M_PRINT_RESIN_NOT_ENOUGH";
const char* kFloaterQuestion = "M_PRINT_CLEAN_FLOATER";
// The message of a question as the asker is given it.
QString Said(const char* key) {
    // The expected text comes from the same translation as the question, so the comparison holds
    // whether a language file is loaded or the keys show as themselves.
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}
const std::string kNoResinLeft = "F120 OK S1 T500 NStandard D0 E20270101 L1234 R0";

}  // namespace

// Each row breaks one check, with every earlier one passing.
TEST_F(PrintRequest, EachCheckReportsItsCode) {
    const PrinterType zuf = PRINTER_ZERIN_ULTRAFINE, arvo = PRINTER_ARVO120;
    // A declined question ends the checks without a code, so those rows expect neither a pass nor
    // a report. A failing F301 surfaces as the library's result 29 plus a base, while a failing
    // F105 or F120 counts as a missing cartridge tag. The row with resin 27 has both a wrong id
    // and no resin left, and still passes without a question.
    const std::vector<Row> rows = {
        {.name = "not connected",
         .type = zuf,
         .job = JobKind::Zuf,
         .connect = false,
         .code = PrintRequestController::kNotConnected},
        {.name = "printing",
         .type = zuf,
         .job = JobKind::Zuf,
         .statuses = {"S1 L3 C10 T60"},
         .code = PrintRequestController::kNotIdle},
        {.name = "paused",
         .type = zuf,
         .job = JobKind::Zuf,
         .statuses = {"S2"},
         .code = PrintRequestController::kNotIdle},
        {.name = "no job file", .type = zuf, .job = JobKind::Missing, .code = 16385},
        {.name = "job of another model", .type = arvo, .job = JobKind::Zuf, .code = 16394},
        {.name = "sensor query fails",
         .type = arvo,
         .job = JobKind::Arvo,
         .replies = {{"F301", "F301 ERR"}},
         .code = 29 + PrintRequestController::kLibraryErrorBase},
        {.name = "platform not at its upper limit",
         .type = arvo,
         .job = JobKind::Arvo,
         .replies = {{"F301", SensorReply("0")}},
         .code = PrintRequestController::kNeedReposition},
        {.name = "cartridge query fails",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 ERR"}},
         .code = PrintRequestController::kNoCartridgeTag},
        {.name = "no cartridge tag",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S0 R0 C:Grey V4"}},
         .code = PrintRequestController::kNoCartridgeTag},
        {.name = "another resin",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S1 R80 C:Grey V7 P1 Q25"}},
         .code = PrintRequestController::kResinMismatch},
        {.name = "cartridge amount query fails",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S1 R80 C:Grey V4 P1 Q25"}, {"F120", "F120 ERR"}},
         .code = PrintRequestController::kNoCartridgeTag},
        {.name = "too little resin, declined",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S1 R0 C:Grey V4 P1 Q25"}, {"F120", kNoResinLeft}},
         .answer = false,
         .asked = kResinQuestion},
        {.name = "too little resin, accepted",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S1 R0 C:Grey V4 P1 Q25"}, {"F120", kNoResinLeft}},
         .passes = true,
         .asked = kResinQuestion},
        {.name = "resin 27 on a Zerin Ultrafine skips the cartridge",
         .type = zuf,
         .job = JobKind::Zuf,
         .replies = {{"F105", "F105 OK S1 R0 C:Grey V27 P1 Q25"}, {"F120", kNoResinLeft}},
         .passes = true},
        {.name = "printer firmware older than the job format",
         .type = zuf,
         .job = JobKind::Zuf,
         .version = "0.9.1",
         .code = PrintRequestController::kFileIncompatible},
        {.name = "calibrated for another printer",
         .type = arvo,
         .job = JobKind::ArvoCalibratedElsewhere,
         .code = PrintRequestController::kCalibrationMismatch},
        {.name = "calibrated for this printer",
         .type = arvo,
         .job = JobKind::ArvoCalibratedHere,
         .passes = true},
        {.name = "another tank",
         .type = arvo,
         .job = JobKind::Arvo,
         .replies = {{"F301", SensorReply("1", "0")}},
         .code = PrintRequestController::kTankMismatch},
        {.name = "floater to clean, declined",
         .type = arvo,
         .job = JobKind::Arvo,
         .replies = {{"F301", SensorReply("1", "1", "1")}},
         .answer = false,
         .asked = kFloaterQuestion},
        {.name = "floater to clean, accepted",
         .type = arvo,
         .job = JobKind::Arvo,
         .replies = {{"F301", SensorReply("1", "1", "1")}},
         .passes = true,
         .asked = kFloaterQuestion},
        {.name = "Zerin Ultrafine ready", .type = zuf, .job = JobKind::Zuf, .passes = true},
        {.name = "Arvo120 vR ready", .type = arvo, .job = JobKind::Arvo, .passes = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row);
        // Start's ASSERT does not end this test, and a request to a printer that did not start
        // would tell nothing.
        if (HasFatalFailure()) return;
        const Outcome outcome = Request(Path(row.job), row.answer);
        EXPECT_EQ(outcome.passed, row.passes);
        // The whole list is compared, so the row also fails if a later check reports a second code
        // after the first.
        EXPECT_EQ(outcome.codes, row.code ? std::vector<int>{row.code} : std::vector<int>{});
        EXPECT_EQ(outcome.asked,
                  row.asked ? std::vector<QString>{Said(row.asked)} : std::vector<QString>{});
        // The next row needs a new simulator, because the statuses and the version are fixed when
        // it is made.
        TearDown();
    }
}

// With every check broken at once, fixing them one by one walks the order.
TEST_F(PrintRequest, TheEarliestFailingCheckEndsTheChain) {
    Row row{.name = "all broken",
            .type = PRINTER_ARVO120,
            .job = JobKind::ArvoCalibratedElsewhere,
            .version = "0.1"};
    Start(row);
    ASSERT_FALSE(HasFatalFailure());
    const QString job = Path(row.job);
    simulator_->SetReply("F301", SensorReply("0", "0", "1"));
    simulator_->SetReply("F105", "F105 OK S1 R0 C:Grey V9 P1 Q25");
    // Set after the connect, which Start made while the printer was still idle. The answer is no
    // in all requests of this test, so a question asked too early would end the run without a code
    // and fail the comparison.
    simulator_->SetStatuses({"S3 E5"});
    EXPECT_EQ(Request(job, false).codes, std::vector<int>{PrintRequestController::kNotIdle});
    simulator_->SetStatuses({"S0"});
    EXPECT_EQ(Request(job, false).codes, std::vector<int>{PrintRequestController::kNeedReposition});
    // Both replies are set anew after this. ZLT is now 1, while the tank, the floater and the
    // cartridge stay broken.
    simulator_->ClearReplies();
    simulator_->SetReply("F301", SensorReply("1", "0", "1"));
    simulator_->SetReply("F105", "F105 OK S1 R0 C:Grey V9 P1 Q25");
    EXPECT_EQ(Request(job, false).codes,
              std::vector<int>{PrintRequestController::kFileIncompatible});
    simulator_->Stop();
    // The job names no resin (id 0), so the cartridge passes and the
    // firmware version is the next check to fail.
    Row fixed = row;
    // The version is an option of the simulator's constructor, so this step needs a new printer,
    // unlike the replies, which can change while it runs.
    fixed.version = "1.0.3";
    fixed.replies = {{"F301", SensorReply("1", "0", "1")}};
    Start(fixed);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Request(job, false).codes,
              std::vector<int>{PrintRequestController::kCalibrationMismatch});
    // This fault is mended by taking another job, since the calibration is stored in the file and
    // not in the printer.
    EXPECT_EQ(Request(Path(JobKind::ArvoCalibratedHere), false).codes,
              std::vector<int>{PrintRequestController::kTankMismatch});
    // The floater is the last fault left. Declining its question ends the run with no code, which
    // the three checks below tell apart from a failed check.
    simulator_->SetReply("F301", SensorReply("1", "1", "1"));
    const Outcome last = Request(Path(JobKind::ArvoCalibratedHere), false);
    EXPECT_TRUE(last.codes.empty());
    EXPECT_EQ(last.asked, std::vector<QString>{Said(kFloaterQuestion)});
    EXPECT_FALSE(last.passed);
}

// Unless a test answers, the installed asker asks: the program's message box.
TEST_F(PrintRequest, TheMessageBoxAsksByDefault) {
    // F105 keeps the fixture's reply with R80 here and F120 alone says that nothing is left, so
    // the question shows that the amount comes from F120.
    Row row{.name = "little resin",
            .type = PRINTER_ZERIN_ULTRAFINE,
            .job = JobKind::Zuf,
            .replies = {{"F120", kNoResinLeft}}};
    Start(row);
    ASSERT_FALSE(HasFatalFailure());
    MessageBoxAsker boxes;
    // The controllers below get no SetAsker call, so they fall back on the asker installed here.
    pelvane_test::InstalledAsker windowAsker(&boxes);
    Translation::Instance()->LoadLanguageFile(PELVANE_SOURCE_DIR "/languages/en.xml");
    const QString question = Translation::Instance()->GetText(kResinQuestion);
    // Shows that the language file was really loaded. Otherwise the text searched for in the box
    // would be the bare key.
    EXPECT_NE(question, kResinQuestion);
    for (const char* button : {"btn_No", "btn_Yes"}) {
        SCOPED_TRACE(button);
        QString shown;
        // Set up before the run, because the box opens while RunChecks waits and has to be
        // answered from within that wait.
        auto answered = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) shown += label->text() + "\n";
            pelvane_test::SaveScreenshot(box, "PrintRequest_ResinQuestion");
            pelvane_test::ClickButton(box, button);
        });
        PrintRequestController controller(control_.get(), Path(row.job));
        std::vector<int> codes;
        QObject::connect(&controller, &PrintRequestController::signalErrorOccurred,
                         [&](int code) { codes.push_back(code); });
        // Made a std::string so that the texts are compared, not the pointers.
        EXPECT_EQ(RunChecks(controller), std::string(button) == "btn_Yes");
        // Without this, the "btn_No" round could succeed although no box ever appeared, since a
        // run that does not pass is what it expects.
        EXPECT_TRUE(*answered);
        EXPECT_TRUE(codes.empty());
        EXPECT_TRUE(shown.contains(question)) << shown.toStdString();
    }
    Translation::Instance()->LoadLanguageFile(QString());  // keys show as themselves again
}

// Results 1 and 2 mean no connection, and 10 and 12 to 14 have codes of their own. The others
// tried, among them the unknown 15 and -1, fall back to 0x300A.
TEST(PrintRequestRules, CartridgeReadFailures) {
    for (const auto& [result, code] :
         std::vector<std::pair<int, int>>{{1, PrintRequestController::kNotConnected},
                                          {2, PrintRequestController::kNotConnected},
                                          {9, 0x300A},
                                          {10, 0x3009},
                                          {11, 0x300A},
                                          {12, 0x300B},
                                          {13, 0x300C},
                                          {14, 0x300D},
                                          {15, 0x300A},
                                          {29, 0x300A},
                                          {-1, 0x300A}}) {
        EXPECT_EQ(PrintRequestController::CartridgeReadCode(result), code) << result;
    }
}

// An empty job id differs from id 0: the first matches any cartridge, the second has to be equal.
// A cartridge id of -1 matches no named resin.
TEST(PrintRequestRules, ResinAndAmount) {
    EXPECT_FALSE(PrintRequestController::ResinMismatches(std::nullopt, 7));  // the job names none
    // 0 is a resin (Clear A1 of the Zerin 1.0A), checked as any other.
    EXPECT_TRUE(PrintRequestController::ResinMismatches(0, 7));
    EXPECT_FALSE(PrintRequestController::ResinMismatches(0, 0));
    EXPECT_FALSE(PrintRequestController::ResinMismatches(4, 4));
    EXPECT_TRUE(PrintRequestController::ResinMismatches(4, 7));
    EXPECT_TRUE(PrintRequestController::ResinMismatches(4, -1));
    struct Case {
        float job;
        int total, percent;
        bool shortOfResin;
    };
    // The amount left is the total times the percentage: 500 at 20 % is 100, so a job of 100 just
    // fits and one of 100.5 is short. A job of 0 fits even an empty cartridge. A total of 0 or -1
    // gives nothing to compare with, so even a job of 1000 is not called short. A percentage below
    // zero counts as nothing left.
    for (const Case& c :
         {Case{100, 500, 20, false}, Case{100.5f, 500, 20, true}, Case{0, 500, 0, false},
          Case{0.1f, 500, 0, true}, Case{1000, 0, 100, false}, Case{1000, -1, 100, false},
          Case{1, 500, -5, true}}) {
        EXPECT_EQ(PrintRequestController::ResinAmountShort(c.job, c.total, c.percent),
                  c.shortOfResin)
            << c.job << " " << c.total << " " << c.percent;
    }
}

TEST(PrintRequestRules, FileVersionAgainstFirmware) {
    struct Case {
        const char* file;
        const char* printer;
        bool fits;
    };
    for (const Case& c :
         {Case{"1.6.11.2", "1.0.3", true}, Case{"0.6.0.1", "1.0.3", true},
          Case{"1.6.11.2", "0.9", false}, Case{"2.0", "1.9.9", false}, Case{"2.0", "10.0", true},
          Case{"", "1.0.3", false}, Case{"x.1", "1.0.3", false}, Case{"1.6", "", true},
          Case{"1.6", "V1.0", true}}) {
        EXPECT_EQ(PrintRequestController::FileVersionFits(c.file, c.printer), c.fits)
            << c.file << " on " << c.printer;
    }
}

TEST(PrintRequestRules, HardwareIdTankAndSensors) {
    // A job without a hardware id fits any printer, but a job that has one does not fit a printer
    // whose id is empty.
    EXPECT_TRUE(PrintRequestController::HardwareIdMatches("", "SN0001"));
    EXPECT_TRUE(PrintRequestController::HardwareIdMatches("sn:00:01", "SN0001"));
    EXPECT_FALSE(PrintRequestController::HardwareIdMatches("SN0002", "SN0001"));
    EXPECT_FALSE(PrintRequestController::HardwareIdMatches("SN0001", ""));
    EXPECT_EQ(PrintRequestController::JobTank("1"), 1);
    // Text that is no number gives 0, the same as an empty one.
    EXPECT_EQ(PrintRequestController::JobTank(""), 0);
    EXPECT_EQ(PrintRequestController::JobTank("TF"), 0);
    // All flags start as false. ZLT has to be set for the platform to count as in place, so an
    // empty set asks for a reposition, while L_S works the other way and asks for cleaning when it
    // is set.
    Flags flags{};
    EXPECT_TRUE(PrintRequestController::NeedsReposition(flags));
    flags[PrintRequestController::SENSOR_ZLT] = true;
    EXPECT_FALSE(PrintRequestController::NeedsReposition(flags));
    EXPECT_FALSE(PrintRequestController::NeedsFloaterClean(flags));
    flags[PrintRequestController::SENSOR_L_S] = true;
    EXPECT_TRUE(PrintRequestController::NeedsFloaterClean(flags));
}
