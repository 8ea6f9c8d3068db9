#include "ProgramStart.h"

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

void ProgramStart::SaySettingsStoreNotes(UserAsker* asker) {
    const QStringList setAside = TakeSettingsStoreNotes();
    if (setAside.isEmpty()) return;
    Translation::Instance()->LoadCurrentLanguage();
    SettingsNotice::StoreSetAside(setAside, asker);
}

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
    question.buttons = UserAsker::YES;
    question.icon = UserAsker::WARNING;
    question.yesText = translation->GetText(QStringLiteral("B_CONFIRM"));
    UserAsker::AskThrough(Asker(), question);
}
