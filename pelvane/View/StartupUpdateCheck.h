#pragma once
// The silent software update check of the start-up.
class QSplashScreen;

/// Asks for a newer version (errors only logged); when there is one, hides
/// the splash and offers it. True when the user accepted and the installer
/// started: the program then ends with 0 without showing its window.
bool RunStartupUpdateCheck(QSplashScreen* splash);
