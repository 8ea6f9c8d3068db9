/*
 * Checks how the shared font chooser turns a language index, a kind and a pixel size into a QFont.
 * The language index decides between the CJK family and the other one, and the kind sets the
 * weight. The tests also cover loading font files and whether the CJK fonts really contain the
 * letters they are meant to draw.
 */
#include "View/Fonts/CustomFont.h"

#include <QFile>
#include <QLabel>
#include <QRawFont>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

TEST(CustomFont, ChoosesTheFamilyByLanguageAndKind) {
    CustomFont& fonts = CustomFont::Instance();
    fonts.SetLanguageIndex(6);
    const QFont cjkLight = fonts.GetFont(CustomFont::Light, 22);
    EXPECT_EQ(cjkLight.family(), fonts.Family(true, CustomFont::Light));
    // Weights are on the scale of Qt 5, where 25 is light, 50 normal and 57 medium.
    EXPECT_EQ(cjkLight.weight(), 25);
    EXPECT_EQ(cjkLight.pixelSize(), 22);
    fonts.SetLanguageIndex(3);
    const QFont light = fonts.GetFont(CustomFont::Light, 18, 0, true);
    EXPECT_EQ(light.family(), fonts.Family(false, CustomFont::Light));
    EXPECT_TRUE(light.underline());
    EXPECT_EQ(fonts.GetFont(CustomFont::Medium, 18).weight(), 57);
    EXPECT_EQ(fonts.GetFont(CustomFont::Regular, 18).weight(), 50);
    // 7 is no known kind and falls back to the regular family.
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

TEST(CustomFont, TheCjkFamiliesDrawChineseJapaneseAndKorean) {
    ASSERT_TRUE(QFile::exists(CustomFont::FontFilePath(QStringLiteral("NotoSansTC-Regular.otf"))))
        << "fonts-noto-cjk is not installed";
    CustomFont& fonts = CustomFont::Instance();
    // The chooser is shared, so the language is put back at the end for whatever runs next.
    const int language = fonts.LanguageIndex();
    // Simplified and Traditional Chinese, Japanese kana, Korean hangul.
    const char32_t letters[] = {U'\u7b80', U'\u7e41', U'\u65e5', U'\u304b', U'\ud55c'};
    for (int index : {4, 6, 7, 8}) {
        fonts.SetLanguageIndex(index);
        for (int kind : {CustomFont::Regular, CustomFont::Light, CustomFont::Medium}) {
            const QFont font = fonts.GetFont(kind, 22);
            EXPECT_EQ(font.family(), QStringLiteral("Noto Sans CJK TC")) << index << " " << kind;
            // A QFont only states a request, and Qt may substitute another font. The raw font is
            // the one actually found, so its character coverage is what counts.
            const QRawFont raw = QRawFont::fromFont(font);
            for (char32_t letter : letters) {
                EXPECT_TRUE(raw.supportsCharacter(uint(letter)))
                    << "language " << index << ", kind " << kind << ", U+" << std::hex
                    << uint(letter) << " in " << raw.familyName().toStdString();
            }
        }
    }
    QLabel sample(
        QString::fromUtf8("\u7b80\u4f53\u4e2d\u6587 \u7e41\u9ad4\u4e2d\u6587 "
                          "\u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4"));
    fonts.SetFont(&sample, CustomFont::Regular, 22);
    // The label takes its size from the text in the new font, so this has to come after SetFont
    // and before the picture is taken.
    sample.adjustSize();
    EXPECT_TRUE(pelvane_test::SaveScreenshot(&sample, QStringLiteral("cjk-font-sample")));
    fonts.SetLanguageIndex(language);
}
