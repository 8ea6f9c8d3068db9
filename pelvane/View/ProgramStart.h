#pragma once
// The program's start once the application object exists: one running
// program per edition, the privacy consent, the splash screen, the main
// window and the silent update check, in this order.
#include <QRect>

#include <memory>

class SingleInstanceGuard;
class main_jov;

class ProgramStart {
  public:
    enum class Outcome {
        Shown,              ///< the main window is up
        OtherInstanceRuns,  ///< another program of the edition holds the lock
        LockFailed,         ///< the lock could not be taken
        UpdateStarted,      ///< the installer runs; the window was never shown
    };

    ProgramStart();
    ~ProgramStart();

    /// Runs the start; only Shown leaves a window to run the event loop for.
    Outcome Run();
    /// The main window after Shown; null otherwise.
    main_jov* Window() const { return window_.get(); }

  private:
    std::unique_ptr<SingleInstanceGuard> guard_;
    std::unique_ptr<main_jov> window_;
};
