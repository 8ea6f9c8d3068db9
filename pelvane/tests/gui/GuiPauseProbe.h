#pragma once
// Measures how long the GUI thread leaves the user waiting, two ways:
//  - a 10 ms timer on the GUI thread notes the gaps between its ticks;
//  - a thread of the probe moves the pointer through XTest on a second X
//    connection every 30 ms, each move to a point of the area that numbers
//    it, and the GUI thread time-stamps each move when its event reaches a
//    window. A move counts as received with the first receipt of it or of a
//    later one (the platform merges moves queued meanwhile); its delay runs
//    from its sending to that receipt.
// A pump that excludes user input keeps the timer ticking but holds every
// move back. Each pause is measured three ways, from the kernel's account
// of the GUI thread (/proc/self/task/<id>/schedstat): wall time; the time
// the thread ran on a processor (its work); and wall time less the time it
// was ready but waiting for a processor. The first two differ by what the
// thread waited for: a processor, or another thread (the software
// renderer's, the X server's, a worker's). On a loaded machine the waits
// grow with the load whatever the program does; the thread's own work does
// not. Make, start, stop and read it on the GUI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace pelvane_gui_test {

class GuiPauseProbe : public QObject {
  public:
    static constexpr int kIntervalMs = 30;

    struct Pause {
        qint64 wallMs = 0;
        qint64 workMs = 0;  ///< on a processor
        qint64 ownMs = 0;   ///< wall time less the wait for a processor
        /// Milliseconds since the probe started at which the pause ended.
        qint64 atMs = 0;
    };
    /// Each the pause that is longest by that measure.
    struct Longest {
        Pause byWork;
        Pause byOwn;
        Pause byWall;
    };
    struct Figures {
        Longest timer;  ///< gaps between two ticks
        Longest input;  ///< delays of received moves
        int inputsSent = 0;
        /// Moves received, each with its own event or a later one's.
        int inputsAnswered = 0;
        /// From the start to the stop: wall time and the thread's work.
        qint64 wallMs = 0;
        qint64 workMs = 0;
    };

    /// area: the screen pixels the pointer moves within (over a window of
    /// the program, so that its events reach this application).
    explicit GuiPauseProbe(const QRect& area);
    ~GuiPauseProbe() override;
    GuiPauseProbe(const GuiPauseProbe&) = delete;
    GuiPauseProbe& operator=(const GuiPauseProbe&) = delete;

    /// Starts the timer, opens the second connection and starts moving;
    /// false without one (the display has no XTest), the timer runs anyway.
    bool Start();
    /// Ends the timer and the moves; moves sent are still received until
    /// the probe is destroyed. The figures stay.
    void Stop();
    /// Whether Start found XTest.
    bool MovesPointer() const { return moving_; }
    Figures Result() const;

    /// The longest input delay so far, by wall time, with the delay of
    /// moves sent but not received yet counted up to now.
    qint64 LongestDelayMs() const;
    /// The same less the time the GUI thread was ready but waited for a
    /// processor: what the program held the input back for, whatever the
    /// load. A wait on a socket, a lock or a worker still counts.
    qint64 LongestOwnDelayMs() const;
    /// Moves sent.
    int Sent() const;
    /// Receipts that answered at least one move.
    int Received() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// A moment: wall time, and the GUI thread's running and waiting times.
    struct Stamp {
        qint64 ns = 0;
        qint64 runNs = 0;
        qint64 queueNs = 0;
    };

    Stamp Now() const;
    static void Note(Longest& longest, const Stamp& from, const Stamp& to);
    void Tick();
    QPoint PointOf(int move) const;
    void Move();
    /// The move at point, and every one sent before it, has arrived.
    void Receive(const QPoint& point);

    QRect area_;
    int columns_ = 1;
    int slots_ = 1;
    long guiThread_;
    QElapsedTimer clock_;
    QTimer timer_;
    Stamp start_;
    Stamp stop_;
    Stamp lastTick_;
    bool started_ = false;
    bool moving_ = false;
    void* display_ = nullptr;  // the mover's own X connection (a Display)
    std::thread mover_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Stamp> moves_;  // when each move was sent
    int answered_ = 0;
    int receipts_ = 0;
    Figures figures_;
};

}  // namespace pelvane_gui_test
