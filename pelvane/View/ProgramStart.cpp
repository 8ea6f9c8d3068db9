/*
 * Takes the program through its start as a chain that an early return can end: the lock, then the
 * notes and the consent, then the splash screen and the main window. Run returns before the window
 * is visible; the update check's callback later either shows it or ends the event loop. The object
 * therefore has to live as long as the event loop, since it holds the lock, the windows and the
 * state the callback uses.
 */
#include "ProgramStart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSplashScreen>

#include "Common/ErrorDetail.h"
#include "Common/JovConfigWrapper.h"
#include "Common/SettingsNotice.h"
#include "Common/SingleInstanceGuard.h"
#include "Common/StartupObjects.h"
#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "View/PrivacyConsent.h"
#include "View/SplashScreen.h"
#include "View/StartupUpdateCheck.h"
#include "View/WindowServices.h"
#include "View/main_jov.h"

ProgramStart::ProgramStart(UserAsker* asker) : asker_(asker) {}

ProgramStart::~ProgramStart() {
    // The window goes before the lock that let it start.
    window_.reset();
    guard_.reset();
}

ProgramStart::Outcome ProgramStart::Run() {
    // The guard is a member so that the lock is held past the end of Run, and so that
    // SayLockFailed can still read its path and reason.
    guard_ = std::make_unique<SingleInstanceGuard>(
        SingleInstanceGuard::KeyOf(JovConfigWrapper::Instance().GetSupportedPrinterGroup()));
    switch (guard_->Acquire()) {
        case SingleInstanceGuard::Result::OtherInstanceRuns:
            return Outcome::OtherInstanceRuns;
        case SingleInstanceGuard::Result::Failed:
            SayLockFailed();
            return Outcome::LockFailed;
        case SingleInstanceGuard::Result::Acquired:
            break;
    }

    InstallWindowServices();
    SaySettingsStoreNotes(Asker());
    AskPrivacyConsentWhenMissing();

    // availableGeometry_ is handed over by address here because ShowWindow needs it later, when
    // the check has answered.
    splash_.reset(ShowSplashScreen(&availableGeometry_));
    window_ = std::make_unique<main_jov>();
    // The window shows once the check has answered. The answer comes in the
    // event loop: an installer that started ends it.
    StartStartupUpdateCheck(splash_.get(), window_.get(), [this](bool installerStarted) {
        if (installerStarted) {
            qInfo() << "The installer runs: the program ends.";
            QCoreApplication::exit(0);
            return;
        }
        ShowWindow();
    });
    return Outcome::Shown;
}

void ProgramStart::ShowWindow() {
    if (splash_) splash_->finish(window_.get());
    window_->show();
    if (NeedsMaximise(availableGeometry_, window_->geometry()))
        window_->setWindowState(Qt::WindowMaximized);
}

void ProgramStart::SaySettingsStoreNotes(UserAsker* asker) {
    const QStringList setAside = TakeSettingsStoreNotes();
    if (setAside.isEmpty()) return;
    Translation::Instance()->LoadCurrentLanguage();
    SettingsNotice::StoreSetAside(setAside, asker);
}

// A failed lock gets here before Run has installed the window services, so they are installed here
// too; a normal start without a given asker makes that call twice.
UserAsker* ProgramStart::Asker() {
    if (asker_) return asker_;
    InstallWindowServices();
    return UserAsker::Installed();
}

void ProgramStart::SayLockFailed() {
    const QString detail =
        ErrorDetail::OfFile(QDir::toNativeSeparators(guard_->Path()), guard_->FailureReason());
    qCritical().noquote() << "The program cannot start:" << detail;
    Translation* translation = Translation::Instance();
    translation->LoadCurrentLanguage();
    UserAsker::Question question;
    question.title = translation->GetText(QStringLiteral("L_WARNING"));
    question.message =
        translation->GetText(QStringLiteral("M_START_LOCK_FAILED")) + QLatin1Char('\n') + detail;
    // YES is the one button, so its text is replaced by the confirm label.
    question.buttons = UserAsker::YES;
    question.icon = UserAsker::WARNING;
    question.yesText = translation->GetText(QStringLiteral("B_CONFIRM"));
    UserAsker::AskThrough(Asker(), question);
}
