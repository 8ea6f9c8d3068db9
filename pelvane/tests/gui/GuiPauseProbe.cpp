#include "tests/gui/GuiPauseProbe.h"

#include <QCoreApplication>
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
constexpr int kRow = 64;   // moves along a row of 64 pixels ...
constexpr int kRows = 16;  // ... in 16 rows, then over again
constexpr int kSlots = kRow * kRows;
constexpr int kPeriodMs = 30;

Display* XDisplay(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

GuiPauseProbe::GuiPauseProbe(QPoint origin) : origin_(origin), guiThread_(::syscall(SYS_gettid)) {
    clock_.start();
    start_ = stop_ = lastTick_ = Now();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
    QCoreApplication::instance()->installEventFilter(this);
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display && XTestQueryExtension(display, &event, &error, &major, &minor)) {
        display_ = display;
        mover_ = std::thread([this] { Move(); });
    } else {
        if (display) XCloseDisplay(display);
        std::fprintf(stderr, "No XTest on the display: the probe moves no pointer\n");
    }
}

GuiPauseProbe::~GuiPauseProbe() {
    Stop();
    if (display_) XCloseDisplay(XDisplay(display_));
}

void GuiPauseProbe::Stop() {
    if (timer_.isActive()) stop_ = Now();
    timer_.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    stopping_ = true;
    if (mover_.joinable()) mover_.join();
}

GuiPauseProbe::Figures GuiPauseProbe::Result() {
    std::lock_guard<std::mutex> lock(mutex_);
    Figures figures = figures_;
    figures.inputsSent = sent_.load();
    figures.wallMs = (stop_.ns - start_.ns) / 1000000;
    figures.workMs = (stop_.runNs - start_.runNs) / 1000000;
    return figures;
}

bool GuiPauseProbe::eventFilter(QObject* watched, QEvent* event) {
    // A move reaches its window first, then the widget under it; the
    // window's is the moment the GUI thread took it.
    if (event->type() == QEvent::MouseMove && watched->isWindowType())
        Answered(static_cast<QMouseEvent*>(event)->globalPos());
    return false;
}

GuiPauseProbe::Stamp GuiPauseProbe::Now() const {
    Stamp stamp;
    stamp.ns = clock_.nsecsElapsed();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", guiThread_);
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

void GuiPauseProbe::Note(Longest& longest, const Stamp& from, const Stamp& to) {
    constexpr qint64 kMs = 1000000;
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

QPoint GuiPauseProbe::PositionOf(int move) const {
    const int slot = move % kSlots;
    return origin_ + QPoint(slot % kRow, slot / kRow);
}

void GuiPauseProbe::Move() {
    Display* display = XDisplay(display_);
    int move = 0;
    while (!stopping_) {
        const QPoint at = PositionOf(move);
        {
            const Stamp sent = Now();
            std::lock_guard<std::mutex> lock(mutex_);
            moves_.push_back(sent);
        }
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
        XFlush(display);
        sent_ = ++move;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
    }
}

void GuiPauseProbe::Answered(const QPoint& at) {
    const QPoint offset = at - origin_;
    if (offset.x() < 0 || offset.x() >= kRow || offset.y() < 0 || offset.y() >= kRows) return;
    const int slot = offset.y() * kRow + offset.x();
    const Stamp now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    const int sent = int(moves_.size());
    if (sent == 0) return;
    // The latest move sent to this slot.
    const int move = sent - 1 - ((sent - 1 - slot) % kSlots + kSlots) % kSlots;
    if (move < answered_) return;
    // Every move up to this one is answered now; the oldest of them waited longest.
    Note(figures_.input, moves_[std::size_t(answered_)], now);
    figures_.inputsAnswered = move + 1;
    answered_ = move + 1;
}

}  // namespace pelvane_gui_test
