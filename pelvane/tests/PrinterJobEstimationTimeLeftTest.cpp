// The remaining-time estimate: its rule, the never-rising report and its
// thread.
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

#include "QueuedSignalSpy.h"
#include "testing/TimeScale.h"

// The rule is total - perLayer * layer, with -1 for anything below zero: 1000 - 10 * 30 = 700,
// while 1000 - 10 * 101 = -10 gives -1. Exactly 0 stays 0, and a negative layer is not clamped:
// 100 + 50 = 150.
TEST(PrinterJobEstimationTimeLeft, RemainingSecondsRule) {
    struct Case {
        int total, perLayer, layer, left;
    };
    // The row with 2000000000 twice has a product of 6000000000, beyond a 32-bit int; a wrapped
    // product could pass for a valid time instead of giving -1.
    for (const Case& c : std::vector<Case>{{1000, 10, 0, 1000},
                                           {1000, 10, 30, 700},
                                           {1000, 10, 100, 0},
                                           {1000, 10, 101, -1},
                                           {1000, 0, 50, 1000},
                                           {0, 0, 0, 0},
                                           {2000000000, 2000000000, 3, -1},
                                           {100, 10, -5, 150}}) {
        EXPECT_EQ(PrinterJobEstimationTimeLeft::LeftSeconds(c.total, c.perLayer, c.layer), c.left)
            << c.total << " " << c.perLayer << " " << c.layer;
    }
}

// The shown time only goes down, and a new job starts from its own total.
TEST(PrinterJobEstimationTimeLeft, NeverRises) {
    PrinterJobEstimationTimeLeft estimate;
    QSignalSpy spy(&estimate, &PrinterJobEstimationTimeLeft::signalEstimationTimeLeftChanged);
    // 1000 s over 100 layers is 10 s a layer, from which the values noted beside the steps follow.
    estimate.SetTotalLayerAndTime(100, 1000);
    struct Step {
        int layer;
        bool emitted;
    };
    for (const Step& s : std::vector<Step>{{0, false},      // the total itself
                                           {10, true},      // 900
                                           {5, false},      // 950 would rise
                                           {10, false},     // 900 again
                                           {20, true},      // 800
                                           {101, false},    // below 0
                                           {100, true}}) {  // 0
        // The thread is not started here, so each step is computed once, by the Recompute call,
        // which returns whether it reported a new time.
        estimate.SetCurrentLayer(s.layer);
        EXPECT_EQ(estimate.Recompute(), s.emitted) << s.layer;
    }
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0][0].toInt(), 900);
    EXPECT_EQ(spy[1][0].toInt(), 800);
    EXPECT_EQ(spy[2][0].toInt(), 0);

    // The last report was 0, so 4500 can appear only because a new total clears the earlier value.
    estimate.SetTotalLayerAndTime(10, 5000);  // 500 s a layer
    estimate.SetCurrentLayer(1);
    EXPECT_TRUE(estimate.Recompute());
    EXPECT_EQ(spy.last()[0].toInt(), 4500);
    estimate.SetTotalLayerAndTime(0, 5000);  // no layers: nothing to count down
    estimate.SetCurrentLayer(3);
    EXPECT_FALSE(estimate.Recompute());
}

TEST(PrinterJobEstimationTimeLeft, ThreadCountsDownAndStops) {
    PrinterJobEstimationTimeLeft estimate;
    estimate.SetIntervalMs(10);
    pelvane_test::QueuedSignalSpy spy(
        &estimate, &PrinterJobEstimationTimeLeft::signalEstimationTimeLeftChanged);
    // 400 s over 4 layers is 100 s a layer, so layer 1 leaves 300 and layer 3 leaves 100.
    estimate.SetTotalLayerAndTime(4, 400);
    PrinterJobEstimationTimeLeft::Start(&estimate);
    PrinterJobEstimationTimeLeft::Start(&estimate);  // already runs
    EXPECT_TRUE(estimate.isRunning());
    // At layer 0 the time equals the total, which is not reported, so the first signal is the one
    // for this layer.
    estimate.SetCurrentLayer(1);
    ASSERT_TRUE(spy.wait(jov::testing::ScaledMs(5000)));
    EXPECT_EQ(spy.last()[0].toInt(), 300);
    estimate.SetCurrentLayer(3);
    ASSERT_TRUE(spy.wait(jov::testing::ScaledMs(5000)));
    EXPECT_EQ(spy.last()[0].toInt(), 100);
    PrinterJobEstimationTimeLeft::Stop(&estimate);
    // Checked directly after Stop, so Stop must not return before the thread has ended.
    EXPECT_FALSE(estimate.isRunning());
    PrinterJobEstimationTimeLeft::Stop(&estimate);  // not running: nothing
}
