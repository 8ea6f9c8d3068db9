#pragma once
// What a user feels of the GUI thread: a thread of its own moves the pointer
// through the X server (XTest, on a second connection) every 30 ms, each
// motion to a point that numbers it, and an event filter on the application
// notes when the GUI thread receives each. The input delay of a motion is
// the time from its sending to the first receipt of it or of a later one
// (the platform merges motions queued meanwhile); the longest is the figure.
// A pump that excludes user input keeps timers running but holds every one
// of these back.
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace pelvane_gui_test {

class InputProbe : public QObject {
  public:
    static constexpr int kIntervalMs = 30;

    /// area: screen pixels the pointer moves within (over the window under
    /// test, so that its events reach this application).
    explicit InputProbe(const QRect& area) : area_(area) {
        columns_ = std::max(1, area_.width());
        slots_ = std::max(1, columns_ * std::max(1, area_.height()));
        sentAt_.assign(size_t(slots_), -1);
        qApp->installEventFilter(this);
    }
    ~InputProbe() override {
        Stop();
        qApp->removeEventFilter(this);
    }
    InputProbe(const InputProbe&) = delete;
    InputProbe& operator=(const InputProbe&) = delete;

    /// Opens the second connection and starts moving; false without one.
    bool Start();
    void Stop();

    /// The longest input delay so far, with the delay of motions sent but
    /// not received yet counted up to now.
    qint64 LongestDelayMs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        qint64 longest = longest_;
        for (int sequence = received_ + 1; sequence <= sent_; ++sequence) {
            const qint64 at = sentAt_[size_t(sequence % slots_)];
            if (at >= 0) longest = std::max(longest, NowMs() - at);
        }
        return longest;
    }
    int Sent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_ + 1;
    }
    int Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return receipts_;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            Receive(static_cast<QMouseEvent*>(event)->globalPos());
        return QObject::eventFilter(watched, event);
    }

  private:
    static qint64 NowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    QPoint PointOf(int sequence) const {
        const int slot = sequence % slots_;
        return area_.topLeft() + QPoint(slot % columns_, slot / columns_);
    }
    void Run();
    /// The motion at point, and every one sent before it, has arrived.
    void Receive(const QPoint& point) {
        if (!area_.contains(point)) return;
        const int slot = (point.y() - area_.top()) * columns_ + (point.x() - area_.left());
        std::lock_guard<std::mutex> lock(mutex_);
        // The newest sequence with this slot that has been sent.
        int sequence = sent_ - ((sent_ % slots_) - slot + slots_) % slots_;
        if (sequence <= received_) return;
        const qint64 now = NowMs();
        for (int earlier = received_ + 1; earlier <= sequence; ++earlier) {
            const qint64 at = sentAt_[size_t(earlier % slots_)];
            if (at < 0) continue;
            const qint64 delay = now - at;
            if (delay > longest_) longest_ = delay;
            if (delay > 250) qInfo().noquote() << QStringLiteral("Input delay of %1 ms").arg(delay);
            break;  // the earliest one waited longest
        }
        received_ = sequence;
        ++receipts_;
    }

    QRect area_;
    int columns_ = 1;
    int slots_ = 1;
    void* display_ = nullptr;  // the second connection (a Display)
    std::thread thread_;
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    std::vector<qint64> sentAt_;
    int sent_ = -1;
    int received_ = -1;
    int receipts_ = 0;
    qint64 longest_ = 0;
};

}  // namespace pelvane_gui_test
