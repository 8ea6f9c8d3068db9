// A cartridge against the resin rows of each projector and laser printer:
// the resin id a job carries (position 1 of its power row, through the real
// resin library), the pre-print check of that id against the cartridge's,
// and what the side bar shows of a cartridge of that id, for every resin
// and material code the printer offers, in every language.
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrintRequestController.h"
#include "Controller/Printer/ResinInfo.h"
#include "Jovvxn/ResinData.h"
#include "View/SidebarPresenter.h"

namespace {

/// One resin and material code a printer offers, with the resin id of its
/// rows.
struct Choice {
    int resin = 0;
    int materialCode = 0;
    QString nameKey;  // the material's name key, as the print settings show it
    int resinId = -1;
    QList<int> otherIds;  // ids of its other rows that differ from resinId
};

/// Every resin and material code the printer's print settings offer (the
/// professional resin included), with the resin id of the rows that the
/// print-job library reads for it at every offered layer height and quality.
QList<Choice> ChoicesOf(int printerType) {
    JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
    library.SetProfessional(true);
    library.Set_printertype(printerType);
    QList<int> resins;
    library.GetResinMaterialTypes(resins);
    const QStringList nameKeys = library.ResinNameKeys(resins);
    QList<Choice> choices;
    for (int r = 0; r < resins.size(); ++r) {
        QList<int> codes;
        library.GetResinTypes(resins[r], codes);
        for (const int code : codes) {
            Choice choice;
            choice.resin = resins[r];
            choice.materialCode = code;
            choice.nameKey = nameKeys.value(r);
            QList<double> heights;
            library.GetLayerHeightsAll(resins[r], code, heights);
            for (const double height : heights) {
                QList<int> qualities;
                library.GetPrintQuality(resins[r], code, height, qualities);
                for (int q = 0; q < qualities.size(); ++q) {
                    int count = 0;
                    const int* row = library.GetPowerTable_By_Idx(MaterialCodeToText(code), r,
                                                                  height, q, 0, &count);
                    if (!row || count < 2) continue;
                    if (choice.resinId < 0)
                        choice.resinId = row[1];
                    else if (row[1] != choice.resinId)
                        choice.otherIds << row[1];
                }
            }
            choices.append(choice);
        }
    }
    return choices;
}

QString Describe(int printerType, const Choice& choice) {
    return QStringLiteral("type %1, %2 %3")
        .arg(printerType)
        .arg(ResinKeyOf(choice.resin), MaterialCodeToText(choice.materialCode));
}

/// Each language file in turn; no file afterwards, as the other tests run.
class EveryLanguage {
  public:
    ~EveryLanguage() {
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
    void Load(int index) {
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), Translation::LanguageFileName(index)));
    }
    static constexpr int kCount = 9;
};

// The projector printers, then the laser printers.
const int kPrinterTypes[] = {PRINTER_ZERIN_ULTRAFINE, PRINTER_ARVO120,    PRINTER_BRISA100,
                             PRINTER_ARVO100,         PRINTER_ZERIN_1_0A, PRINTER_ARVO150};

}  // namespace

TEST(CartridgeResin, TheRowsNumberTheirResinsAsTheCartridgesDo) {
    struct Case {
        int printerType;
        const char* resin;
        const char* code;
        int resinId;
    };
    const Case cases[] = {
        {PRINTER_ZERIN_ULTRAFINE, "L_PURPLE", "E1", 4},
        {PRINTER_ZERIN_ULTRAFINE, "L_GREY", "E2", 22},
        {PRINTER_ZERIN_ULTRAFINE, "L_PROFESSIONAL", "P3", 19},
        {PRINTER_ZERIN_ULTRAFINE, "L_BLACK", "E3", 36},
        {PRINTER_ARVO120, "L_BLUE", "M3", 46},
        {PRINTER_ARVO120, "L_ORANGE", "D3", 30},
        {PRINTER_ARVO120, "L_GREY_28", "E2", 28},
        {PRINTER_BRISA100, "L_GREY", "E2", 28},
        {PRINTER_BRISA100, "L_HIGH_TEMP", "K1", 25},
        {PRINTER_ARVO100, "L_RIGID", "D3", 30},
        {PRINTER_ARVO100, "L_HIGH_TEMP", "K1", 26},
        {PRINTER_ZERIN_1_0A, "L_CLEAR", "A1", 0},
        {PRINTER_ZERIN_1_0A, "L_CASTABLE", "F1", 8},
        {PRINTER_ZERIN_1_0A, "L_PROFESSIONAL", "P2", 19},
        {PRINTER_ARVO150, "L_CLEAR", "A2", 33},
        {PRINTER_ARVO150, "L_FLEX", "B2", 42},
    };
    std::map<int, QList<Choice>> choices;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("type %1, %2 %3").arg(c.printerType).arg(c.resin, c.code).toStdString());
        if (!choices.count(c.printerType)) choices[c.printerType] = ChoicesOf(c.printerType);
        int found = -2;
        for (const Choice& choice : choices[c.printerType]) {
            if (ResinKeyOf(choice.resin) == QLatin1String(c.resin) &&
                MaterialCodeToText(choice.materialCode) == QLatin1String(c.code))
                found = choice.resinId;
        }
        EXPECT_EQ(found, c.resinId);
    }
}

// A cartridge of the resin the user chose passes the check and shows as that
// resin and code; one of any other choice is refused.
TEST(CartridgeResin, EveryOfferedResinPassesWithItsOwnCartridgeAndShowsAsChosen) {
    EveryLanguage languages;
    for (const int type : kPrinterTypes) {
        const QList<Choice> choices = ChoicesOf(type);
        ASSERT_GE(choices.size(), 2) << "type " << type;
        for (const Choice& choice : choices) {
            SCOPED_TRACE(Describe(type, choice).toStdString());
            ASSERT_GE(choice.resinId, 0) << "no row";
            // Every row of one resin and code carries one id.
            EXPECT_TRUE(choice.otherIds.isEmpty()) << choice.otherIds.value(0);
            EXPECT_FALSE(
                PrintRequestController::ResinMismatches(unsigned(choice.resinId), choice.resinId));
            for (const Choice& other : choices) {
                const bool same =
                    other.resin == choice.resin && other.materialCode == choice.materialCode;
                if (same) continue;
                EXPECT_TRUE(PrintRequestController::ResinMismatches(unsigned(choice.resinId),
                                                                    other.resinId))
                    << "a cartridge of " << Describe(type, other).toStdString();
            }
            EXPECT_EQ(SidebarPresenter::MaterialCodeOf(choice.resinId, type),
                      MaterialCodeToText(choice.materialCode));
            ResinInfo cartridge;
            cartridge.resinId = choice.resinId;
            for (int language = 0; language < EveryLanguage::kCount; ++language) {
                languages.Load(language);
                EXPECT_EQ(SidebarPresenter::ResinNameOf(cartridge, type),
                          Translation::Instance()->GetText(choice.nameKey))
                    << Translation::LanguageFileName(language).toStdString() << ": "
                    << JovResinSettingsWrapper::ResinTextKey(choice.resinId, type).toStdString()
                    << " for " << choice.nameKey.toStdString();
            }
        }
    }
}

// Where a printer's rows give an id another resin or code than the shared
// tables do, the cartridge follows the printer; elsewhere the shared tables
// stand.
TEST(CartridgeResin, TheSharedTablesStandOnOtherPrinters) {
    EXPECT_EQ(SidebarPresenter::MaterialCodeOf(19), QStringLiteral("P2"));
    EXPECT_EQ(SidebarPresenter::MaterialCodeOf(19, PRINTER_BRISA100), QStringLiteral("P2"));
    EXPECT_EQ(SidebarPresenter::MaterialCodeOf(19, PRINTER_VEMMO_TARSA_XS), QStringLiteral("P3"));
    EXPECT_EQ(JovResinSettingsWrapper::ResinTextKey(30, PRINTER_ARVO100),
              QStringLiteral("L_RIGID_ARVO"));
    EXPECT_EQ(JovResinSettingsWrapper::ResinTextKey(30, PRINTER_ARVO120),
              QStringLiteral("L_ORANGE_ARVO120"));
    EXPECT_EQ(JovResinSettingsWrapper::ResinTextKey(32, PRINTER_ARVO100), QString());
    EXPECT_EQ(JovResinSettingsWrapper::ResinTextKey(20, PRINTER_BRISA100),
              QStringLiteral("L_PROFESSIONAL_BRISA"));
}
