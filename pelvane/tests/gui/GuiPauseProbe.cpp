/*
 * Takes two kinds of measurement on the GUI thread: Tick notes the gap since the last timer tick,
 * and Receive matches a mouse event to the stamps that Move, on its own thread, stored when
 * sending. Both hand a pair of Stamps to Note, which keeps the longest pause by each measure. The
 * mover appends to moves_ while the GUI thread reads it, so mutex_ guards the moves, the receipt
 * counts and the figures.
 */
#include "tests/gui/GuiPauseProbe.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QMouseEvent>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

// After Qt: Xlib's macros (None, Bool, Status ...) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pelvane_gui_test {

namespace {
constexpr qint64 kMs = 1000000;
/// A delay longer than this is logged as it is noted.
constexpr qint64 kLoggedDelayMs = 250;

Display* XDisplay(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

// The kernel thread id is taken here, so the constructing thread is the one measured, even when
// the mover calls Now.
GuiPauseProbe::GuiPauseProbe(const QRect& area) : area_(area), guiThread_(::syscall(SYS_gettid)) {
    columns_ = std::max(1, area_.width());
    // An area of 200 by 100 has 20000 slots, so at 30 ms a move the points repeat after ten
    // minutes or more. The lower bound of 1 keeps the divisions in PointOf and Receive valid.
    slots_ = std::max(1, columns_ * std::max(1, area_.height()));
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

GuiPauseProbe::~GuiPauseProbe() {
    Stop();
    QCoreApplication::instance()->removeEventFilter(this);
    if (display_) XCloseDisplay(XDisplay(display_));
}

bool GuiPauseProbe::Start() {
    // A probe starts once: a later call, even after Stop, only repeats the first answer.
    if (started_) return moving_;
    started_ = true;
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display && XTestQueryExtension(display, &event, &error, &major, &minor)) {
        display_ = display;
        moving_ = true;
    } else {
        if (display) XCloseDisplay(display);
        std::fprintf(stderr, "No XTest on the display: the probe moves no pointer\n");
    }
    // Counted from here: the connection's opening is the probe's own wait.
    start_ = stop_ = lastTick_ = Now();
    timer_.start();
    QCoreApplication::instance()->installEventFilter(this);
    if (moving_) mover_ = std::thread([this] { Move(); });
    return moving_;
}

void GuiPauseProbe::Stop() {
    // Only the call that finds the timer running sets the end, so the destructor's own Stop leaves
    // the measured span alone.
    if (timer_.isActive()) stop_ = Now();
    timer_.stop();
    stopping_ = true;
    // The mover checks the flag once a round, so this can wait out its sleep. It must end before
    // the destructor closes its connection.
    if (mover_.joinable()) mover_.join();
}

GuiPauseProbe::Figures GuiPauseProbe::Result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Figures figures = figures_;
    figures.inputsSent = int(moves_.size());
    // Until Stop runs, stop_ equals start_ and both spans are zero.
    figures.wallMs = (stop_.ns - start_.ns) / kMs;
    figures.workMs = (stop_.runNs - start_.runNs) / kMs;
    return figures;
}

qint64 GuiPauseProbe::LongestDelayMs() const {
    // Read before the lock: a move stamped in between gives a negative delay, which the maximum
    // ignores.
    const qint64 now = clock_.nsecsElapsed();
    std::lock_guard<std::mutex> lock(mutex_);
    qint64 longest = figures_.input.byWall.wallMs;
    // The oldest move not received yet has waited longest of them.
    if (answered_ < int(moves_.size()))
        longest = std::max(longest, (now - moves_[std::size_t(answered_)].ns) / kMs);
    return longest;
}

qint64 GuiPauseProbe::LongestOwnDelayMs() const {
    const Stamp now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    qint64 longest = figures_.input.byOwn.ownMs;
    if (answered_ < int(moves_.size())) {
        const Stamp& oldest = moves_[std::size_t(answered_)];
        longest = std::max(longest, (now.ns - oldest.ns - (now.queueNs - oldest.queueNs)) / kMs);
    }
    return longest;
}

int GuiPauseProbe::Sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(moves_.size());
}

int GuiPauseProbe::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return receipts_;
}

bool GuiPauseProbe::eventFilter(QObject* watched, QEvent* event) {
    // A move reaches its window first, then the widget under it; the
    // window's is the moment the GUI thread took it.
    if (event->type() == QEvent::MouseMove && watched->isWindowType())
        Receive(static_cast<QMouseEvent*>(event)->globalPos());
    return false;
}

GuiPauseProbe::Stamp GuiPauseProbe::Now() const {
    Stamp stamp;
    stamp.ns = clock_.nsecsElapsed();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", guiThread_);
    // The first two numbers are the thread's running time and its time waiting for a processor, in
    // nanoseconds.
    if (FILE* file = std::fopen(path, "r")) {
        unsigned long long running = 0, waiting = 0;
        if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2) {
            stamp.runNs = qint64(running);
            stamp.queueNs = qint64(waiting);
        }
        std::fclose(file);
    }
    return stamp;
}

// A pause of 1000 ms with 50 ms run and 200 ms queued gives work 50 and own 800. The three records
// are independent, and a tie keeps the earlier pause.
void GuiPauseProbe::Note(Longest& longest, const Stamp& from, const Stamp& to) {
    const qint64 wall = to.ns - from.ns;
    const Pause pause{wall / kMs, (to.runNs - from.runNs) / kMs,
                      (wall - (to.queueNs - from.queueNs)) / kMs, to.ns / kMs};
    if (pause.workMs > longest.byWork.workMs) longest.byWork = pause;
    if (pause.ownMs > longest.byOwn.ownMs) longest.byOwn = pause;
    if (pause.wallMs > longest.byWall.wallMs) longest.byWall = pause;
}

void GuiPauseProbe::Tick() {
    const Stamp now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    Note(figures_.timer, lastTick_, now);
    lastTick_ = now;
}

QPoint GuiPauseProbe::PointOf(int move) const {
    // With 200 columns, move 450 lands in column 50 of row 2.
    const int slot = move % slots_;
    return area_.topLeft() + QPoint(slot % columns_, slot / columns_);
}

void GuiPauseProbe::Move() {
    Display* display = XDisplay(display_);
    const int screen = DefaultScreen(display);
    int move = 0;
    while (!stopping_) {
        const QPoint at = PointOf(move);
        {
            // Stamped and stored before the sending, so that the receipt finds the move in moves_
            // however soon it comes.
            const Stamp sent = Now();
            std::lock_guard<std::mutex> lock(mutex_);
            moves_.push_back(sent);
        }
        XTestFakeMotionEvent(display, screen, at.x(), at.y(), CurrentTime);
        // Xlib buffers requests; without the flush the move could stay in the buffer and count as
        // delay.
        XFlush(display);
        ++move;
        std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs));
    }
}

void GuiPauseProbe::Receive(const QPoint& point) {
    if (!area_.contains(point)) return;
    const int slot = (point.y() - area_.top()) * columns_ + (point.x() - area_.left());
    const Stamp now = Now();
    qint64 delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The slot gives the move only modulo slots_. With 20000 slots, 20010 sent and slot 5, the
        // last index 20009 is 4 past that slot, so the move is 20005. A slot not used yet gives a
        // negative move, which the check against answered_ drops.
        const int sent = int(moves_.size());
        if (sent == 0) return;
        // The latest move sent to this point.
        const int move = sent - 1 - ((sent - 1 - slot) % slots_ + slots_) % slots_;
        if (move < answered_) return;
        // Every move up to this one is received now; the oldest of them
        // waited longest.
        const Stamp& oldest = moves_[std::size_t(answered_)];
        Note(figures_.input, oldest, now);
        delayMs = (now.ns - oldest.ns) / kMs;
        answered_ = move + 1;
        figures_.inputsAnswered = answered_;
        ++receipts_;
    }
    // Logged after the lock is released, so that the mover is not held up by the output.
    if (delayMs > kLoggedDelayMs)
        qInfo().noquote() << QStringLiteral("Input delay of %1 ms").arg(delayMs);
}

}  // namespace pelvane_gui_test
