#pragma once
// Support for the tool page tests: answers every message box of the main
// window while it lives, counting them, and waits for the print page's read.
#include <QSignalSpy>
#include <QTimer>

#include "View/AskMessageBox.h"
#include "View/ToolBar/ToolPrint.h"
#include "WindowTestSupport.h"
#include "testing/TimeScale.h"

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

/// Hands path to the print page and waits for the end of its read, at most
/// 15 s; whether it read the job information.
inline bool ReadPrintFile(ToolPrint* page, const QString& path) {
    QSignalSpy read(page, &ToolPrint::signalPrintFileRead);
    page->LoadPrintFile(path);
    return read.wait(jov::testing::ScaledMs(15000)) && read.last().value(0).toBool();
}

}  // namespace pelvane_test
