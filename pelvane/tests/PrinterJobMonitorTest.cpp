// The job monitor against the printer simulator "printing" through scripted
// status replies.
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "PrinterJobTestSupport.h"
#include "QueuedSignalSpy.h"

using jov::testing::PrinterSimulator;
using pelvane_test::QueuedSignalSpy;

namespace {

class JobMonitor : public ::testing::Test {
  protected:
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
    monitor.SetIntervals(20, 60000);
    QueuedSignalSpy progress(&monitor, &PrinterJobMonitor::signalPrintingProgressUpdated);
    QueuedSignalSpy resin(&monitor, &PrinterJobMonitor::signalResinConsumpationUpdated);
    QueuedSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    PrinterJobEstimationTimeLeft::Start(&monitor);
    QElapsedTimer clock;
    clock.start();
    while (progress.size() < 4 && clock.elapsed() < 10000) progress.wait(200);
    PrinterJobEstimationTimeLeft::Stop(&monitor);
    EXPECT_FALSE(monitor.isRunning());
    ASSERT_GE(progress.size(), 4);
    for (int i = 0; i < 4; ++i) {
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
    QSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    int layers = -1, seconds = -1;
    EXPECT_TRUE(monitor.GetTotalLayerAndTime(layers, seconds));
    EXPECT_EQ(layers, 1000);
    EXPECT_EQ(seconds, 3600);
    // Both totals 0 is the library's error 21.
    simulator_.SetReply("F107", "F107 OK L0 T0");
    EXPECT_FALSE(monitor.GetTotalLayerAndTime(layers, seconds));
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
    ASSERT_TRUE(progress.wait(10000));
    simulator_.Stop();
    ASSERT_TRUE(errors.wait(15000));
    EXPECT_NE(errors[0][0].toInt(), 0);
    QElapsedTimer clock;
    clock.start();
    PrinterJobEstimationTimeLeft::Stop(&monitor);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_LT(clock.elapsed(), 15000);
}

TEST_F(JobMonitor, AnIdlePrinterIsReportedAsAnError) {
    simulator_.SetStatuses({"S0"});
    PrinterJobMonitor monitor(control_.GetConnectWrapper());
    monitor.SetIntervals(20, 60000);
    QueuedSignalSpy progress(&monitor, &PrinterJobMonitor::signalPrintingProgressUpdated);
    QueuedSignalSpy errors(&monitor, &PrinterJobMonitor::SignalErrorOccurred);
    PrinterJobEstimationTimeLeft::Start(&monitor);
    ASSERT_TRUE(errors.wait(10000));
    PrinterJobEstimationTimeLeft::Stop(&monitor);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_GT(errors[0][0].toInt(), 0);
}

TEST(PrinterJobMonitorWithoutBinding, EndsAtOnce) {
    PrinterJobMonitor monitor(nullptr);
    int layers = 5, seconds = 5;
    EXPECT_FALSE(monitor.GetTotalLayerAndTime(layers, seconds));
    EXPECT_EQ(layers, 0);
    monitor.start();
    EXPECT_TRUE(monitor.wait(5000));
}
