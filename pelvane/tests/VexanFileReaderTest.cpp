// The print-job reader over the real container library: its result codes,
// the wait for a file that is still being written, the bounded reading of
// the embedded model, and the container's lock from load to close.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Common/PathHelper.h"
#include "ContainerHolder.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/VexanFileReader.h"
#include "ModelFileTestSupport.h"
#include "PrintJobFixture.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/BoundedWait.h"

namespace {

// Writes small print jobs into a temporary folder, loads them through VexanFileReader and compares
// result codes, machine names and model bytes with fixed expectations. Readers share the one
// container behind JovFileWrapper::Instance(), so a successful load keeps other threads out until
// Close. The chosen printer, the wait times and the loaded job's machine name outlive a single
// reader, which is why the fixture sets them before a test and resets them after it. The threaded
// tests hold the container on one thread and watch what another can do meanwhile.
constexpr int kArvo120 = 5;

// The container's header checksum (CRC-32, reflected, polynomial 0xEDB88320).
quint32 Crc32(const char* data, int size) {
    // CRC-32 starts from all ones and is inverted at the end; without both steps the sum would not
    // match the one the container computes.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        // 0u - (crc & 1u) is a mask, all ones when the lowest bit is set and zero otherwise, so
        // the polynomial is mixed in for a set bit only.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The job as a container of a newer major format version would write it.
std::string WithNewerMajorVersion(const QByteArray& bytes) {
    std::string job = bytes.toStdString();
    // Bytes 0 to 27 are summed and bytes 28 to 31 hold the sum, so a shorter input has no room for
    // both and goes back unchanged.
    if (job.size() < 32) return job;
    // The bytes 2 and 0 form the number 2, low byte first. They lie inside the summed range and
    // must be set before the checksum is taken.
    job[8] = 2;
    job[9] = 0;
    const quint32 crc = Crc32(job.data(), 28);
    // Low byte first: a sum of 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) job[std::size_t(28 + i)] = char((crc >> (8 * i)) & 0xFF);
    return job;
}

struct VexanFileReaderTest : testing::Test {
    jov::testing::TempFolder dir{"vexanreader"};
    // Read while the fixture is being constructed, before SetUp chooses another printer, so that
    // TearDown can put the earlier one back.
    int savedType = PrinterSetting::Instance().GetPrinterType();
    QByteArray cube = printjob::BinaryStl(sceneedit::CubeSoup(10, 10, 10));

    void SetUp() override {
        PrinterSetting::Instance().SetPrinterType(kArvo120);
        VexanFileReader::SetWaitTimes(20, 5);
        SetLoadedJobMachineName(QString());
    }
    void TearDown() override {
        PrinterSetting::Instance().SetPrinterType(savedType);
        VexanFileReader::SetWaitTimes(1000, 100);
        SetLoadedJobMachineName(QString());
    }
    // A failed write is recorded as a test failure, but the path is still returned and the test
    // goes on. The cube is the embedded model that ReadSTL is later compared with.
    QString Job(const char* name, const char* model) {
        const QString path = ToQString(dir.File(name));
        EXPECT_TRUE(printjob::WriteJob(path, model, cube));
        return path;
    }
};

TEST_F(VexanFileReaderTest, LoadCodesFollowTheFileAndItsModel) {
    const QString good = Job("good.vxn", "Arvo120 vR");
    const QString other = Job("other.vxn", "Zerin Ultrafine");
    QByteArray truncated = ReadAll(good);
    // The start of the file stays intact; the loss of the last 100 bytes alone must give 16384,
    // from LoadHeader as well as from Load.
    truncated.chop(100);
    const QString cut = ToQString(dir.Write("cut.vxn", truncated.toStdString()));
    const QString junk = ToQString(dir.Write("junk.vxn", std::string(200, 'x')));
    const QString newer = ToQString(dir.Write("newer.vxn", WithNewerMajorVersion(ReadAll(good))));
    const QString missing = ToQString(dir.File("missing.vxn"));
    struct Case {
        QString path;
        int load, header;
        const char* machine;
    } cases[] = {
        {good, 0, 0, ""},
        {other, 16394, 16394, "Zerin Ultrafine"},
        {cut, 16384, 16384, ""},
        {junk, 16384, 16384, ""},
        {newer, 16394, 16394, "Unknown type"},  // the container cannot read it: code 1
        {missing, 16385, 16385, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        {
            VexanFileReader reader;
            EXPECT_EQ(c.load, reader.Load(c.path));
            EXPECT_EQ(QString::fromLatin1(c.machine), GetLoadedJobMachineName());
            // Cleared so that a name left by Load cannot satisfy the check after LoadHeader.
            SetLoadedJobMachineName(QString());
        }
        VexanFileReader reader;
        EXPECT_EQ(c.header, reader.LoadHeader(c.path));
        EXPECT_EQ(QString::fromLatin1(c.machine), GetLoadedJobMachineName());
        SetLoadedJobMachineName(QString());
    }
}

TEST_F(VexanFileReaderTest, UnknownModelIdentifiersHaveOneName) {
    EXPECT_EQ(QStringLiteral("Arvo150 vR"), JovFileWrapper::MachineNameOfId("MZPRQMT93KVL00001"));
    // The same identifier in lower case is not recognised: the lookup respects case.
    EXPECT_EQ(QStringLiteral("Unknown type"), JovFileWrapper::MachineNameOfId("mzprqmt93kvl00001"));
    EXPECT_EQ(QStringLiteral("Unknown type"), JovFileWrapper::MachineNameOfId(QString()));
}

TEST_F(VexanFileReaderTest, LoadWaitsForAFileThatIsStillComing) {
    const QString source = Job("source.vxn", "Arvo120 vR");
    const QString late = ToQString(dir.File("late.vxn"));
    // Written by another thread while Load waits, which handles no event.
    std::thread writer([&] {
        // The delay lets Load start on a path with no file yet, the state that ends in 16385 when
        // the file never comes.
        QThread::msleep(150);
        QFile::copy(source, late);
    });
    bool handled = false;
    // A zero timer fires as soon as this thread's event loop runs, so a Load that processed events
    // while waiting would set handled.
    QTimer::singleShot(0, [&] { handled = true; });
    VexanFileReader reader;
    EXPECT_EQ(0, reader.Load(late));
    jov::testing::JoinWithin(writer, std::chrono::seconds(60), "the thread writer");
    EXPECT_FALSE(handled) << "Load handled events while it waited";
    QCoreApplication::processEvents();
    // Start values the call has to overwrite: a resin still 7 or an amount still -1 fails the
    // checks below.
    unsigned resin = 7;
    float amount = -1;
    QString version = QStringLiteral("x");
    reader.GetFileArguments(resin, amount, version);
    EXPECT_EQ(0u, resin);  // the resin id text of this job is no number
    EXPECT_GE(amount, 0.0f);
    EXPECT_EQ(cube, QByteArray(reader.ReadSTL().data(), int(reader.ReadSTL().size())));
    reader.Close();
    // Close drops the model bytes as well, so a caller has to copy what it needs before closing.
    EXPECT_TRUE(reader.ReadSTL().empty());
}

TEST_F(VexanFileReaderTest, EmbeddedModelVerticesAreBoundedByTheBytes) {
    auto vertices = [](const std::string& image) {
        return JovFileWrapper::StlImageVertices(std::vector<char>(image.begin(), image.end()), {});
    };
    // The first argument is the facet count the image claims, the second the number of facets it
    // holds. Three facets of three corners with three coordinates give 27 floats.
    EXPECT_EQ(27, vertices(BinaryStlImage(3, 3)).size());
    // Index 9 is the first coordinate of the second facet, so it is right only if the normal and
    // attribute bytes between the corners of two facets are skipped.
    EXPECT_EQ(9.0f, vertices(BinaryStlImage(3, 3))[9]);
    EXPECT_TRUE(vertices(BinaryStlImage(0, 0)).isEmpty());
    // A facet takes 50 bytes, and 0x80000001 * 50 wraps to 50 in 32 bits, exactly the one facet
    // held. A size check done in 32 bits would let this count through.
    EXPECT_TRUE(vertices(BinaryStlImage(0x80000001u, 1)).isEmpty());
    EXPECT_TRUE(vertices(BinaryStlImage(4, 3)).isEmpty());  // claims more than it holds
    // A binary STL starts with 80 header bytes and a 4-byte count, 84 in all, so 83 bytes end
    // inside the count.
    EXPECT_TRUE(vertices(std::string(83, '\0')).isEmpty());

    const std::string image = BinaryStlImage(200, 200);
    const std::vector<char> bytes(image.begin(), image.end());
    std::vector<int> reported;
    const QVector<float> all = JovFileWrapper::StlImageVertices(bytes, [&](int p) {
        reported.push_back(p);
        return true;
    });
    EXPECT_EQ(1800, all.size());
    ASSERT_FALSE(reported.empty());
    // Sorted and without equal neighbours means strictly rising. With 200 facets on a scale to
    // 100, a report for each facet would repeat values.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end());
    EXPECT_EQ(100, reported.back());
    // A false from the callback ends the reading with an empty result, not with the part read so
    // far.
    EXPECT_TRUE(JovFileWrapper::StlImageVertices(bytes, [](int) { return false; }).isEmpty());
}

TEST_F(VexanFileReaderTest, TheContainerIsHeldFromLoadToClose) {
    const QString first = Job("first.vxn", "Arvo120 vR");
    const QString second = Job("second.vxn", "Zerin Ultrafine");
    VexanFileReader reader;
    // Asserted before the thread exists: leaving the test with a joinable std::thread would
    // terminate the process.
    ASSERT_EQ(0, reader.LoadHeader(first));
    std::atomic<bool> done{false};
    // Plain variables are enough here because they are read after the join; done is read while the
    // thread runs and has to be atomic.
    int otherResult = -1;
    QString otherName;
    std::thread other([&] {
        // Another thread's job, as a send would load it.
        otherResult = JovFileWrapper::Instance().LoadHeader(second);
        otherName = JovFileWrapper::Instance().GetMachineName();
        JovFileWrapper::Instance().Close();
        done = true;
    });
    QThread::msleep(300);
    EXPECT_FALSE(done.load());
    // Still this reader's job.
    EXPECT_EQ(QStringLiteral("Arvo120 vR"), JovFileWrapper::Instance().GetMachineName());
    // Has to come before the join, since the other thread is waiting for this release.
    reader.Close();
    jov::testing::JoinWithin(other, std::chrono::seconds(60), "the thread other");
    // The wrapper gives 0 where a VexanFileReader gives 16394 for this model: the comparison with
    // the chosen printer is not part of the wrapper's LoadHeader.
    EXPECT_EQ(0, otherResult);
    EXPECT_EQ(QStringLiteral("Zerin Ultrafine"), otherName);
}

// The GUI thread's read: ReadAsync returns at once while the read waits on a
// pool thread for a container another thread holds, and its answer comes
// queued to the caller's thread; the job is checked against the printer
// chosen at the call. A context gone before the answer gets none.
TEST_F(VexanFileReaderTest, ReadAsyncAnswersOnTheCallersThreadAfterTheWait) {
    const QString job = Job("async.vxn", "Arvo120 vR");
    struct Answer {
        int code = -1;
        QString machine;
        bool onPool = false;
    };
    for (const bool contextGoes : {false, true}) {
        SCOPED_TRACE(contextGoes ? "context gone" : "context kept");
        std::atomic<bool> readEnded{false};
        pelvane_test::ContainerHolder holder;
        auto context = std::make_unique<QObject>();
        QThread* caller = QThread::currentThread();
        std::vector<Answer> answers;
        QThread* answeredOn = nullptr;
        VexanFileReader::ReadAsync(
            context.get(),
            [job, caller, &readEnded](VexanFileReader& reader) {
                Answer answer;
                answer.onPool = QThread::currentThread() != caller;
                answer.code = reader.Load(job);
                // The name belongs to the shared container, so it is taken before Close lets
                // another thread load its job.
                if (answer.code == 0) answer.machine = JovFileWrapper::Instance().GetMachineName();
                reader.Close();
                readEnded = true;
                return answer;
            },
            [&](const Answer& answer) {
                answers.push_back(answer);
                answeredOn = QThread::currentThread();
            });
        // Another printer chosen after the call: the job was for the one before.
        PrinterSetting::Instance().SetPrinterType(2);
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.empty()) << "answered while the container was held";
        EXPECT_FALSE(readEnded.load());
        // Destroyed while the read is still blocked, so no answer can have been queued for it yet.
        if (contextGoes) context.reset();
        holder.Release();
        for (int i = 0; i < 1000 && !readEnded; ++i) QThread::msleep(5);
        ASSERT_TRUE(readEnded.load());
        // readEnded is set before the read returns its answer, so the answer may still be on its
        // way. With the context gone the loop runs its full 100 rounds, at least 500 ms, giving a
        // stray answer time to show up.
        for (int i = 0; i < 100 && answers.empty(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // Set back before the next round calls ReadAsync, which takes the printer chosen at that
        // moment.
        PrinterSetting::Instance().SetPrinterType(kArvo120);
        if (contextGoes) {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answeredOn, caller);
        EXPECT_TRUE(answers[0].onPool);
        EXPECT_EQ(answers[0].code, 0);
        EXPECT_EQ(answers[0].machine, QStringLiteral("Arvo120 vR"));
    }
}

TEST_F(VexanFileReaderTest, AFailedLoadHoldsNothing) {
    const QString other = Job("other.vxn", "Zerin Ultrafine");
    VexanFileReader reader;
    // This reader stays alive and is never closed, so the container can be free for the next
    // thread only if the failed load released it itself.
    ASSERT_EQ(16394, reader.LoadHeader(other));
    std::atomic<bool> done{false};
    std::thread next([&] {
        VexanFileReader second;
        second.LoadHeader(other);
        done = true;
    });
    jov::testing::JoinWithin(
        next, std::chrono::seconds(60),
        "the thread next");  // would wait for ever if the failed load kept the lock
    EXPECT_TRUE(done.load());
}

}  // namespace
