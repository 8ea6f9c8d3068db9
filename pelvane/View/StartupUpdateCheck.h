#pragma once
// The silent software update check of the start-up.
#include <functional>

class QObject;
class QSplashScreen;

/// Asks for a newer version (errors only logged) and returns; when there is
/// one, hides the splash and offers it. done(installerStarted) comes later
/// through the event loop, unless context (on this thread) is gone first:
/// installerStarted when the user accepted and the installer started; the
/// program then ends with 0 without showing its window.
void StartStartupUpdateCheck(QSplashScreen* splash, QObject* context,
                             std::function<void(bool installerStarted)> done);
