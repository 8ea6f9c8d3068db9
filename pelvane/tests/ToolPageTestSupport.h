#pragma once
// Support for the tool page tests: answers every message box of the main
// window while it lives, counting them.
#include <QTimer>

#include "View/AskMessageBox.h"
#include "WindowTestSupport.h"

namespace pelvane_test {

/// Confirms each message box (the main window's error messages) as it shows.
class BoxConfirmer {
  public:
    BoxConfirmer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (AskMessageBox* box = FindTopLevel<AskMessageBox>()) {
                ++count_;
                ClickButton(box, "btn_Yes");
            }
        });
        timer_.start();
    }
    int Count() const { return count_; }

  private:
    QTimer timer_;
    int count_ = 0;
};

}  // namespace pelvane_test
