// The input probe measures input, not the event loop: a handler that pumps
// events without user input for a second keeps a 10 ms timer ticking, yet
// every pointer motion waits that second; a handler that blocks holds both.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include "InputProbe.h"

namespace {

using pelvane_gui_test::InputProbe;

/// A GUI-thread timer that notes the longest pause between its ticks.
class TimerProbe {
  public:
    TimerProbe() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    qint64 LongestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

enum class Handler { None, Pump, Block };

struct Case {
    const char* name;
    Handler handler;
    qint64 inputAtLeastMs, inputBelowMs;
    qint64 timerAtLeastMs, timerBelowMs;
};

TEST(InputProbe, MeasuresTheInputHeldBackNotTheTimers) {
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area(window.mapToGlobal(QPoint(20, 20)), QSize(200, 100));

    constexpr int kHoldMs = 1000;
    const Case cases[] = {
        {"idle", Handler::None, 0, 250, 0, 110},
        {"pump without input", Handler::Pump, 900, 1600, 0, 110},
        {"blocked", Handler::Block, 900, 1600, 900, 1600},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        InputProbe input(area);
        ASSERT_TRUE(input.Start()) << "no XTest on the display";
        // The first motions arrive before the probes start to count.
        QTest::qWait(300);
        TimerProbe timer;
        QTimer::singleShot(200, [&test] {
            QElapsedTimer held;
            held.start();
            if (test.handler == Handler::Pump) {
                while (held.elapsed() < kHoldMs) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
                    QThread::msleep(5);
                }
            } else if (test.handler == Handler::Block) {
                QThread::msleep(kHoldMs);
            }
        });
        QTest::qWait(200 + kHoldMs + 500);
        input.Stop();
        QTest::qWait(100);
        EXPECT_GT(input.Received(), 10) << "of " << input.Sent() << " motions";
        EXPECT_GE(input.LongestDelayMs(), test.inputAtLeastMs);
        EXPECT_LT(input.LongestDelayMs(), test.inputBelowMs);
        EXPECT_GE(timer.LongestMs(), test.timerAtLeastMs);
        EXPECT_LT(timer.LongestMs(), test.timerBelowMs);
        qInfo().noquote() << QStringLiteral("%1: longest input delay %2 ms, timer gap %3 ms")
                                 .arg(test.name)
                                 .arg(input.LongestDelayMs())
                                 .arg(timer.LongestMs());
    }
}

}  // namespace
