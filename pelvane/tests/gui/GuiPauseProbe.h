#pragma once
// Measures how long the GUI thread leaves the user waiting, two ways:
//  - a 10 ms timer on the GUI thread notes the gaps between its ticks;
//  - a thread of the probe moves the pointer through XTest on a second X
//    connection every 30 ms, to a position that names the move, and the GUI
//    thread time-stamps each move when its event reaches a window. A move
//    counts as answered when it or a later one arrived (Qt folds queued
//    moves into the last one).
// Each pause is measured three ways, from the kernel's account of the GUI
// thread (/proc/self/task/<id>/schedstat): wall time; the time the thread
// ran on a processor (its work); and wall time less the time it was ready
// but waiting for a processor. The first two differ by what the thread
// waited for: a processor, or another thread (the software renderer's, the
// X server's, a worker's). On a loaded machine the waits grow with the load
// whatever the program does; the thread's own work does not. Construct,
// stop and read on the GUI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace pelvane_gui_test {

class GuiPauseProbe : public QObject {
  public:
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
        Longest input;  ///< waits of a pointer move
        int inputsSent = 0;
        int inputsAnswered = 0;
        /// From the start to the stop: wall time and the thread's work.
        qint64 wallMs = 0;
        qint64 workMs = 0;
    };

    /// origin: the screen point around which the pointer moves (inside a
    /// window of the program); no pointer moves when the display has no XTest.
    explicit GuiPauseProbe(QPoint origin);
    ~GuiPauseProbe() override;

    /// Ends both probes; the figures stay.
    void Stop();
    /// False when the display had no XTest.
    bool MovesPointer() const { return display_ != nullptr; }
    Figures Result();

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
    QPoint PositionOf(int move) const;
    void Move();
    void Answered(const QPoint& at);

    QPoint origin_;
    long guiThread_;
    QElapsedTimer clock_;
    QTimer timer_;
    Stamp start_;
    Stamp stop_;
    Stamp lastTick_;
    void* display_ = nullptr;  // the mover's own X connection
    std::thread mover_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> sent_{0};
    std::mutex mutex_;
    std::vector<Stamp> moves_;
    int answered_ = 0;
    Figures figures_;
};

}  // namespace pelvane_gui_test
