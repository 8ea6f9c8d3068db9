// The probe measures input, not the event loop: a handler that pumps events
// without user input for a second keeps its 10 ms timer ticking, yet every
// pointer move waits that second; a handler that blocks holds both. And it
// tells the GUI thread's work from its waits: a handler that sleeps holds
// both for a second of wall time but almost no work, one that computes for
// a second of the thread's time holds both for that much work. Less the
// thread's waits for a processor, a pump or a block still holds the input.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <ctime>

#include "GuiPauseProbe.h"

namespace {

using pelvane_gui_test::GuiPauseProbe;

/// The calling thread's processor time.
qint64 ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

enum class Handler { None, Pump, Block, Compute };

/// Bounds in milliseconds, each [at least, below).
struct Range {
    qint64 atLeast, below;
};

struct Case {
    const char* name;
    Handler handler;
    Range input;      ///< LongestDelayMs
    Range timer;      ///< the longest timer gap by wall time
    Range timerWork;  ///< the longest timer gap by work
    Range inputWork;  ///< the longest input delay by work
    Range inputOwn;   ///< LongestOwnDelayMs
};

void ExpectIn(qint64 value, const Range& range, const char* what) {
    EXPECT_GE(value, range.atLeast) << what;
    EXPECT_LT(value, range.below) << what;
}

TEST(GuiPauseProbe, MeasuresTheInputHeldBackNotTheTimersAndTheWorkNotTheWaits) {
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area(window.mapToGlobal(QPoint(20, 20)), QSize(200, 100));

    constexpr int kHoldMs = 1000;
    // A second of the thread's time takes longer on a loaded machine: its
    // wall time has no upper bound.
    constexpr qint64 kAny = 1000000;
    const Case cases[] = {
        {"idle", Handler::None, {0, 250}, {0, 110}, {0, 110}, {0, 250}, {0, 250}},
        {"pump without input",
         Handler::Pump,
         {900, 1600},
         {0, 110},
         {0, 110},
         {0, 1600},
         {900, 1600}},
        {"blocked", Handler::Block, {900, 1600}, {900, 1600}, {0, 110}, {0, 250}, {900, 1600}},
        {"computing",
         Handler::Compute,
         {900, kAny},
         {900, kAny},
         {900, 1600},
         {900, 1600},
         {900, kAny}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GuiPauseProbe probe(area);
        ASSERT_TRUE(probe.Start()) << "no XTest on the display";
        EXPECT_TRUE(probe.MovesPointer());
        QTimer::singleShot(500, [&test] {
            QElapsedTimer held;
            held.start();
            if (test.handler == Handler::Pump) {
                while (held.elapsed() < kHoldMs) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
                    QThread::msleep(5);
                }
            } else if (test.handler == Handler::Block) {
                QThread::msleep(kHoldMs);
            } else if (test.handler == Handler::Compute) {
                const qint64 until = ThreadCpuMs() + kHoldMs;
                while (ThreadCpuMs() < until) {
                }
            }
        });
        QTest::qWait(500 + kHoldMs + 500);
        probe.Stop();
        QTest::qWait(100);
        const GuiPauseProbe::Figures f = probe.Result();
        EXPECT_GT(probe.Received(), 10) << "of " << probe.Sent() << " moves";
        EXPECT_EQ(f.inputsSent, probe.Sent());
        EXPECT_LE(f.inputsAnswered, f.inputsSent);
        EXPECT_GE(f.inputsAnswered, probe.Received());
        ExpectIn(probe.LongestDelayMs(), test.input, "input delay");
        ExpectIn(f.timer.byWall.wallMs, test.timer, "timer gap");
        ExpectIn(f.timer.byWork.workMs, test.timerWork, "timer gap by work");
        ExpectIn(f.input.byWork.workMs, test.inputWork, "input delay by work");
        ExpectIn(probe.LongestOwnDelayMs(), test.inputOwn, "input delay less the processor wait");
        qInfo().noquote() << QStringLiteral(
                                 "%1: longest input delay %2 ms (work %3), timer gap %4 ms "
                                 "(work %5)")
                                 .arg(test.name)
                                 .arg(probe.LongestDelayMs())
                                 .arg(f.input.byWork.workMs)
                                 .arg(f.timer.byWall.wallMs)
                                 .arg(f.timer.byWork.workMs);
    }
}

}  // namespace
