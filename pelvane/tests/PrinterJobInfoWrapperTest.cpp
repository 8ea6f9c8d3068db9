// The printer's job records collected into the encrypted job-record file
// and uploaded to the log service, against the printer simulator and a
// local HTTPS server.
#include "Controller/Printer/PrinterJobInfoWrapper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterJobInfoGetter.h"
#include "Network/ServiceAccess.h"
#include "PrinterJobTestSupport.h"
#include "Setting/SettingKeys.h"
#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

using jov::testing::LocalHttpServer;
using jov::testing::PrinterSimulator;

namespace {

// Goes through the process-wide configuration singleton, so a value stays in force after the test
// that stored it; SetUp and TearDown therefore store theirs anew each time.
void Store(const QString& key, const QString& value) {
    JovConfigWrapper::Instance().setSettingsRegistry(key, value);
}

// Holds one simulator and one printer control per test. The usual order is SetUp, Connect, then
// one or more calls of Update, with Records and RequestsOf looking at what each update left in the
// file and asked of the printer. Both file names are removed before and after a test, because an
// update appends to a record file it finds.
class JobRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile::remove(PrinterJobInfoWrapper::RecordFilePath());
        QFile::remove(PrinterJobInfoWrapper::RecordFilePath() + ".unreadable");
        Store(AutoFeedBackKey(), "TRUE");
        Store(PrinterJobInfoWrapper::LogHostSettingKey(), "");
        Restart();
    }
    // A new printer, with the simulator's twelve jobs none collected yet.
    void Restart() {
        // The first call comes from SetUp, when there is no simulator yet. Later calls stop the
        // old one before it is replaced, and the control has to be connected again, since it still
        // belongs to the old one.
        if (simulator_) simulator_->Stop();
        simulator_ = std::make_unique<PrinterSimulator>();
        // A failed ASSERT in a helper records the failure but leaves only the helper; the calling
        // test carries on.
        ASSERT_TRUE(simulator_->Start());
    }
    void TearDown() override {
        simulator_->Stop();
        Store(AutoFeedBackKey(), "False");
        Store(PrinterJobInfoWrapper::LogHostSettingKey(), "");
        Store(PrinterJobInfoWrapper::RecordKeySettingKey(), "");
        ServiceAccess::SetExtraCaCertificates({});
        QFile::remove(PrinterJobInfoWrapper::RecordFilePath());
        QFile::remove(PrinterJobInfoWrapper::RecordFilePath() + ".unreadable");
    }

    void Connect(PrinterType type) {
        ASSERT_TRUE(printerjob::Connect(control_, *simulator_, type));
    }
    // One update; the codes it signalled.
    std::vector<int> Update() {
        // Each update gets its own wrapper, so what a later update knows of the records already
        // collected cannot come from members of an earlier wrapper.
        PrinterJobInfoWrapper wrapper(&control_);
        std::vector<int> codes;
        QObject::connect(&wrapper, &PrinterJobInfoWrapper::signalErrorOccurred,
                         [&](int code) { codes.push_back(code); });
        bool recordsDone = false, finished = false;
        QObject::connect(&wrapper, &PrinterJobInfoWrapper::signalRecordsDone,
                         [&] { recordsDone = true; });
        QObject::connect(&wrapper, &PrinterJobInfoWrapper::signalFinished, [&] {
            // Checked inside the handler, at the moment the end is signalled: had signalFinished
            // come before signalRecordsDone, the flag would still be false here.
            EXPECT_TRUE(recordsDone) << "the printer part ends first";
            finished = true;
        });
        jov::testing::OwnClock start;
        wrapper.Start();
        // Start has to return quickly and leave the work to go on while WaitForAnswer runs the
        // event loop. Queries or an upload done inside Start would show up here.
        EXPECT_LT(start.ElapsedMs(), 250) << "the start waited";
        // On a time-out the expectation fails and the codes gathered so far are still returned, so
        // a comparison in the caller may fail as well.
        EXPECT_TRUE(printerjob::WaitForAnswer([&] { return finished; }, 30000));
        return codes;
    }
    // The records of the file, decrypted with the key.
    QJsonArray Records(const QString& key = PrinterJobInfoWrapper::DefaultRecordKey()) {
        QString text;
        EXPECT_TRUE(PrinterJobInfoWrapper::ReadRecordFile(PrinterJobInfoWrapper::RecordFilePath(),
                                                          key, text));
        // The decrypted text is a run of JSON objects without enclosing brackets, which lets an
        // update add records at the end. The brackets added here turn it into an array that can be
        // parsed.
        const QJsonDocument document = QJsonDocument::fromJson(("[" + text + "]").toUtf8());
        EXPECT_TRUE(document.isArray()) << text.toStdString();
        return document.array();
    }
    int RequestsOf(const std::string& prefix) {
        const std::vector<std::string> all = simulator_->Requests();
        // rfind with position 0 can match only at the start of the line, so this is a starts-with
        // test: "F177" counts "F177 S3" but no line that merely contains it. The count covers the
        // current simulator only and begins again after Restart.
        return int(std::count_if(all.begin(), all.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    std::unique_ptr<PrinterSimulator> simulator_;
    PrinterControlRefactoring control_;
};

}  // namespace

TEST(JobRecordTypes, OnlyTheTypesThatKeepRecords) {
    // Runs to 12, one past type 11, the last in the model table, so a number without a model is
    // tried too.
    for (int type = 0; type <= 12; ++type) {
        const bool expected =
            type == 1 || type == 2 || type == 4 || type == 5 || type == 6 || type == 8;
        EXPECT_EQ(PrinterJobInfoWrapper::HasJobRecords(type), expected) << type;
    }
    // Both spellings occur as stored values: SetUp writes "TRUE", the privacy dialog "True". A "1"
    // does not count as consent.
    EXPECT_TRUE(PrinterJobInfoWrapper::FeedbackAllowed("TRUE"));
    EXPECT_TRUE(PrinterJobInfoWrapper::FeedbackAllowed("True"));
    EXPECT_FALSE(PrinterJobInfoWrapper::FeedbackAllowed("False"));
    EXPECT_FALSE(PrinterJobInfoWrapper::FeedbackAllowed(""));
    EXPECT_FALSE(PrinterJobInfoWrapper::FeedbackAllowed("1"));
}

// Each family reads its own views of a record; the simulator keeps 12 jobs.
TEST_F(JobRecords, EachPrinterTypeReadsItsViews) {
    struct Row {
        PrinterType type;
        // Whether a record of this type must have the third and the fourth view; the first two are
        // expected of each type listed below.
        bool info3, info4;
    };
    for (const Row& row :
         {Row{PRINTER_ZERIN_1_0A, false, false}, Row{PRINTER_ARVO150, true, false},
          Row{PRINTER_ZERIN_ULTRAFINE, true, true}, Row{PRINTER_ARVO120, true, true},
          Row{PRINTER_BRISA100, true, true}, Row{PRINTER_ARVO100, true, true}}) {
        SCOPED_TRACE(int(row.type));
        // A fresh simulator brings back the uncollected jobs and an empty request list, and
        // removing the file keeps the previous type's records out of the counts. Connect has to
        // come after this.
        Restart();
        QFile::remove(PrinterJobInfoWrapper::RecordFilePath());
        Connect(row.type);
        EXPECT_TRUE(Update().empty());
        const QJsonArray records = Records();
        // An ASSERT, so that a wrong count ends the test before the loop. The simulator has 12
        // jobs and the limit is 10, as the request counts below show, so two jobs are left over.
        ASSERT_EQ(records.size(), PrinterJobInfoGetter::kMaxRecordsPerUpdate);
        for (int i = 0; i < records.size(); ++i) {
            const QJsonObject record = records[i].toObject();
            // Job numbers start at 1 and array positions at 0: records[0] is job 1 with the name
            // "Job1", records[9] is job 10.
            EXPECT_EQ(record["JobIndex"].toInt(), i + 1);
            EXPECT_EQ(record["SerialNumber"].toString(), "SN0001");
            EXPECT_EQ(record["PrinterType"].toInt(), int(row.type));
            const QJsonObject info1 = record["Info1"].toObject();
            EXPECT_EQ(info1["X"].toInt(), i + 1);
            EXPECT_EQ(info1["L"].toInt(), 1000);
            EXPECT_EQ(info1["R"].toString(), QString("Job%1").arg(i + 1));
            EXPECT_EQ(record["Info2"].toObject()["T"].toInt(), 3600);
            EXPECT_EQ(record.contains("Info3"), row.info3);
            EXPECT_EQ(record.contains("Info4"), row.info4);
            if (row.info3) {
                // The values were floats before they became JSON doubles. 0.05f widened to a
                // double is not 0.05, so both sides are compared as floats, with the small
                // tolerance of EXPECT_FLOAT_EQ.
                EXPECT_FLOAT_EQ(float(record["Info3"].toObject()["E"].toDouble()), 12.5f);
                EXPECT_FLOAT_EQ(float(record["Info3"].toObject()["A"].toDouble()), 0.05f);
                EXPECT_EQ(record["Info3"].toObject()["H"].toInt(), 2);
            }
            if (row.info4) {
                const QJsonObject info4 = record["Info4"].toObject();
                EXPECT_EQ(info4["I"].toString(), QString("Job%1").arg(i + 1));
                // The parts are strings, which keeps the leading zero of "06".
                EXPECT_EQ(info4["Parts"].toArray(), (QJsonArray{"24", "06", "0", "1", "1"}));
            }
        }
        // One request per collected record, or none at all: a type without the view must not even
        // ask for it.
        EXPECT_EQ(RequestsOf("F176"), row.info3 ? 10 : 0);
        EXPECT_EQ(RequestsOf("F177"), row.info4 ? 10 : 0);
        const std::vector<std::string> requests = simulator_->Requests();
        // After the ten records the printer is sent F171 with 10, the number of the last one
        // collected.
        EXPECT_NE(std::find(requests.begin(), requests.end(), "F171 S10"), requests.end());
    }
}

// The next update appends the rest; one more finds nothing new.
TEST_F(JobRecords, LaterUpdatesAppendOnlyNewRecords) {
    Connect(PRINTER_ARVO120);
    Update();
    QFile file(PrinterJobInfoWrapper::RecordFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    // The field name occurs in each decrypted record, so finding it in the raw bytes would mean
    // plain text on disk.
    EXPECT_FALSE(stored.contains("SerialNumber")) << "the file is not encrypted";
    EXPECT_FALSE(stored.contains("Job1"));

    EXPECT_TRUE(Update().empty());
    QJsonArray records = Records();
    // 10 records from the first update and the remaining 2 from the second.
    ASSERT_EQ(records.size(), 12);
    EXPECT_EQ(records[11].toObject()["JobIndex"].toInt(), 12);
    Update();
    EXPECT_EQ(Records().size(), 12);
    // Counted over three updates: 10, then 2, then 0. The third therefore asked for no record
    // again.
    EXPECT_EQ(RequestsOf("F174"), 12);

    // A printer whose count went back starts over.
    simulator_->SetReply("F169", "F169 OK W2 X2 Y0 Z0 K0");
    // Twelve jobs were collected and the printer now reports two, so collecting begins again at
    // job 1. The two new records go behind the old ones: 12 + 2 = 14, with job 1 at position 12.
    Update();
    records = Records();
    ASSERT_EQ(records.size(), 14);
    EXPECT_EQ(records[12].toObject()["JobIndex"].toInt(), 1);
}

TEST_F(JobRecords, NothingWithoutFeedbackConsent) {
    Connect(PRINTER_ARVO120);
    Store(AutoFeedBackKey(), "False");
    EXPECT_TRUE(Update().empty());
    EXPECT_FALSE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
    // Without consent the printer is not even asked for its job count, which the F169 reply
    // carries.
    EXPECT_EQ(RequestsOf("F169"), 0);
    EXPECT_EQ(RequestsOf("F174"), 0);
    // The privacy dialog stores "True".
    Store(AutoFeedBackKey(), "True");
    Update();
    EXPECT_TRUE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
}

TEST_F(JobRecords, AFailedQueryIsSignalledAndNothingIsMarkedCollected) {
    Connect(PRINTER_ZERIN_ULTRAFINE);
    simulator_->SetReply("F177 S3", "F177 ERR");
    // Exactly one code is expected: 29 + 12287 = 12316. Only the fourth view of job 3 fails, so
    // jobs 1 and 2 had been read by then, yet no file is written: an update stores its whole batch
    // or nothing.
    EXPECT_EQ(Update(), std::vector<int>{29 + 0x2FFF});
    EXPECT_FALSE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
    // Since F171 was not sent, the next update fetches the same batch again and ends with all ten
    // records.
    EXPECT_EQ(RequestsOf("F171"), 0);
    simulator_->ClearReplies();
    EXPECT_TRUE(Update().empty());
    EXPECT_EQ(Records().size(), 10);
}

TEST_F(JobRecords, TheKeyIsASettingAndAFileOfAnotherKeyIsKeptAside) {
    Connect(PRINTER_ARVO150);
    Update();
    Store(PrinterJobInfoWrapper::RecordKeySettingKey(), "AnotherKey012345");
    // Ten jobs are already collected, so a count of 11 leaves just job 11 for the update that runs
    // with the new key.
    simulator_->SetReply("F169", "F169 OK W11 X11 Y0 Z0 K0");
    Update();
    QString text;
    EXPECT_FALSE(PrinterJobInfoWrapper::ReadRecordFile(
        PrinterJobInfoWrapper::RecordFilePath(), PrinterJobInfoWrapper::DefaultRecordKey(), text));
    const QJsonArray records = Records("AnotherKey012345");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject()["JobIndex"].toInt(), 11);
    // The first file was moved, not rewritten: its copy still opens with the key it was made with
    // and still ends with job 10.
    EXPECT_TRUE(PrinterJobInfoWrapper::ReadRecordFile(
        PrinterJobInfoWrapper::RecordFilePath() + ".unreadable",
        PrinterJobInfoWrapper::DefaultRecordKey(), text));
    EXPECT_TRUE(text.contains("\"JobIndex\":10"));
}

TEST_F(JobRecords, UploadedOverVerifiedHttpsAndThenDeleted) {
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    Connect(PRINTER_ARVO120);
    Store(PrinterJobInfoWrapper::LogHostSettingKey(), QString::fromStdString(server.HostAndPort()));

    // Without the test server's certificate trusted nothing is accepted.
    EXPECT_TRUE(Update().empty());
    // The first ten records were collected although the upload failed, and the failed upload
    // signalled no error code.
    EXPECT_TRUE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
    // The TLS handshake is refused by the client, so no HTTP request line ever reaches the server.
    EXPECT_TRUE(server.RequestLines().empty());

    // The extra certificates are static state of ServiceAccess and would stay in force for later
    // tests; TearDown clears them.
    ServiceAccess::SetExtraCaCertificates(
        QSslCertificate::fromPath(QString::fromStdString(server.CaFile())));
    server.SetReply(
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
         "Connection: close\r\n\r\n"});
    EXPECT_TRUE(Update().empty());
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_TRUE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath())) << "kept for a retry";
    // This update added jobs 11 and 12 before its upload was turned down, so the kept file holds
    // both batches.
    EXPECT_EQ(Records().size(), 12);

    QFile file(PrinterJobInfoWrapper::RecordFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken before the last update, which finds no new jobs and leaves the file as it is. The size
    // can therefore be compared with the Content-Length of the upload.
    const qint64 size = file.size();
    file.close();
    server.SetReply({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
    EXPECT_TRUE(Update().empty());
    ASSERT_EQ(server.RequestLines().size(), 2u);
    // The server keeps its requests in order: position 0 is the one answered with 500, position 1
    // the repeated one.
    EXPECT_EQ(server.RequestLines()[1],
              "POST /Quorvix/Members/api2/UploadJobRecords?sn=SN0001 HTTP/1.1");
    // The body has the size of the encrypted file, not of the decrypted text.
    EXPECT_NE(server.RequestHeads()[1].find("Content-Length: " + std::to_string(size)),
              std::string::npos);
    // Only the 200 answer led to the deletion; the refused handshake and the 500 both left the
    // file in place.
    EXPECT_FALSE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
}

TEST_F(JobRecords, NoHostNoRequest) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    Connect(PRINTER_ARVO120);
    // The server's address is never stored as the log host, so the update collects the records and
    // leaves them in the file.
    Update();
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(QFile::exists(PrinterJobInfoWrapper::RecordFilePath()));
}
