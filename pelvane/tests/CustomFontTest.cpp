#include "View/Fonts/CustomFont.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

TEST(CustomFont, ChoosesTheFamilyByLanguageAndKind) {
    CustomFont& fonts = CustomFont::Instance();
    fonts.SetLanguageIndex(6);
    const QFont cjkLight = fonts.GetFont(CustomFont::Light, 22);
    EXPECT_EQ(cjkLight.family(), fonts.Family(true, CustomFont::Light));
    EXPECT_EQ(cjkLight.weight(), 25);
    EXPECT_EQ(cjkLight.pixelSize(), 22);
    fonts.SetLanguageIndex(3);
    const QFont light = fonts.GetFont(CustomFont::Light, 18, 0, true);
    EXPECT_EQ(light.family(), fonts.Family(false, CustomFont::Light));
    EXPECT_TRUE(light.underline());
    EXPECT_EQ(fonts.GetFont(CustomFont::Medium, 18).weight(), 57);
    EXPECT_EQ(fonts.GetFont(CustomFont::Regular, 18).weight(), 50);
    EXPECT_EQ(fonts.GetFont(7, 18).family(), fonts.Family(false, CustomFont::Regular));
    QLabel label;
    fonts.SetFont(&label, CustomFont::Medium, 14);
    EXPECT_EQ(label.font().pixelSize(), 14);
}

TEST(CustomFont, InstalledRobotoStandsInForTheFilesBesideTheProgram) {
    const QString path = CustomFont::FontFilePath(QStringLiteral("Roboto-Medium.ttf"));
    if (!QFile::exists(path)) {
        GTEST_SKIP() << "fonts-roboto is not installed";
    }
    EXPECT_TRUE(CustomFont::AddFontFile(path).startsWith(QStringLiteral("Roboto")));
    EXPECT_EQ(CustomFont::Instance().Family(false, CustomFont::Regular).left(6),
              QStringLiteral("Roboto"));
}

TEST(CustomFont, AMissingFileGivesAnEmptyFamily) {
    EXPECT_EQ(CustomFont::AddFontFile(QStringLiteral("/no/such/font.ttf")), QString());
    EXPECT_EQ(CustomFont::FontFilePath(QStringLiteral("Unknown.ttf")).right(11),
              QStringLiteral("Unknown.ttf"));
}
