#include "View/PrinterSetting/menu_GeneralSettings.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "WindowTestSupport.h"

TEST(GeneralSettings, EachLanguageRowNamesTheLanguageOfItsFile) {
    pelvane_test::ScratchEnvironment env;
    menu_GeneralSettings panel;
    auto* combo = panel.findChild<QComboBox*>("cb_Language");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 9);
    const struct {
        const char* file;
        const char* name;
    } rows[] = {
        {"en.xml", "English"},
        {"gb.xml", "\u7b80\u4f53\u4e2d\u6587"},  // Simplified Chinese, the mainland
        {"zh.xml", "\u7e41\u9ad4\u4e2d\u6587"},  // Traditional Chinese, Taiwan
        {"ja.xml", "\u65e5\u672c\u8a9e"},
        {"ko.xml", "\ud55c\uad6d\uc5b4"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(combo->itemText(Translation::LanguageIndexOf(QString::fromLatin1(row.file))),
                  QString::fromUtf8(row.name))
            << row.file;
    }

    // Choosing the Simplified Chinese row loads the mainland file.
    Translation* translation = Translation::Instance();
    const int before = translation->GetLanguageIndex();
    emit combo->activated(combo->findText(QString::fromUtf8("\u7b80\u4f53\u4e2d\u6587")));
    EXPECT_EQ(translation->GetLanguageCode(), QStringLiteral("gb"));
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("gb.xml"));
    panel.ChangeLanguage(before);
}
