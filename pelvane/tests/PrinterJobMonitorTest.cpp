// The job monitor against the printer simulator "printing" through scripted
// status replies.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "PrinterJobTestSupport.h"
#include "QueuedSignalSpy.h"
#include "testing/TimeScale.h"

using jov::testing::PrinterSimulator;
using pelvane_test::QueuedSignalSpy;

namespace {

/// The program's log lines while it lives, from any thread.
class ThreadSafeLog {
  public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // the lines and their mutex have to be static. They are shared by all instances, which is why
    // one log lives at a time and starts by clearing what the last one left.
    ThreadSafeLog() {
        Lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
                // The monitor's thread and the test's thread can log at the same moment.
                std::lock_guard lock(Mutex());
                Lines() << line;
            });
    }
    // Puts the former handler back. Until then lines are only collected here and not passed on to
    // it.
    ~ThreadSafeLog() { qInstallMessageHandler(previous_); }
    // Counts lines that contain the text, not occurrences: a line that has it twice counts once.
    // The match is case-sensitive.
    int Count(const char* part) const {
        std::lock_guard lock(Mutex());
        return int(Lines().filter(QLatin1String(part)).size());
    }
    QString All() const {
        std::lock_guard lock(Mutex());
        return Lines().join('\n');
    }

  private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    QtMessageHandler previous_;
};

// Each test gets a simulator that is already connected and has a scripted print; the monitor
// itself is made in the test, on the binding of control_.
class JobMonitor : public ::testing::Test {
  protected:
    // Counts the F102 status requests since the simulator started, so a caller that wants the
    // polls of one monitor has to subtract an earlier count.
    std::size_t StatusRequests() const {
        std::size_t count = 0;
        for (const std::string& line : simulator_.Requests())
            if (line.rfind("F102", 0) == 0) ++count;
        return count;
    }

    void SetUp() override {
        ASSERT_TRUE(simulator_.Start());
        ASSERT_TRUE(printerjob::Connect(control_, simulator_, PRINTER_ARVO120));
        // The printer prints three layers, then holds the last report.
        simulator_.SetStatuses({"S1 L1 C10 T5", "S1 L2 C20 T10", "S1 L3 C30 T15"});
    }
    void TearDown() override { simulator_.Stop(); }

    PrinterSimulator simulator_;
    PrinterControlRefactoring control_;
};

}  // namespace

TEST_F(JobMonitor, ReportsProgressAndTheCartridgeWhilePrinting) {
    PrinterJobMonitor monitor(control_.GetConnectWrapper());
    // The status is polled every 20 ms. The cartridge period of 60 s is longer than the test
    // waits, which is why exactly one cartridge report is expected below.
    monitor.SetIntervals(20, 60000);
    QueuedSignalSpy progress(&monitor, &PrinterJobMonitor::signalPrintingProgressUpdated);
    QueuedSignalSpy resin(&monitor, &PrinterJobMonitor::signalResinConsumpationUpdated);
    QueuedSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    PrinterJobEstimationTimeLeft::Start(&monitor);
    QElapsedTimer clock;
    clock.start();
    // Each wait ends with a signal or after 200 ms, and the clock bounds the whole loop, so a
    // silent monitor fails the ASSERT below instead of hanging.
    while (progress.size() < 4 && clock.elapsed() < jov::testing::ScaledMs(10000))
        progress.wait(200);
    PrinterJobEstimationTimeLeft::Stop(&monitor);
    EXPECT_FALSE(monitor.isRunning());
    ASSERT_GE(progress.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The script has three entries and the simulator repeats the last one, so the fourth
        // report equals the third: for i = 3 the layer is min(4, 3) = 3, giving 3, 30 and 15.
        const int layer = std::min(i + 1, 3);
        EXPECT_EQ(progress[i][0].toInt(), layer);
        EXPECT_EQ(progress[i][1].toInt(), 10 * layer);
        EXPECT_EQ(progress[i][2].toInt(), 5 * layer);
    }
    // The cartridge is read on the first pass only within its period.
    ASSERT_EQ(resin.size(), 1);
    EXPECT_EQ(resin[0][0].toInt(), 500);
    EXPECT_EQ(resin[0][1].toInt(), 80);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(JobMonitor, TotalsOfTheJob) {
    PrinterJobMonitor monitor(control_.GetConnectWrapper());
    // A plain QSignalSpy is enough here: GetTotalLayerAndTime is called on the test's own thread,
    // so its signal arrives without an event loop.
    QSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    // Start values that no reply gives, so outputs left unwritten would be noticed.
    int layers = -1, seconds = -1;
    EXPECT_TRUE(monitor.GetTotalLayerAndTime(layers, seconds));
    EXPECT_EQ(layers, 1000);
    EXPECT_EQ(seconds, 3600);
    // Both totals 0 is the library's error 21.
    simulator_.SetReply("F107", "F107 OK L0 T0");
    EXPECT_FALSE(monitor.GetTotalLayerAndTime(layers, seconds));
    // A failed call still writes its outputs, as 0.
    EXPECT_EQ(layers, 0);
    EXPECT_EQ(seconds, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 21);
}

// A printer that goes away mid-job gives errors, never a hang; Stop joins.
TEST_F(JobMonitor, AVanishedPrinterGivesErrorsAndStopJoins) {
    PrinterJobMonitor monitor(control_.GetConnectWrapper());
    monitor.SetIntervals(20, 60000);
    QueuedSignalSpy progress(&monitor, &PrinterJobMonitor::signalPrintingProgressUpdated);
    QueuedSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    PrinterJobEstimationTimeLeft::Start(&monitor);
    // One report has to arrive first. It proves that the monitor was polling when the printer goes
    // away.
    ASSERT_TRUE(progress.wait(jov::testing::ScaledMs(10000)));
    simulator_.Stop();
    ASSERT_TRUE(errors.wait(jov::testing::ScaledMs(15000)));
    // Only a non-zero code is required; which one it is stays open.
    EXPECT_NE(errors[0][0].toInt(), 0);
    QElapsedTimer clock;
    clock.start();
    PrinterJobEstimationTimeLeft::Stop(&monitor);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_LT(clock.elapsed(), jov::testing::ScaledMs(15000));
}

// The end of a print is no fault: a printer that reports its finish, then
// idle (or that is idle from the start) gets no error, and the log says once
// that it is not printing.
TEST_F(JobMonitor, APrinterThatNoLongerPrintsIsNoError) {
    struct Case {
        const char* name;
        std::vector<std::string> statuses;
        // One report for each scripted S1 entry; S12 and S0 give none. The first case has two S1
        // entries, hence 2.
        int progressReports;
    };
    const Case cases[] = {
        {"finished, then idle", {"S1 L2 C20 T10", "S1 L3 C30 T15", "S12", "S12", "S0"}, 2},
        {"idle", {"S0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator_.SetStatuses(c.statuses);
        // Taken before the monitor starts, because the simulator's request list carries over from
        // one case to the next.
        const std::size_t before = StatusRequests();
        // Declared before the monitor and so destroyed after it: lines written while the monitor
        // is torn down are still caught.
        ThreadSafeLog log;
        PrinterJobMonitor monitor(control_.GetConnectWrapper());
        monitor.SetIntervals(20, 60000);
        QueuedSignalSpy progress(&monitor, &PrinterJobMonitor::signalPrintingProgressUpdated);
        QueuedSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
        PrinterJobEstimationTimeLeft::Start(&monitor);
        // Well past the end: many polls of a printer that does not print.
        QElapsedTimer clock;
        clock.start();
        // Waits for the whole script and ten polls more: 5 + 10 = 15 requests in the first case, 1
        // + 10 = 11 in the second. The extra polls all meet the held S0.
        while (StatusRequests() < before + c.statuses.size() + 10 &&
               clock.elapsed() < jov::testing::ScaledMs(10000))
            progress.wait(50);
        PrinterJobEstimationTimeLeft::Stop(&monitor);
        // Signals from the monitor's thread may still be queued after Stop. They are delivered
        // here, before they are counted.
        QCoreApplication::processEvents();
        EXPECT_GE(StatusRequests(), before + c.statuses.size() + 10);
        EXPECT_EQ(progress.size(), c.progressReports);
        EXPECT_TRUE(errors.isEmpty()) << (errors.isEmpty() ? 0 : errors[0][0].toInt());
        EXPECT_EQ(log.Count("OnErrorOccurred"), 0) << log.All().toStdString();
        // Exactly one line, although at least ten polls found the printer idle: the message must
        // not be repeated with each poll.
        EXPECT_EQ(log.Count("not printing"), 1) << log.All().toStdString();
    }
}

TEST(PrinterJobMonitorWithoutBinding, EndsAtOnce) {
    PrinterJobMonitor monitor(nullptr);
    int layers = 5, seconds = 5;
    EXPECT_FALSE(monitor.GetTotalLayerAndTime(layers, seconds));
    // The 5 is overwritten: without a connection the call fails but still clears its outputs.
    EXPECT_EQ(layers, 0);
    monitor.start();
    // The thread has to leave its loop by itself, as nothing here asks it to stop.
    EXPECT_TRUE(monitor.wait(jov::testing::ScaledMs(5000)));
}
