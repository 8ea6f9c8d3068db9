/*
 * Reads the stored privacy consent and, when it is missing, asks for it in a modal dialog. The
 * answer is turned into text once and written under two settings keys. Exceptions thrown as C
 * strings by the settings calls are logged here and go no further.
 */
#include "View/PrivacyConsent.h"

#include <QDebug>

#include "Common/JovConfigWrapper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Setting/SettingKeys.h"
#include "View/GDPR.h"

bool HasPrivacyConsent() {
    try {
        return StringToBool(
            JovConfigWrapper::Instance().getSettingsRegistry(PrivacyKey(), "False"));
    } catch (const char* message) {
        qWarning() << message;
        return false;
    }
}

bool AskPrivacyConsentWhenMissing() {
    if (HasPrivacyConsent()) return true;
    Translation* translation = Translation::Instance();
    translation->SetLanguage(translation->GetLanguageIndex());
    GDPR dialog(nullptr);
    const int answer = dialog.ShowModal();
    // A dialog closed without an answer stores nothing: it asks again next time.
    if (answer == GDPR::NO_ANSWER) return false;
    const QString choice = answer == GDPR::ALLOWED ? "True" : "False";
    try {
        const JovConfigWrapper& config = JovConfigWrapper::Instance();
        // Both writes share one try block: when the first throws, the second is skipped.
        config.setSettingsRegistry(PrivacyKey(), choice);
        config.setSettingsRegistry(AutoFeedBackKey(), choice);
    } catch (const char* message) {
        qWarning() << message;
    }
    return choice == "True";
}
