#pragma once
// For window tests of printer faults: a recorder of the main window's
// message boxes that confirms each as a user would, and runs of the test's
// event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "View/AskMessageBox.h"
#include "WindowTestSupport.h"
#include "testing/TimeScale.h"

namespace pelvane_test {

/// Notes every message box as it shows and confirms it as a user would,
/// after it has stood for holdMs: boxes that pile up meanwhile are counted.
class BoxRecorder {
  public:
    /// shown: what the window shows of the printer, noted as each box opens.
    BoxRecorder(int holdMs, std::function<QString()> shown)
        : holdMs_(holdMs), shown_(std::move(shown)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    const QStringList& Messages() const { return messages_; }
    /// What the window showed of the printer as each box opened.
    const QStringList& ShownMeanwhile() const { return shownMeanwhile_; }
    int Count() const { return messages_.size(); }
    int CountOf(const QString& message) const { return messages_.count(message); }

  private:
    struct Open {
        QPointer<AskMessageBox> box;
        QElapsedTimer since;
    };
    void Look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<AskMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            bool known = false;
            for (const Open& open : open_) known = known || open.box == box;
            if (known) continue;
            auto* label = box->findChild<QLabel*>("lb_Message");
            messages_ << (label ? label->text() : QString());
            shownMeanwhile_ << (shown_ ? shown_() : QString());
            Open open{box, {}};
            open.since.start();
            open_.push_back(open);
        }
        // The newest box is the modal one the user can answer.
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (!it->box || !it->box->isVisible()) continue;
            if (it->since.elapsed() >= holdMs_) pelvane_test::ClickButton(it->box, "btn_Yes");
            break;
        }
    }
    int holdMs_;
    std::function<QString()> shown_;
    QTimer timer_;
    std::vector<Open> open_;
    QStringList messages_;
    QStringList shownMeanwhile_;
};

/// Runs the event loop until done() holds or ms have passed, unscaled.
inline bool RunUntilUnscaled(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(5);
    }
    return true;
}

/// Runs the event loop until done() holds or ms (at the time scale of
/// testing/TimeScale.h) have passed.
inline bool RunUntil(const std::function<bool()>& done, int ms) {
    return RunUntilUnscaled(done, jov::testing::ScaledMs(ms));
}

/// Runs the event loop for ms.
inline void RunFor(int ms) {
    RunUntilUnscaled([] { return false; }, ms);
}

}  // namespace pelvane_test
