/*
 * Runs the consent question through the real dialog and checks both its return value and what
 * lands in the settings, then checks the dialog's own tabs, texts and links. The tests that ask
 * must register a click or key press through WhenShown before they call
 * AskPrivacyConsentWhenMissing, since that call returns the outcome of the dialog. The flag
 * WhenShown hands back tells whether the dialog came up at all. Settings and translation are
 * shared singletons, so a test that touches them starts with a ScratchEnvironment, and a Language
 * undoes its switch when it goes.
 */
#include "View/PrivacyConsent.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "View/GDPR.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::ClickButton;
using pelvane_test::ScratchEnvironment;
using pelvane_test::WhenShown;

QString Stored(const char* key) {
    return JovConfigWrapper::Instance().getSettingsRegistry(key, "<none>");
}

/// The language of that index with its shipped texts while it lives; then
/// English and no texts again, as the other tests expect.
class Language {
  public:
    explicit Language(int index) {
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        Translation::Instance()->SetLanguage(index);
    }
    // The translation object outlives the test, so without this the chosen language would still be
    // set in whatever test runs next.
    ~Language() {
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
};

TEST(PrivacyConsent, AllowWritesTrueUnderBothKeysAndIsNotAskedAgain) {
    ScratchEnvironment env;
    EXPECT_FALSE(HasPrivacyConsent());
    auto asked = WhenShown<GDPR>([](GDPR* dialog) {
        pelvane_test::SaveScreenshot(dialog, "GDPR");
        ClickButton(dialog, "btn_GDPR_Allow");
    });
    EXPECT_TRUE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("Privacy"), "True");
    EXPECT_EQ(Stored("autoFeedBack"), "True");

    // The second handler presses Disable on purpose: if the dialog came up again, the call would
    // return false and the stored consent would be lost, so both checks below would notice.
    asked = WhenShown<GDPR>([](GDPR* dialog) { ClickButton(dialog, "btn_GPDR_Disable"); }, 300);
    EXPECT_TRUE(AskPrivacyConsentWhenMissing());
    EXPECT_FALSE(*asked);
}

// A stored "False" does not settle the question: only consent stops the asking, and a later Allow
// overwrites the refusal.
TEST(PrivacyConsent, DisableWritesFalseAndAsksAgainNextTime) {
    ScratchEnvironment env;
    auto asked = WhenShown<GDPR>([](GDPR* dialog) { ClickButton(dialog, "btn_GPDR_Disable"); });
    EXPECT_FALSE(AskPrivacyConsentWhenMissing());
    EXPECT_EQ(Stored("Privacy"), "False");
    EXPECT_EQ(Stored("autoFeedBack"), "False");

    asked = WhenShown<GDPR>([](GDPR* dialog) { ClickButton(dialog, "btn_GDPR_Allow"); });
    EXPECT_TRUE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("autoFeedBack"), "True");
}

TEST(PrivacyConsent, ClosingWithoutAnAnswerStoresNothingAndAsksAgain) {
    ScratchEnvironment env;
    auto asked = WhenShown<GDPR>([](GDPR* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("Privacy"), "<none>");
    EXPECT_EQ(Stored("autoFeedBack"), "<none>");

    asked = WhenShown<GDPR>([](GDPR* dialog) { dialog->close(); });
    EXPECT_FALSE(AskPrivacyConsentWhenMissing());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(Stored("Privacy"), "<none>");
}

TEST(PrivacyConsent, ConsentIsTrueInAnyLetterCaseOnly) {
    ScratchEnvironment env;
    // Only the first entry names std::pair; that fixes the element type for the braced entries
    // after it.
    for (const auto& [text, consent] : {std::pair{"true", true},
                                        {"TRUE", true},
                                        {"True", true},
                                        {"tRuE", true},
                                        {"yes", false},
                                        {"1", false},
                                        {"", false}}) {
        JovConfigWrapper::Instance().setSettingsRegistry("Privacy", text);
        EXPECT_EQ(HasPrivacyConsent(), consent) << text;
    }
}

TEST(PrivacyConsentDialog, ShowsOnlyTheNoticeOfTheCurrentLanguage) {
    ScratchEnvironment env;
    // The language index is also the expected tab index: for 4, the tab at position 4 must be
    // current, carry the title "GB" and be the only one enabled.
    const struct {
        int language;
        const char* tab;
        const char* words;
    } cases[] = {{0, "EN", "Privacy Policy"},
                 {1, "DE", "Datenschutzrichtlinie"},
                 {4, "GB", "\u9690\u79c1\u653f\u7b56"},
                 {8, "ZH", "\u96b1\u79c1\u6b0a\u653f\u7b56"},
                 {6, "JA", "\u30d7\u30e9\u30a4\u30d0\u30b7\u30fc"}};
    for (const auto& c : cases) {
        // Made before the dialog, so the texts are in place while the dialog is built, and
        // destroyed after it.
        Language language(c.language);
        GDPR dialog(nullptr);
        dialog.show();
        auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->currentIndex(), c.language);
        EXPECT_EQ(tabs->tabText(c.language), c.tab);
        for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->isTabEnabled(i), i == c.language);
        // Searched from the current page, not from the dialog, so that the title label cannot be
        // picked up instead of the notice.
        const auto* body = tabs->currentWidget()->findChild<QLabel*>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->text().contains(QString::fromUtf8(c.words))) << c.tab;
        EXPECT_TRUE(body->text().contains("2018"));
        EXPECT_TRUE(body->isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>("label_GDPRTitle")->text(),
                  Translation::Instance()->GetText("L_PRIVACY_POLICY_TITLE"));
        if (c.language <= 1)
            pelvane_test::SaveScreenshot(&dialog,
                                         "GDPR-" + Translation::Instance()->GetLanguageCode());
    }
}

TEST(PrivacyConsentDialog, ALanguageChangeRenamesTheButtonsButKeepsTheNotice) {
    ScratchEnvironment env;
    Language language(0);
    GDPR dialog(nullptr);
    auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
    // The switch happens while the dialog exists. The expected texts are fetched after it, so they
    // match only if the button and the title followed.
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(dialog.findChild<QPushButton*>("btn_GDPR_Allow")->text(),
              Translation::Instance()->GetText("M_ALLOW"));
    EXPECT_EQ(dialog.findChild<QLabel*>("label_GDPRTitle")->text(),
              Translation::Instance()->GetText("L_PRIVACY_POLICY_TITLE"));
}

TEST(PrivacyConsentDialog, TheNoticeLinksOnlyToAConfiguredHostAndAddress) {
    const QString html =
        "<p>Read our <a href=\"https://PRIVACY_HOST/de-DE/company/privacy-policy\"><span "
        "style=\"color:#0090ff;\">"
        "Policy</span></a>.</p><p>Ask <a href=\"mailto:CONTACT_EMAIL\">CONTACT_EMAIL</a>.</p>";
    const QString filled = GDPR::FillNotice(html, "www.example.com", "help@example.com");
    EXPECT_TRUE(filled.contains("https://www.example.com/de-DE/company/privacy-policy"));
    EXPECT_TRUE(filled.contains("mailto:help@example.com"));

    // Without a usable host the link goes but its word stays, and without an address the whole
    // "Ask" paragraph goes. For "a b" the result is therefore just "Read our Policy." in one
    // paragraph, with the span removed too.
    for (const char* host : {"", "evil.com\"><script>", "a b"}) {
        const QString bare = GDPR::FillNotice(html, host, "");
        EXPECT_EQ(bare, "<p>Read our Policy.</p>") << host;
    }
}
}  // namespace
