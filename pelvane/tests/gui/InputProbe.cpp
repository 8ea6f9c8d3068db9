/*
 * Sends the pointer motions whose delays the class measures: Start opens the connection and
 * launches Run, which stamps and sends one motion a round until Stop clears running_. The stamps
 * and sent_ pass to the receiving side under mutex_.
 */
#include "InputProbe.h"

// Xlib's macros (None, Bool, Status...) stay out of the tests' headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pelvane_gui_test {

bool InputProbe::Start() {
    if (thread_.joinable()) return true;
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        if (display) XCloseDisplay(display);
        return false;
    }
    display_ = display;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void InputProbe::Stop() {
    running_ = false;
    // Run uses the connection until its loop ends, so the join has to come before the close.
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

void InputProbe::Run() {
    auto* display = static_cast<Display*>(display_);
    const int screen = DefaultScreen(display);
    int sequence = 0;
    while (running_) {
        const QPoint point = PointOf(sequence);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the motion is sent, so its receipt finds the time. A sequence slots_
            // later reuses the entry.
            sentAt_[size_t(sequence % slots_)] = NowMs();
            sent_ = sequence;
        }
        XTestFakeMotionEvent(display, screen, point.x(), point.y(), CurrentTime);
        XFlush(display);
        ++sequence;
        std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs));
    }
}

}  // namespace pelvane_gui_test
