/*
 * Checks the About panel from its address builders up to the shown widget. The static builders run
 * alone against a table of language indexes, while the other tests put a panel into a parent
 * window and find its parts by object name. Language and edition are held in shared instances
 * rather than in the panel, so a test sets them before it constructs one and puts them back
 * itself. Site addresses and phone numbers are likewise written to the settings before the panel
 * is built.
 */
#include "View/About.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "OnlineTestSupport.h"
#include "OpenedUrls.h"
#include "WindowTestSupport.h"
#include "jovconfig/JovConfig.h"

namespace {
using pelvane_test::ScratchEnvironment;

// Has no trailing slash, while kWeb has one: the expected help address appends a path that begins
// with a slash, and the expected contact address appends the region straight to kWeb.
const char kHelp[] = "https://help.example.com";
const char kWeb[] = "https://www.example.com/";

TEST(AboutAddresses, HelpAndContactPagesFollowTheLanguageRegion) {
    const struct {
        // Index 42 lies outside the run of 0 to 8 and stands for an unknown language, which falls
        // back to us_en for both addresses.
        int language;
        const char* help;
        // Can differ from the region of the help page: language 1 has its help under eu_de, but
        // both region parts of its contact address are us_en.
        const char* contactRegion;
    } cases[] = {{0, "/us_en/Help", "us_en"},       {1, "/eu_de/Help", "us_en"},
                 {2, "/eu_es/Help", "eu_en"},       {3, "/eu_fr/Help", "us_en"},
                 {4, "/cn_zh_cn/Help", "cn_zh_cn"}, {5, "/eu_it/Help", "us_en"},
                 {6, "/jp_ja/Support", "jp_ja"},    {7, "/kr_ko/Help", "kr_ko"},
                 {8, "/tw_zh_tw/Help", "tw_zh_tw"}, {42, "/us_en/Help", "us_en"}};
    for (const auto& c : cases) {
        EXPECT_EQ(About::HelpUrl(kHelp, c.language).toString(), QString(kHelp) + c.help)
            << c.language;
        const QString region = c.contactRegion;
        EXPECT_EQ(About::ContactUrl(kWeb, kHelp, c.language).toString(),
                  QString(kWeb) + region + "/signin?returnUrl=" + kHelp + "/" + region +
                      "/Help/ticket/home")
            << c.language;
    }
    // No address is made from a base that is not set or not a web address.
    EXPECT_TRUE(About::HelpUrl("", 1).isEmpty());
    EXPECT_TRUE(About::HelpUrl("file:///etc", 1).isEmpty());
    EXPECT_TRUE(About::ContactUrl("", kHelp, 1).isEmpty());
    EXPECT_TRUE(About::ContactUrl(kWeb, "", 1).isEmpty());
}

class AboutPanel : public testing::Test {
  protected:
    void SetUp() override {
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        Translation::Instance()->SetLanguage(0);
        // The odd width makes the centre round down: 1001 / 2 gives the 500 from which the
        // position check starts.
        window.resize(1001, 700);
        window.show();
    }
    // The Translation instance outlives the test, so a language chosen by one test would otherwise
    // carry over into the next.
    void TearDown() override {
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
    static void SetSystem(const char16_t* name, const char16_t* value) {
        using Set = int (*)(const jov_wchar*, const jov_wchar*);
        auto set = JovConfigWrapper::Instance().Resolve<Set>("setSystemSettings");
        // The assertion leaves only this helper, so a missing function is reported and not called,
        // but the calling test goes on.
        ASSERT_NE(set, nullptr);
        set(name, value);
    }
    // Declared before the window, so it is destroyed after the window and the panels that the
    // window owns.
    ScratchEnvironment env;
    QWidget window;
};

TEST_F(AboutPanel, TheZerinEditionShowsItsPagesNumbersAndToggle) {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry("HelpSiteAddress", kHelp);
    config.setSettingsRegistry("MainWebSiteAddress", kWeb);
    config.setSettingsRegistry("SupportPhoneUS", "+1 555 0100");
    config.setSettingsRegistry("SupportPhoneJP", "+81 3 5550 0100");
    auto* about = new About(&window);
    about->show();
    EXPECT_EQ(about->pos(), QPoint(500 - about->width() / 2, 350 - about->height() / 2));
    EXPECT_EQ(about->findChild<QLabel*>("lb_WareVersion")->text(),
              "Pelvane Zerin Zezo 12.01.15.1 (64bits)");
    EXPECT_EQ(about->findChild<QLabel*>("label_T")->text(), "About Pelvane Zerin Zezo");
    EXPECT_EQ(about->findChild<QPushButton*>("btn_Help")->text(), "Help Center");
    EXPECT_TRUE(about->findChild<QFrame*>("frame_Body")->isVisible());
    EXPECT_TRUE(about->findChild<QLabel*>("lb_ContactUS")->text().contains("+1 555 0100"));
    auto* numbers = about->findChild<QFrame*>("frame_Number");
    auto* toggle = about->findChild<QPushButton*>("btn_OtherNumber");
    EXPECT_FALSE(numbers->isVisible());
    pelvane_test::SaveScreenshot(about, "About-en");
    toggle->click();
    EXPECT_TRUE(numbers->isVisible());
    EXPECT_TRUE(toggle->text().endsWith("<<"));
    EXPECT_EQ(about->findChild<QLabel*>("lb_JPContact")->text(), "JP: #+81 3 5550 0100");
    // A child counts as visible only while its parents are shown, so this has to be checked with
    // the number frame open; while it is folded the check would pass for any label.
    EXPECT_FALSE(about->findChild<QLabel*>("lb_KRContact")->isVisible());  // no number set
    pelvane_test::SaveScreenshot(about, "About-numbers");
    toggle->click();
    EXPECT_FALSE(numbers->isVisible());
    EXPECT_TRUE(toggle->text().endsWith(">>"));

    pelvane_test::OpenedUrls opened;
    about->findChild<QPushButton*>("btn_Help")->click();
    about->findChild<QPushButton*>("btn_ContactUs")->click();
    ASSERT_EQ(opened.Urls().size(), 2);
    EXPECT_EQ(opened.Urls()[0], About::HelpUrl(kHelp, 0));
    EXPECT_EQ(opened.Urls()[1], About::ContactUrl(kWeb, kHelp, 0));

    // Centred again whenever shown.
    about->hide();
    // Resized while the panel is hidden, so the new position, around 700 and 450, can only come
    // from showing it again.
    window.resize(1400, 900);
    about->show();
    EXPECT_EQ(about->pos(), QPoint(700 - about->width() / 2, 450 - about->height() / 2));
    about->findChild<QPushButton*>("btn_Exit")->click();
    EXPECT_FALSE(about->isVisible());
}

TEST_F(AboutPanel, TheOvixEditionShowsOnlyIconVersionAndNotice) {
    SetSystem(u"CurrentPelvaneSupportedPrinterGroup", u"1");
    About about(&window);
    // Put back before the panel is shown: the checks below hold only if the panel took its edition
    // at construction.
    SetSystem(u"CurrentPelvaneSupportedPrinterGroup", u"0");
    about.show();
    EXPECT_EQ(about.size(), QSize(348, 250));
    EXPECT_FALSE(about.findChild<QFrame*>("frame_Body")->isVisible());
    EXPECT_FALSE(about.findChild<QFrame*>("frame_Number")->isVisible());
    EXPECT_EQ(about.findChild<QLabel*>("lb_WareVersion")->text(), "Ravik OVIX 12.01.15.1 (64bits)");
    EXPECT_EQ(about.findChild<QLabel*>("label_T")->text(), "About Ravik OVIX");
    pelvane_test::SaveScreenshot(&about, "About-ovix");
}

TEST_F(AboutPanel, ReadsItsTextsInTheLanguageOfItsConstruction) {
    Translation::Instance()->SetLanguage(1);
    About about(&window);
    about.show();
    EXPECT_EQ(about.findChild<QPushButton*>("btn_Help")->text(),
              Translation::Instance()->GetText("L_HELP_CENTER"));
    pelvane_test::SaveScreenshot(&about, "About-de");
    // The panel stays as it was built: with the language back at 0, its button still does not read
    // the English text.
    Translation::Instance()->SetLanguage(0);
    EXPECT_NE(about.findChild<QPushButton*>("btn_Help")->text(), "Help Center");
}
}  // namespace
