#include "View/PrivacyConsent.h"

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "View/GDPR.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::ClickButton;
using pelvane_test::ScratchEnvironment;
using pelvane_test::WhenShown;

QString Stored(const char* key) {
    return JovConfigWrapper::Instance().getSettingsRegistry(key, "<none>");
}

TEST(PrivacyConsent, AllowWritesTrueUnderBothKeysAndIsNotAskedAgain) {
    ScratchEnvironment env;
    EXPECT_FALSE(HasPrivacyConsent());
    auto asked = WhenShown<GDPR>([](GDPR* dialog) {
        pelvane_test::SaveScreenshot(dialog, "GDPR");
        ClickButton(dialog, "btn_Allow");
    });
    EXPECT_TRUE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("Privacy"), "True");
    EXPECT_EQ(Stored("autoFeedBack"), "True");

    asked = WhenShown<GDPR>([](GDPR* dialog) { ClickButton(dialog, "btn_Disable"); }, 300);
    EXPECT_TRUE(AskPrivacyConsentWhenMissing());
    EXPECT_FALSE(*asked);
}

TEST(PrivacyConsent, DisableOrClosingWritesFalseAndAsksAgainNextTime) {
    ScratchEnvironment env;
    auto asked = WhenShown<GDPR>([](GDPR* dialog) { ClickButton(dialog, "btn_Disable"); });
    EXPECT_FALSE(AskPrivacyConsentWhenMissing());
    EXPECT_EQ(Stored("Privacy"), "False");
    EXPECT_EQ(Stored("autoFeedBack"), "False");

    asked = WhenShown<GDPR>([](GDPR* dialog) { dialog->close(); });
    EXPECT_FALSE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("Privacy"), "False");
}

TEST(PrivacyConsent, ConsentIsTrueInAnyLetterCaseOnly) {
    ScratchEnvironment env;
    for (const auto& [text, consent] :
         {std::pair{"true", true}, {"TRUE", true}, {"tRuE", true}, {"yes", false}, {"", false}}) {
        JovConfigWrapper::Instance().setSettingsRegistry("Privacy", text);
        EXPECT_EQ(HasPrivacyConsent(), consent) << text;
    }
}
}  // namespace
