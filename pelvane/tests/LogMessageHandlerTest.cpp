/*
 * Calls the log handler directly with made-up contexts and compares the files it writes with the
 * expected text. The fixture points LogSettings at a temporary folder and gives it a clock that
 * returns now_, so the file name and the time stamp are known beforehand, and a test changes the
 * date by assigning now_. These settings outlive a single test, so teardown resets both.
 */
#include "Common/LogMessageHandler.h"

#include <QDir>
#include <QFile>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"

namespace {

class LogMessageHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogSettings::SetFolder(QString::fromStdString(folder_.Path()));
        LogSettings::SetClock([this] { return now_; });
    }
    void TearDown() override {
        // The clock lambda holds this fixture's pointer, so it has to be removed before the
        // fixture is destroyed.
        LogSettings::SetClock(nullptr);
        LogSettings::SetFolder(QString());
    }
    // A file that can't be opened reads as an empty string, so a missing log shows up as a failed
    // comparison. Opening without the Text flag keeps the \r\n endings visible to the tests.
    QString Read(const char* date) const {
        QFile file(QString::fromStdString(folder_.File(std::string("log_") + date + ".txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    jov::testing::TempFolder folder_{"pelvane-log"};
    // Month, day, hour, minute and second are all single digits, so the zero padding is tested
    // too: 20260309 and 07:05:03.
    QDateTime now_{QDate(2026, 3, 9), QTime(7, 5, 3)};
};

}  // namespace

TEST_F(LogMessageHandlerTest, WritesTheLineFormatWithCrLf) {
    const QMessageLogContext context("main.cpp", 42, "int main(int, char**)", "default");
    LogMessageHandler(QtInfoMsg, context, QStringLiteral("App existed."));
    LogMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("no function"));
    // 17 is not a QtMsgType value; the line must still be written, with empty brackets for its
    // level.
    LogMessageHandler(static_cast<QtMsgType>(17), context, QStringLiteral("odd level"));
    EXPECT_EQ(Read("20260309"),
              QStringLiteral("20260309 07:05:03  [Info]\tint main(int, char**)(42) App existed.\r\n"
                             "20260309 07:05:03  [Warning]\t(0) no function\r\n"
                             "20260309 07:05:03  []\tint main(int, char**)(42) odd level\r\n"));
}

TEST_F(LogMessageHandlerTest, LevelTexts) {
    const QMessageLogContext context("f.cpp", 1, "f", "default");
    const std::pair<QtMsgType, const char*> cases[] = {{QtDebugMsg, "[Debug]"},
                                                       {QtWarningMsg, "[Warning]"},
                                                       {QtCriticalMsg, "[Critical]"},
                                                       {QtFatalMsg, "[Fatal]"},
                                                       {QtInfoMsg, "[Info]"}};
    for (const auto& [type, level] : cases) {
        EXPECT_TRUE(
            FormatLogLine(type, context, QStringLiteral("m"), now_).contains(QLatin1String(level)));
    }
}

TEST_F(LogMessageHandlerTest, ANewFileBeginsWhenTheDateChanges) {
    const QMessageLogContext context("f.cpp", 7, "void f()", "default");
    now_ = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    LogMessageHandler(QtDebugMsg, context, QStringLiteral("last"));
    // One second later the day, month and year have all changed. Both files are read only
    // afterwards, so the first must keep its line.
    now_ = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0));
    LogMessageHandler(QtDebugMsg, context, QStringLiteral("first"));
    EXPECT_EQ(Read("20261231"), QStringLiteral("20261231 23:59:59  [Debug]\tvoid f()(7) last\r\n"));
    EXPECT_EQ(Read("20270101"),
              QStringLiteral("20270101 00:00:00  [Debug]\tvoid f()(7) first\r\n"));
}

TEST_F(LogMessageHandlerTest, ManyThreadsWriteWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const QMessageLogContext context("f.cpp", t, "worker", "default");
            for (int i = 0; i < kLines; ++i) {
                LogMessageHandler(QtInfoMsg, context,
                                  QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }
        });
    }
    for (std::thread& thread : threads) {
        jov::testing::JoinWithin(thread, std::chrono::seconds(60), "the thread thread");
    }
    // Reading waits until all threads are joined. A lost line or a broken line end changes the
    // count from 8 * 200 = 1600; the order among threads is left open.
    const QStringList lines = Read("20260309").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    for (const QString& line : lines) {
        ASSERT_TRUE(line.startsWith(QStringLiteral("20260309 07:05:03  [Info]\tworker(")))
            << line.toStdString();
    }
}

TEST_F(LogMessageHandlerTest, LoggingFromInsideTheHandlerIsDroppedNotDeadlocked) {
    const QMessageLogContext context("f.cpp", 3, "g", "default");
    // The handler asks this clock for the time while it handles "outer", so the nested call
    // arrives from inside it. Only "outer" may reach the file.
    LogSettings::SetClock([this, &context] {
        LogMessageHandler(QtInfoMsg, context, QStringLiteral("nested"));
        return now_;
    });
    LogMessageHandler(QtInfoMsg, context, QStringLiteral("outer"));
    EXPECT_EQ(Read("20260309"), QStringLiteral("20260309 07:05:03  [Info]\tg(3) outer\r\n"));
}

TEST_F(LogMessageHandlerTest, AFolderRemovedWhileRunningIsMadeAgain) {
    const QString folder = QString::fromStdString(folder_.File("Log"));
    // The test never creates the Log subfolder, so the file can exist only if the logging code
    // makes it.
    LogSettings::SetFolder(folder);
    LogMessageHandler(QtInfoMsg, QMessageLogContext(), QStringLiteral("again"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/log_20260309.txt")));
}
