#pragma once
// What the window layer gives the code below it: questions through the
// program's message box, the program's fonts, and its progress window.
// InstallWindowServices installs all three; the program's start and the
// main window call it, and it may be called again.
#include <memory>

#include "Common/ProgressDisplay.h"
#include "Common/UserAsker.h"
#include "Common/WidgetFonts.h"

class um_progressbar;

/// Asks through AskMessageBox, parented to no window.
class MessageBoxAsker : public UserAsker {
  public:
    int Ask(const Question& question) override;
};

/// The fonts of CustomFont.
class CustomWidgetFonts : public WidgetFonts {
  public:
    QFont Font(int kind, int pixelSize) const override;
};

/// A top-level um_progressbar.
class WindowProgress : public ProgressDisplay {
  public:
    WindowProgress();
    ~WindowProgress() override;
    void Start(ProgressUser user, const QString& title, const QString& message, bool cancellable,
               std::function<void()> cancel) override;
    void SetValue(int percent) override;
    void Close() override;
    um_progressbar* Window() const { return window_.get(); }

  private:
    std::unique_ptr<um_progressbar> window_;
    std::function<void()> cancel_;
};

void InstallWindowServices();
