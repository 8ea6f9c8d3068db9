/*
 * Checks how resins are listed, named and translated for each printer type. The type set on the
 * binding decides which text key a resin gets, and Translation turns that key into text in the
 * current language. Tests of plain rules use a local binding without exports; the others share the
 * real library's instance and the Translation singleton, whose state outlasts a test. They
 * therefore set the printer type first, and those that switch the language restore it.
 */
#include "Common/JovResinSettingsWrapper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

#include "BindingTestSupport.h"
#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "testing/BoundedWait.h"

namespace {

// Searches the 25 resin indices for a key, so that the tests need not fix an index by number; -1
// means the key is not among them.
int ResinIndexOf(const char* key) {
    for (int i = 0; i < 25; ++i) {
        if (ResinKeyOf(i) == QLatin1String(key)) return i;
    }
    return -1;
}

}  // namespace

TEST(JovResinSettingsWrapper, NameKeysFollowThePrinterLine) {
    JovResinSettingsWrapper binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    const int clear = ResinIndexOf("L_CLEAR");
    const int professional = ResinIndexOf("L_PROFESSIONAL");
    // With no type set, resins keep their plain keys, without a printer's ending.
    EXPECT_EQ(binding.PrinterType(), PRINTER_NONE);
    EXPECT_EQ(binding.ResinNameKeys({clear, professional}),
              (QStringList{QStringLiteral("L_CLEAR"), QStringLiteral("L_PROFESSIONAL")}));
    // Index 25 is the end mark and has a text of its own; anything beyond it or below 0 gives
    // "Unknow".
    EXPECT_EQ(binding.GetResinNames({25, 26, -1}),
              (QStringList{Translation::Instance()->GetText("L_LAST"), QStringLiteral("Unknow"),
                           QStringLiteral("Unknow")}));

    struct Case {
        const char* printerName;
        QStringList keys;
    };
    // The names are asked for as professional, then clear. The Arvo150 shares the professional key
    // of the Zerin 1.0A but has its own clear key, so the two resins cannot be handled by one
    // common ending.
    const Case cases[] = {
        {"Zerin 1.0A", {QStringLiteral("L_PROFESSIONAL_Z10A"), QStringLiteral("L_CLEAR")}},
        {"Arvo150 vR", {QStringLiteral("L_PROFESSIONAL_Z10A"), QStringLiteral("L_CLEAR_ARVO150")}},
        {"Arvo120 vR",
         {QStringLiteral("L_PROFESSIONAL_ARVO120"), QStringLiteral("L_CLEAR_ARVO120")}}};
    for (const Case& c : cases) {
        binding.Set_printertype(QString::fromUtf8(c.printerName));
        EXPECT_EQ(binding.ResinNameKeys({professional, clear}), c.keys) << c.printerName;
    }
    binding.Set_printertype(6);
    EXPECT_EQ(binding.PrinterType(), 6);
    // For type 6 the key depends on the place in the list as well as on the resin: the first clear
    // resin is the Brisa one, and later ones are Arvo.
    EXPECT_EQ(binding.ResinNameKeys({clear, clear, clear}),
              (QStringList{QStringLiteral("L_CLEAR_BRISA"), QStringLiteral("L_CLEAR_ARVO"),
                           QStringLiteral("L_CLEAR_ARVO")}));
    // Type 8 has the opposite order, Arvo first and Brisa second.
    binding.Set_printertype(8);
    EXPECT_EQ(binding.ResinNameKeys({clear, clear}),
              (QStringList{QStringLiteral("L_CLEAR_ARVO"), QStringLiteral("L_CLEAR_BRISA")}));
    // 12 is not kept as a type; the binding ends up with what the config library answers for an
    // empty name.
    binding.Set_printertype(12);
    EXPECT_EQ(binding.PrinterType(), JovConfigWrapper::Instance().toPrinterType(QString()));
}

TEST(JovResinSettingsWrapper, MissingExportsLeaveTheListsAsTheyWere) {
    JovResinSettingsWrapper binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    // The lists start with an entry, so a call that clears them without an export to fill them
    // would be noticed.
    QList<int> resins{7};
    EXPECT_EQ(binding.GetResinMaterialTypes(resins), 0);
    EXPECT_EQ(resins, QList<int>{7});
    QList<double> heights{0.1};
    binding.GetLayerHeightsAll(0, 0, heights);
    EXPECT_EQ(heights, QList<double>{0.1});
    // GetThreshold differs from the list calls above: it empties its four outputs even when it
    // fails.
    QList<int> a{1}, b{2}, c{3}, d{4};
    EXPECT_FALSE(
        binding.GetThreshold(QStringLiteral("A1"), QStringLiteral("L_CLEAR"), 0.1, 0, a, b, c, d));
    EXPECT_TRUE(a.isEmpty() && b.isEmpty() && c.isEmpty() && d.isEmpty());
    int count = 9;
    EXPECT_EQ(binding.GetPowerTable_By_Idx(QStringLiteral("A1"), 0, 0.1, 0, 0, &count), nullptr);
    EXPECT_EQ(binding.GetResinMaterialTypeAt(0), -1);
    EXPECT_EQ(binding.GetResinName(0), QString());
    // There is no result to check; the call only has to return without its export.
    binding.SetProfessional(true);
}

TEST(JovResinSettingsWrapper, TheRealLibraryListsWithoutDuplicates) {
    JovResinSettingsWrapper& binding = JovResinSettingsWrapper::Instance();
    binding.Set_printertype(QStringLiteral("Arvo120 vR"));
    EXPECT_EQ(binding.PrinterType(), 5);
    QList<int> resins;
    const int count = binding.GetResinMaterialTypes(resins);
    ASSERT_GT(count, 0);
    EXPECT_EQ(resins.size(), count);
    // Positions run from 0 to count - 1, so count itself is the first one out of range.
    EXPECT_EQ(binding.GetResinMaterialTypeAt(count), -1);
    QList<int> codes;
    // The second call gets the list the first one filled and must not add the same codes again.
    binding.GetResinTypes(resins.first(), codes);
    binding.GetResinTypes(resins.first(), codes);
    ASSERT_FALSE(codes.isEmpty());
    // std::unique finds only neighbouring duplicates, so a copy is sorted, and codes keeps the
    // library's order for the calls below.
    QList<int> unique = codes;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    QList<double> heights;
    binding.GetLayerHeightsAll(resins.first(), codes.first(), heights);
    const int before = heights.size();
    // Layer heights follow the same rule: asking again with the filled list must leave its size
    // unchanged.
    binding.GetLayerHeightsAll(resins.first(), codes.first(), heights);
    EXPECT_EQ(heights.size(), before);
    EXPECT_EQ(binding.GetResinName(0), binding.GetResinNames(resins).first());
}

TEST(JovResinSettingsWrapper, DisplayTexts) {
    JovResinSettingsWrapper binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    // Only the decimals that are needed are shown: 0.1 has one and 0.025 keeps three.
    EXPECT_EQ(JovResinSettingsWrapper::LayerHeightText(0.1), QStringLiteral("0.1 mm"));
    EXPECT_EQ(JovResinSettingsWrapper::LayerHeightText(0.025), QStringLiteral("0.025 mm"));
    // The same first argument 2 gives L_QUALITY when the second is 5 but QUALITY_ULTRAFINE when it
    // is 1, so neither value decides alone.
    EXPECT_EQ(JovResinSettingsWrapper::QualityTextKey(2, 5, 4), QStringLiteral("L_QUALITY"));
    EXPECT_EQ(JovResinSettingsWrapper::QualityTextKey(1, 5, 4),
              QStringLiteral("L_QUALITY_ZQF_STANDARD"));
    EXPECT_EQ(JovResinSettingsWrapper::QualityTextKey(0, 5, 4),
              QStringLiteral("L_QUALITY_ZQF_FAST"));
    EXPECT_EQ(JovResinSettingsWrapper::QualityTextKey(2, 1, 4),
              QStringLiteral("QUALITY_ULTRAFINE"));
    EXPECT_EQ(JovResinSettingsWrapper::QualityTextKey(3, 1, 4), QStringLiteral("Unknow"));
    EXPECT_EQ(binding.ResinTextKey(15), QStringLiteral("L_CLEAR"));
    EXPECT_EQ(binding.ResinTextKey(46), QStringLiteral("L_BLUE_ARVO120"));
    // Code 20 is asked for again after the type becomes 6, and its key then takes the Brisa
    // ending.
    EXPECT_EQ(binding.ResinTextKey(20), QStringLiteral("L_PROFESSIONAL"));
    binding.Set_printertype(6);
    EXPECT_EQ(binding.ResinTextKey(20), QStringLiteral("L_PROFESSIONAL_BRISA"));
    // The known codes have gaps; those and the values just outside, -1 and 47, give an empty text
    // and not "Unknow".
    for (int unknown : {5, 11, 16, 18, 32, 45, -1, 47}) {
        EXPECT_EQ(binding.GetResinText(unknown), QString()) << unknown;
    }
}

// The job names its resin in English from its worker thread: the program's
// language stays what it is, in the text map and in the store, and no
// language change is signalled.
TEST(JovResinSettingsWrapper, TheEnglishResinNameLeavesTheLanguageAsItIs) {
    Translation* translation = Translation::Instance();
    translation->SetLanguageFolder(GetApplicationDirPath());
    const int before = translation->GetLanguageIndex();
    // German is set because it differs from the English that the worker asks for, so a switch of
    // language would show in the checks below.
    translation->SetLanguage(1);
    JovResinSettingsWrapper& binding = JovResinSettingsWrapper::Instance();
    for (const char* printer : {"Zerin Ultrafine", "Arvo120 vR", "Brisa100 vR"}) {
        SCOPED_TRACE(printer);
        binding.Set_printertype(QString::fromLatin1(printer));
        QList<int> resins;
        binding.GetResinMaterialTypes(resins);
        ASSERT_FALSE(resins.isEmpty());
        // The first key belongs to position 0, the same resin that the worker names below.
        const QString key = binding.ResinNameKeys(resins).first();
        const QString german = translation->GetText(key);
        // The spy is made after the language was set, so it counts only changes caused by the
        // worker.
        QSignalSpy changes(translation, &Translation::signalLanguageChanged);
        QString english;
        // The worker writes to english by reference; it may be read only after the join, which
        // also bounds the wait at 60 seconds.
        std::thread worker([&] { english = binding.GetResinNameInEnglish(0); });
        jov::testing::JoinWithin(worker, std::chrono::seconds(60), "the thread worker");
        EXPECT_EQ(changes.count(), 0);
        // The stored language is checked apart from the one in memory, since a temporary switch
        // could leave either of them wrong.
        EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("de.xml"));
        EXPECT_EQ(translation->GetLanguageIndex(), 1);
        EXPECT_EQ(translation->GetText(key), german);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(english, key) << "the English file names it";
        EXPECT_EQ(english, translation->GetTextIn(0, key));
    }
    // The singleton keeps its language for the tests that follow, so the earlier one is put back.
    translation->SetLanguage(before);
}

// A job names its resin in English; the print page shows that name as the
// slice page and the print settings name the resin, in every language and
// for every printer's every resin. A name of no resin stays as recorded.
TEST(JovResinSettingsWrapper, AJobsEnglishResinNameIsShownAsTheResinsOwnText) {
    Translation* translation = Translation::Instance();
    translation->SetLanguageFolder(GetApplicationDirPath());
    const int before = translation->GetLanguageIndex();
    JovResinSettingsWrapper& binding = JovResinSettingsWrapper::Instance();
    // Counts the comparisons, because empty resin lists would let the loops pass without checking
    // anything.
    int checked = 0;
    for (int type = 0; type < 12; ++type) {
        binding.Set_printertype(type);
        // A new list for each type is needed, as the call adds to what it is given and would mix
        // in the previous printer's resins.
        QList<int> resins;
        binding.GetResinMaterialTypes(resins);
        for (int language = 0; language < 9; ++language) {
            translation->SetLanguage(language);
            for (int position = 0; position < resins.size(); ++position) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", language " << language
                                                << ", resin " << position);
                // The name goes from position to English and back to the current language, and
                // must end at the text the position gives directly.
                const QString english = binding.GetResinNameInEnglish(position);
                EXPECT_EQ(JovResinSettingsWrapper::ShownResinName(english, type),
                          binding.GetResinName(position));
                ++checked;
            }
            EXPECT_EQ(JovResinSettingsWrapper::ShownResinName("Not a resin", type), "Not a resin");
        }
    }
    // The nine languages must together have compared more than 180 names, that is, over 20 resins
    // in each.
    EXPECT_GT(checked, 9 * 20);
    translation->SetLanguage(before);
    binding.Set_printertype(12);
}
