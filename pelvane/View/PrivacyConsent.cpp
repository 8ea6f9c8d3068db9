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
    const QString choice = dialog.ShowModal() == GDPR::ALLOWED ? "True" : "False";
    try {
        const JovConfigWrapper& config = JovConfigWrapper::Instance();
        config.setSettingsRegistry(PrivacyKey(), choice);
        config.setSettingsRegistry(AutoFeedBackKey(), choice);
    } catch (const char* message) {
        qWarning() << message;
    }
    return choice == "True";
}
