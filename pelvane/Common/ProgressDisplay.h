#pragma once
// A progress window for one long piece of work done below the windows. The
// window layer installs how its windows are made at start; while it has not,
// Create gives none and the work runs without one.
#include <QString>

#include <functional>
#include <memory>

#include "Common/ProgressUser.h"

class ProgressDisplay {
  public:
    using Factory = std::function<std::unique_ptr<ProgressDisplay>()>;

    virtual ~ProgressDisplay() = default;
    /// Shows the window of user's work at 0 of 0 to 100, with texts already
    /// translated and a Cancel button when cancellable; cancel is called when
    /// the user presses it.
    virtual void Start(ProgressUser user, const QString& title, const QString& message,
                       bool cancellable, std::function<void()> cancel) = 0;
    virtual void SetValue(int percent) = 0;
    virtual void Close() = 0;

    /// A new window of the installed kind; null while none is installed.
    static std::unique_ptr<ProgressDisplay> Create();
    /// Installs how windows are made (an empty factory for none).
    static void Install(Factory factory);
};
