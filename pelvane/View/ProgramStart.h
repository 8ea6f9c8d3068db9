#pragma once
// The program's start once the application object exists: one running
// program per edition, the privacy consent, the splash screen, the main
// window and the silent update check, in this order. A start that cannot
// take its lock says why (a message and the log); a settings file that the
// store set aside at the start is said before the privacy consent.
#include <QRect>

#include <memory>

class QSplashScreen;
class SingleInstanceGuard;
class UserAsker;
class main_jov;

class ProgramStart {
  public:
    enum class Outcome {
        /// The start goes on in the event loop: the main window shows once
        /// the update check has answered, unless the installer started, which
        /// ends the event loop with 0.
        Shown,
        OtherInstanceRuns,  ///< another program of the edition holds the lock
        LockFailed,         ///< the lock could not be taken
    };

    /// asker puts the start's own messages (the program's message box when
    /// null, once the window services are installed).
    explicit ProgramStart(UserAsker* asker = nullptr);
    ~ProgramStart();

    /// Runs the start; only Shown leaves a window to run the event loop for.
    Outcome Run();
    /// The main window after Shown (hidden until the update check answered);
    /// null otherwise.
    main_jov* Window() const { return window_.get(); }

    /// Says, through asker, that the settings store set a file aside at the
    /// start (Common/StartupObjects.h); once a run.
    static void SaySettingsStoreNotes(UserAsker* asker);

  private:
    /// The asker of the start's messages: the given one, or the window
    /// services' message box.
    UserAsker* Asker();
    void SayLockFailed();
    void ShowWindow();

    UserAsker* asker_;
    std::unique_ptr<SingleInstanceGuard> guard_;
    std::unique_ptr<QSplashScreen> splash_;
    QRect availableGeometry_;
    std::unique_ptr<main_jov> window_;
};
