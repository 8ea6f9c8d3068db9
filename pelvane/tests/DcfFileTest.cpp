// Calibration files: the reader on fixture files, the store's import,
// delete and selection, and the page timer.
#include "Jovvxn/DcfFile.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "Common/JovConfigWrapper.h"
#include "Jovvxn/DCFStatusTimer.h"
#include "Jovvxn/DcfStore.h"
#include "Setting/SettingKeys.h"
#include "testing/TimeScale.h"

namespace {

// PELVANE_SOURCE_DIR is joined to the path at compile time, so it must be a string literal; the
// fixtures are found whatever the working directory is.
QString Fixture(const char* name) {
    return QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/") + QString::fromLatin1(name);
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// only with bytes known not to be empty.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so a test can write a shorter file over an earlier one. The file closes on
// return, which puts the bytes on disk before the reader opens it.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

TEST(DcfFile, ReadsTheFixtureFiles) {
    DcfFile dcf;
    ASSERT_TRUE(dcf.Read(Fixture("calibration.dcf")));
    EXPECT_EQ(dcf.header, QByteArray("DCF\x01"));
    EXPECT_EQ(dcf.text1, QByteArray("Arvo120 vR"));
    // The carriage return stays part of the text; the reader does not trim it.
    EXPECT_EQ(dcf.text2, QByteArray("panel 1.2\r"));
    EXPECT_EQ(dcf.hardwareId, QByteArray("AABBCC"));
    EXPECT_EQ(dcf.text5, QByteArray("SN0042"));
    EXPECT_DOUBLE_EQ(dcf.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(dcf.scaleY, 1.002);
    EXPECT_DOUBLE_EQ(dcf.value3, 1.0);
    EXPECT_EQ(dcf.value4, 1);
    EXPECT_EQ(dcf.value5, 256);
    EXPECT_EQ(dcf.value6, 65535);
    EXPECT_EQ(dcf.text6, QByteArray("lamp 7"));

    struct Case {
        const char* file;
        bool valid;
    };
    // Bytes after the last field are tolerated, while a file that ends early, lacks the marker or
    // does not exist makes Read return false.
    const Case cases[] = {{"trailing-data.dcf", true},
                          {"truncated.dcf", false},
                          {"eof-only.dcf", false},
                          {"no-marker.dcf", false},
                          {"missing.dcf", false}};
    for (const Case& c : cases) {
        DcfFile other;
        EXPECT_EQ(other.Read(Fixture(c.file)), c.valid) << c.file;
    }
}

TEST(DcfFile, ScalesOutsideWhatACalibrationMeansMakeTheFileInvalid) {
    // The scale fields follow the five texts of the fixture.
    const QByteArray valid = ReadAll(Fixture("calibration.dcf"));
    // 7 is the length of "SN0042\n", so this is the offset of the first scale byte. The check
    // below stops the test if the fixture's layout changes.
    const int at = valid.indexOf("SN0042\n") + 7;
    // Two big-endian 16-bit numbers in units of 1/10000, X before Y: 0x2710 is 10000, or 1.0, and
    // 0x2724 is 10020, or 1.002.
    ASSERT_EQ(valid.mid(at, 4), QByteArray("\x27\x10\x27\x24"));
    struct Case {
        unsigned char bytes[2];
        bool valid;
    };
    // Both ends of the range from 0.9 to 1.1 are valid: 0x2328 is 9000 and 0x2AF8 is 11000, and
    // one step beyond either is refused.
    const Case cases[] = {{{0x00, 0x00}, false}, {{0xFF, 0xFF}, false},  // 0 and 6.5535
                          {{0x23, 0x27}, false}, {{0x23, 0x28}, true},   // 0.8999, 0.9
                          {{0x27, 0x10}, true},  {{0x2A, 0xF8}, true},   // 1, 1.1
                          {{0x2A, 0xF9}, false}};                        // 1.1001
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // Each axis takes two bytes, so axis 1 starts at at + 2. The other axis keeps its valid
        // fixture value, which shows that one bad scale is enough to refuse the file.
        for (const int axis : {0, 1}) {
            QByteArray bytes = valid;
            bytes[at + 2 * axis] = char(c.bytes[0]);
            bytes[at + 2 * axis + 1] = char(c.bytes[1]);
            const QString path = dir.filePath(QStringLiteral("scale.dcf"));
            ASSERT_TRUE(Write(path, bytes));
            DcfFile dcf;
            EXPECT_EQ(dcf.Read(path), c.valid)
                << int(c.bytes[0]) << " " << int(c.bytes[1]) << " axis " << axis;
            // A refused file leaves the record's scales at 1.
            if (!c.valid) {
                // With only X bad, the file still holds 1.002 for Y; a product of 1 shows that
                // this valid half was not kept either.
                EXPECT_EQ(dcf.scaleX * dcf.scaleY, 1.0);
            }
        }
    }
}

TEST(DcfFile, ATextLongerThanTheBoundMakesTheFileInvalid) {
    QTemporaryDir dir;
    const QByteArray valid = ReadAll(Fixture("calibration.dcf"));
    QByteArray longText = valid;
    // Offset 4 is just behind the four header bytes, so the inserted characters lengthen the first
    // text.
    longText.insert(4, QByteArray(DcfFile::kMaxTextBytes + 1, 'x'));
    ASSERT_TRUE(Write(dir.filePath("long.dcf"), longText));
    QByteArray atBound = valid;
    // The fixture's first text, "Arvo120 vR", has 10 characters, so this one comes to exactly
    // kMaxTextBytes, which is still accepted.
    atBound.insert(4, QByteArray(DcfFile::kMaxTextBytes - 10, 'x'));
    ASSERT_TRUE(Write(dir.filePath("bound.dcf"), atBound));
    DcfFile dcf;
    EXPECT_FALSE(dcf.Read(dir.filePath("long.dcf")));
    EXPECT_TRUE(dcf.Read(dir.filePath("bound.dcf")));
    EXPECT_EQ(dcf.text1.size(), DcfFile::kMaxTextBytes);
}

TEST(DcfStore, ImportsDeletesAndSelects) {
    QTemporaryDir outside, folder;
    // The selection lives in settings shared by the whole process, so it is cleared here and again
    // at the end to keep tests apart.
    JovConfigWrapper::Instance().setSettingsRegistry(Arvo120DcfFileKey(), QString());
    DcfStore store(folder.path());
    store.Refresh();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CurrentIndex(), -1);

    // An invalid file is refused and copies nothing.
    EXPECT_FALSE(store.Import(Fixture("truncated.dcf")));
    EXPECT_EQ(store.Count(), 0);
    // So is one whose scale no calibration means.
    QByteArray zeroScale = ReadAll(Fixture("calibration.dcf"));
    // The length 4 is needed because the replacement starts with a zero byte. Without it the array
    // would be empty, and the scale bytes would be removed instead of zeroed.
    zeroScale.replace(QByteArray("\x27\x10\x27\x24"), QByteArray("\x00\x00\x27\x24", 4));
    ASSERT_TRUE(Write(outside.filePath("zero.dcf"), zeroScale));
    EXPECT_FALSE(store.Import(outside.filePath("zero.dcf")));
    EXPECT_EQ(store.Count(), 0);

    const QByteArray calibration = ReadAll(Fixture("calibration.dcf"));
    ASSERT_TRUE(Write(outside.filePath("b.dcf"), calibration));
    ASSERT_TRUE(Write(outside.filePath("calib.old.dcf"), calibration));
    ASSERT_TRUE(store.Import(Fixture("calibration.dcf")));
    ASSERT_TRUE(store.Import(outside.filePath("b.dcf")));
    ASSERT_TRUE(store.Import(outside.filePath("calib.old.dcf")));
    // Names are sorted and cut at the first dot, so calib.old.dcf is listed as "calib".
    EXPECT_EQ(store.Names(), QStringList({"b", "calib", "calibration"}));
    // An import also selects the imported file, here the last of the three.
    EXPECT_EQ(store.CurrentFileName(), QStringLiteral("calib.old.dcf"));
    // Only the file name counts; the folder in front of it is ignored.
    EXPECT_TRUE(store.Contains(QStringLiteral("/anywhere/b.dcf")));

    // Importing the folder's own file keeps it; an import over a same-named
    // file replaces it.
    ASSERT_TRUE(store.Import(folder.filePath("b.dcf")));
    // Source and target are the same file here, so clearing the target before copying would lose
    // the calibration.
    EXPECT_EQ(ReadAll(folder.filePath("b.dcf")), calibration);
    QByteArray other = ReadAll(Fixture("trailing-data.dcf"));
    ASSERT_TRUE(Write(outside.filePath("b.dcf"), other));
    ASSERT_TRUE(store.Import(outside.filePath("b.dcf")));
    EXPECT_EQ(ReadAll(folder.filePath("b.dcf")), other);
    EXPECT_EQ(store.CurrentName(), QStringLiteral("b"));
    // A failed import leaves the file that was there.
    ASSERT_TRUE(Write(outside.filePath("b.dcf"), QByteArray("not a calibration file")));
    EXPECT_FALSE(store.Import(outside.filePath("b.dcf")));
    EXPECT_EQ(ReadAll(folder.filePath("b.dcf")), other);

    // The selection is stored as a base name: calib.old.dcf is found again
    // as calib.dcf, which is not listed.
    EXPECT_EQ(store.SetCurrentIndex(1), 3);
    store.SaveCurrent();
    EXPECT_EQ(JovConfigWrapper::Instance().getSettingsRegistry(Arvo120DcfFileKey(), "?"),
              QStringLiteral("calib"));
    store.Refresh();
    EXPECT_EQ(store.CurrentIndex(), -1);
    // Entry 0 is b.dcf. Its base name with .dcf added is its real file name, so Refresh finds it
    // again.
    store.SetCurrentIndex(0);
    store.SaveCurrent();
    store.Refresh();
    EXPECT_EQ(store.CurrentName(), QStringLiteral("b"));
    // Valid indexes are 0 to 2. An index past the end leaves the selection alone, while -1 below
    // clears it.
    EXPECT_EQ(store.SetCurrentIndex(3), 3);
    EXPECT_EQ(store.CurrentIndex(), 0);
    store.SetCurrentIndex(-1);
    EXPECT_EQ(store.CurrentName(), QString());

    // Deleting before the current entry moves the selection to the next
    // file; deleting the last one clears it.
    store.SetCurrentIndex(1);
    store.Delete(QStringLiteral("b"));
    // The list was b, calib, calibration with calib current at 1. Without b the index stays 1,
    // which is now calibration.
    EXPECT_EQ(store.CurrentIndex(), 1);
    EXPECT_EQ(store.CurrentName(), QStringLiteral("calibration"));
    store.Delete(QStringLiteral("nothing"));
    EXPECT_EQ(store.Count(), 2);
    // Delete takes the listed name, so "calib" removes calib.old.dcf.
    store.Delete(QStringLiteral("calib"));
    store.Delete(QStringLiteral("calibration"));
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CurrentIndex(), -1);
    EXPECT_FALSE(QFile::exists(folder.filePath("calibration.dcf")));
    JovConfigWrapper::Instance().setSettingsRegistry(Arvo120DcfFileKey(), QString());
}

TEST(DCFStatusTimer, TicksOnItsOwnThreadUntilStopped) {
    DCFStatusTimer timer;
    // Counted on the tick thread itself: a signal spy is no place to count
    // from another thread.
    std::atomic<QThread*> tickThread{nullptr};
    // Atomic because the tick thread writes it while the test thread reads it.
    std::atomic<int> ticks{0};
    // The direct connection runs the lambda on the thread that emits. An automatic one would queue
    // it to the test thread, where the timer object lives, and tickThread would record the wrong
    // thread.
    QObject::connect(
        &timer, &DCFStatusTimer::signalPagechanged, &timer,
        [&] {
            tickThread.store(QThread::currentThread());
            ticks.fetch_add(1);
        },
        Qt::DirectConnection);
    timer.Start(10);
    EXPECT_TRUE(timer.IsRunning());
    // Start on a running timer changes nothing; with an interval of 100 seconds the wait below
    // would time out.
    timer.Start(100000);  // still the first timer
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.load() > 0; }, jov::testing::ScaledMs(2000)));
    EXPECT_NE(tickThread.load(), nullptr);
    EXPECT_NE(tickThread.load(), QThread::currentThread());
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    const int stopped = ticks.load();
    // Five intervals of 10 ms pass, and pending events are then delivered, so a tick that outlived
    // Stop would show in the count.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks.load(), stopped);
    // A stopped timer can be started again.
    timer.Start(10);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ticks.load() > stopped; }, jov::testing::ScaledMs(2000)));
}
