#include "ProgramStart.h"

#include <QSplashScreen>

#include "Common/JovConfigWrapper.h"
#include "Common/SingleInstanceGuard.h"
#include "View/PrivacyConsent.h"
#include "View/SplashScreen.h"
#include "View/StartupUpdateCheck.h"
#include "View/WindowServices.h"
#include "View/main_jov.h"

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() {
    // The window goes before the lock that let it start.
    window_.reset();
    guard_.reset();
}

ProgramStart::Outcome ProgramStart::Run() {
    guard_ = std::make_unique<SingleInstanceGuard>(
        SingleInstanceGuard::KeyOf(JovConfigWrapper::Instance().GetSupportedPrinterGroup()));
    switch (guard_->Acquire()) {
        case SingleInstanceGuard::Result::OtherInstanceRuns:
            return Outcome::OtherInstanceRuns;
        case SingleInstanceGuard::Result::Failed:
            return Outcome::LockFailed;
        case SingleInstanceGuard::Result::Acquired:
            break;
    }

    InstallWindowServices();
    AskPrivacyConsentWhenMissing();

    QRect availableGeometry;
    std::unique_ptr<QSplashScreen> splash(ShowSplashScreen(&availableGeometry));
    window_ = std::make_unique<main_jov>();
    if (RunStartupUpdateCheck(splash.get())) {
        window_.reset();
        return Outcome::UpdateStarted;
    }
    splash->finish(window_.get());
    window_->show();
    if (NeedsMaximise(availableGeometry, window_->geometry()))
        window_->setWindowState(Qt::WindowMaximized);
    return Outcome::Shown;
}
