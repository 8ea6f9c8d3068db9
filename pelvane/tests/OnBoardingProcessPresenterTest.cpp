// The print settings model over the real resin settings library.
#include "View/OnBoardingProcessPresenter.h"

#include <QElapsedTimer>

#include <initializer_list>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportSetting.h"
#include "Jovvxn/DcfStore.h"
#include "PrinterJobTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "WindowTestSupport.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

// Fills in the type and the connection kind and leaves the other fields at their defaults. That is
// enough for the presenter to load its lists without a reachable printer.
SearchingResult VirtualPrinter(PrinterType type) {
    SearchingResult printer;
    printer.type = type;
    printer.connection = CONNECTOR_VIRTUAL;
    return printer;
}

/// The position of the open-mode material; -1 when it is not offered.
int ProfessionalPosition(OnBoardingProcessPresenter& model) {
    // The search works by selecting each material in turn and reading back its resin key, so it
    // changes the model: the selection ends on the material found, or on the last one when the
    // result is -1. Callers that need a certain material must select it again afterwards.
    for (int i = 0; i < model.GetMaterialCount(); ++i) {
        model.SelectMaterial(i);
        if (ResinKeyOf(model.GetResinData().resin) == QLatin1String("L_PROFESSIONAL")) return i;
    }
    return -1;
}

}  // namespace

// Makes a choice in one presenter, hands the resulting ResinData to a second one and expects the
// same values back. The values are compared rather than the positions, because they are what a
// stored choice consists of.
TEST(OnBoardingProcessPresenter, LoadsTheChoiceItWasGivenBack) {
    pelvane_test::ScratchEnvironment env;
    for (PrinterType type : {PrinterType(1), PrinterType(4), PrinterType(5)}) {
        SCOPED_TRACE(static_cast<int>(type));
        OnBoardingProcessPresenter model(nullptr);
        EXPECT_EQ(model.GetMaterialIndex(), -1);
        model.LoadCurrentSetting(VirtualPrinter(type), ResinData());
        // These are fatal because the selections below use count - 1, which would be -1 for an
        // empty list.
        ASSERT_GT(model.GetMaterialCount(), 0);
        ASSERT_GT(model.GetResinModelCount(), 0);
        ASSERT_GT(model.GetLayerHeightCount(), 0);
        ASSERT_GT(model.GetQualityCount(), 0);

        // Choose the last entry of each list, then load that choice anew.
        model.SelectMaterial(model.GetMaterialCount() - 1);
        // The order from material down to quality matters. Each choice can refill the lists below
        // it, so each count is read only after the choice above it has been made.
        model.SelectResinModel(model.GetResinModelCount() - 1);
        model.SelectLayerHeight(model.GetLayerHeightCount() - 1);
        model.SelectQuality(model.GetQualityCount() - 1);
        if (model.GetTankCount() > 0) model.SelectTank(model.GetTankCount() - 1);
        const ResinData chosen = model.GetResinData();
        // The position in the material list is kept in resinIndex, while resin holds the
        // material's own number; the two need not be equal.
        EXPECT_EQ(chosen.resinIndex, model.GetMaterialCount() - 1);
        EXPECT_EQ(chosen.reserved, 3);
        EXPECT_EQ(chosen.rowLevel, 0);
        // The height must equal the number in its own display text. For "0.025 mm" the part before
        // the first space is "0.025", which parses to 0.025. Both sides then come from the same
        // decimal text, so an exact comparison of doubles works.
        EXPECT_EQ(chosen.layerHeight, JovResinSettingsWrapper::LayerHeightText(chosen.layerHeight)
                                          .section(' ', 0, 0)
                                          .toDouble());

        OnBoardingProcessPresenter again(nullptr);
        again.LoadCurrentSetting(VirtualPrinter(type), chosen);
        const ResinData loaded = again.GetResinData();
        EXPECT_EQ(loaded.resin, chosen.resin);
        EXPECT_EQ(loaded.materialCode, chosen.materialCode);
        EXPECT_EQ(loaded.layerHeight, chosen.layerHeight);
        EXPECT_EQ(loaded.quality, chosen.quality);
        EXPECT_EQ(loaded.tankType, chosen.tankType);
        EXPECT_EQ(again.GetSelectedPrinter().type, type);
    }
}

TEST(OnBoardingProcessPresenter, PositionsOutsideAListChangeNothing) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), ResinData());
    // The current positions are remembered first, so that the checks at the end can tell that the
    // rejected calls left them alone.
    const int material = model.GetMaterialIndex(), code = model.GetResinModelIndex();
    const int height = model.GetLayerHeightIndex(), quality = model.GetQualityIndex();
    // The count itself is the first position outside a list: with 3 entries the valid positions
    // are 0 to 2, and 3 must return an empty text.
    EXPECT_EQ(model.SelectMaterial(model.GetMaterialCount()), QString());
    EXPECT_EQ(model.SelectResinModel(model.GetResinModelCount()), QString());
    EXPECT_EQ(model.SelectLayerHeight(model.GetLayerHeightCount()), QString());
    EXPECT_EQ(model.SelectQuality(model.GetQualityCount()), QString());
    EXPECT_EQ(model.SelectTank(0), QString()) << "only printer type 5 has tanks";
    // The value 7 marks the output arguments as untouched. A rejected profile must not write the
    // layer height position, so h is still 7 afterwards.
    int h = 7, t = 7;
    bool s = true;
    EXPECT_EQ(model.SelectProfile(model.GetProfileCount(), h, t, s), QString());
    EXPECT_EQ(h, 7);
    EXPECT_EQ(model.GetMaterialIndex(), material);
    EXPECT_EQ(model.GetResinModelIndex(), code);
    EXPECT_EQ(model.GetLayerHeightIndex(), height);
    EXPECT_EQ(model.GetQualityIndex(), quality);
    EXPECT_EQ(model.GetMaterialName(-1), QString());
    EXPECT_EQ(model.GetTankText(0), QString());
}

TEST(OnBoardingProcessPresenter, TanksAndTheProfessionalMaterialFollowThePrinter) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter arvo(nullptr);
    arvo.LoadCurrentSetting(VirtualPrinter(PrinterType(5)), ResinData());
    EXPECT_EQ(ProfessionalPosition(arvo), -1);
    for (int i = 0; i < arvo.GetMaterialCount(); ++i) {
        arvo.SelectMaterial(i);
        const int material = arvo.GetResinData().resin;
        SCOPED_TRACE(material);
        // Materials 17 and 20 to 24 come with the single tank TF, and 4 and 6 with the single tank
        // labelled L_ZQFTM. Other materials get two tanks, of which the L_ZQFTM one is first. So
        // 22 gives one tank, TF, while 5 gives two.
        const bool tf = material == 17 || (material >= 20 && material <= 24);
        const bool zqf = material == 4 || material == 6;
        // The condition groups as (tf || zqf) ? 1 : 2. It is fatal on a mismatch because the next
        // line reads the first tank.
        ASSERT_EQ(arvo.GetTankCount(), tf || zqf ? 1 : 2);
        EXPECT_EQ(arvo.GetTankText(0),
                  tf ? QStringLiteral("TF") : Translation::Instance()->GetText("L_ZQFTM"));
        EXPECT_EQ(arvo.GetProfileCount(), 0);
    }
    // A virtual Zerin 1.0A is offered no open-mode material.
    OnBoardingProcessPresenter zerin(nullptr);
    zerin.LoadCurrentSetting(VirtualPrinter(PrinterType(1)), ResinData());
    EXPECT_EQ(ProfessionalPosition(zerin), -1);
    EXPECT_EQ(zerin.GetTankCount(), 0);

    // The Zerin Ultrafine offers it, as the program starts the library, with
    // the empty "no profile" entry first.
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    // The presenter is created and loaded after open mode has been switched on, since the material
    // list is built from what the library offers at that moment.
    OnBoardingProcessPresenter ultrafine(nullptr);
    ultrafine.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), ResinData());
    const int professional = ProfessionalPosition(ultrafine);
    ASSERT_GE(professional, 0);
    ultrafine.SelectMaterial(professional);
    // At least one profile is listed even when none is stored, because the empty entry counts too.
    ASSERT_GE(ultrafine.GetProfileCount(), 1);
    EXPECT_EQ(ultrafine.GetProfileName(0), QString());
    EXPECT_EQ(ultrafine.GetResinData().profilePath, QString());
    // Any other material will do: position 0, or 1 when the professional material is itself at 0.
    // Leaving it must empty the profile list again.
    ultrafine.SelectMaterial(professional == 0 ? 1 : 0);
    EXPECT_EQ(ultrafine.GetProfileCount(), 0);
    // The library wrapper is shared by the whole process, so the switch is put back for the tests
    // that run later.
    JovResinSettingsWrapper::Instance().SetProfessional(false);
}

TEST(OnBoardingProcessPresenter, ApplyingStoresTheModelAndTheSolidRule) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(1)), ResinData());
    // Find a material of the Zerin 1.0A that has the solid code 14.
    int solidCode = -1;
    // Both loops stop as soon as solidCode is set. No further SelectMaterial runs after that, so
    // the material that has the code stays selected and solidCode is a valid position in its list.
    for (int m = 0; m < model.GetMaterialCount() && solidCode < 0; ++m) {
        model.SelectMaterial(m);
        for (int i = 0; i < model.GetResinModelCount() && solidCode < 0; ++i)
            if (model.GetResinModelText(i) == MaterialCodeToText(14)) solidCode = i;
    }
    ASSERT_GE(solidCode, 0) << "a Zerin 1.0A material has the solid code";
    model.SelectResinModel(solidCode);
    EXPECT_TRUE(model.IsSolidModeAvailable());
    model.ApplySetting();
    EXPECT_TRUE(PrinterSetting::Instance().GetSolidMode());
    // Moves to another code of the same material. If code 14 is the only one, position 1 lies
    // outside the list, the call changes nothing and the guard below skips the checks.
    model.SelectResinModel(solidCode == 0 ? 1 : 0);
    if (model.GetResinData().materialCode != 14) {
        EXPECT_FALSE(model.IsSolidModeAvailable());
        // The solid mode was stored as true above, so applying a code without it has to switch the
        // stored setting off again, not just leave it.
        model.ApplySetting();
        EXPECT_FALSE(PrinterSetting::Instance().GetSolidMode());
    }
    EXPECT_FALSE(PrinterSetting::Instance().GetSmoothMode()) << "no smooth edges on a Zerin 1.0A";
    EXPECT_EQ(
        JovConfigWrapper::Instance().getSettingsRegistry(QStringLiteral("DefaultModel"), QString()),
        JovConfigWrapper::Instance().toPrinterName(1));
}

TEST(OnBoardingRules, ClampingKeepsAnIndexInsideTheNewList) {
    struct Case {
        int index, count, expected;
    };
    // An index that still fits is kept, and one too large moves to the last entry: 4 in a list of
    // 2 becomes 1. An empty list gives -1, and -1, meaning no choice, stays -1 even when the new
    // list has entries.
    for (const Case& c : {Case{2, 5, 2}, Case{4, 2, 1}, Case{0, 0, -1}, Case{3, 0, -1},
                          Case{-1, 4, -1}, Case{-1, 0, -1}, Case{1, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.index << " in " << c.count);
        EXPECT_EQ(ClampIndex(c.index, c.count), c.expected);
    }
}

TEST(OnBoardingRules, MaterialCodeTexts) {
    EXPECT_EQ(MaterialCodeText(0), "A1");
    EXPECT_EQ(MaterialCodeText(14), "F1");
    EXPECT_EQ(MaterialCodeText(27), "P3");
    EXPECT_EQ(MaterialCodeText(29), "SUGICAL");
    EXPECT_EQ(MaterialCodeText(35), "TEMPA2");
    // The code is a position in a table that ends at 35. One past the end and a negative code both
    // give an empty text instead of reading outside the table.
    EXPECT_EQ(MaterialCodeText(36), QString());
    EXPECT_EQ(MaterialCodeText(-1), QString());
}

TEST(OnBoardingRules, HeightLimitByPrinterMaterialAndLayerHeight) {
    struct Case {
        int type, material;
        const char* height;
        float limit;
        bool limited;
    };
    // The scene height is what comes back as the limit when no rule applies, with limited false.
    const double scene = 165.0;
    // Type 1 is limited by layer height: 50 at 0.025 mm, 100 at 0.05 mm, none at 0.1 mm. Type 2 is
    // limited at 0.025 mm for materials 0, 5 and 17 but not for 6, and type 4 is not limited here.
    // The height is passed as display text, and an empty text sets no limit.
    for (const Case& c :
         {Case{1, 2, "0.025 mm", 50.0f, true}, Case{1, 2, "0.05 mm", 100.0f, true},
          Case{1, 2, "0.1 mm", 165.0f, false}, Case{2, 0, "0.025 mm", 50.0f, true},
          Case{2, 5, "0.025 mm", 50.0f, true}, Case{2, 17, "0.025 mm", 50.0f, true},
          Case{2, 6, "0.025 mm", 165.0f, false}, Case{2, 0, "0.05 mm", 165.0f, false},
          Case{4, 0, "0.025 mm", 165.0f, false}, Case{1, 2, "", 165.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.material << "/" << c.height);
        const HeightLimit limit = HeightLimitOf(c.type, c.material, c.height, scene);
        EXPECT_EQ(limit.limitMm, c.limit);
        EXPECT_EQ(limit.limited, c.limited);
    }
}

TEST(OnBoardingRules, ResinInformationPageByLabelPrinterAndLanguage) {
    pelvane_test::ScratchEnvironment env;
    Translation* t = Translation::Instance();
    struct Case {
        const char* key;
        int type;
        const char* line;
        const char* page;
    };
    // The label is looked up when the lambda runs, not when the table is written. The same key can
    // therefore lead to another page after a different language file has been loaded.
    const auto expectPages = [t](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const ResinInfoPage page = ResinInfoPageOf(t->GetText(c.key), c.type);
            EXPECT_EQ(page.line, c.line);
            EXPECT_EQ(page.page, c.page);
        }
    };
    // Without a language file every label is its own key, so each row is
    // reached by its own material.
    t->LoadLanguageFile(QString());
    // The printer type takes part in the choice: L_CASTABLE leads to castable-resin for type 0 but
    // to tessa-2 for type 6.
    expectPages({Case{"L_GREY", 1, "zerin", "grey"},
                 Case{"L_CASTABLE", 0, "zerin", "castable-resin"},
                 Case{"L_CASTABLE", 6, "zerin", "tessa-2"}, Case{"L_RIGID", 1, "zerin", "rigid"},
                 Case{"L_RIGID", 8, "zerin", "tessa-3"}, Case{"L_HIGH_TEMP", 2, "zerin", "tessa-4"},
                 Case{"L_RIGID_ARVO", 8, "Veltro300", "veltro-f"},
                 Case{"L_CASTABLE_F2_BRISA", 6, "Veltro300", "veltro-e"},
                 Case{"L_CLEAR", 1, "zerin", "design-specs"}});
    // With the real texts the labels are compared as the user sees them: a
    // material that reads like another ("Rigid") gets the first row so named.
    t->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "en.xml"));
    // Makes sure that the English file was found and loaded. With keys still showing as labels,
    // the rows below would fail for a misleading reason.
    ASSERT_EQ(t->GetText("L_RIGID"), "Rigid");
    // L_RIGID_ARVO now reads "Rigid" just like L_RIGID, so it gets zerin and tessa-3 where the key
    // alone led to Veltro300 and veltro-f.
    expectPages({Case{"L_RIGID_ARVO", 8, "zerin", "tessa-3"},
                 Case{"L_CASTABLE_F2_BRISA", 6, "zerin", "tessa-1"},
                 Case{"L_GREY_ARVO", 1, "zerin", "grey"},
                 Case{"L_HIGH_TEMP_BRISA", 2, "zerin", "tessa-4"},
                 Case{"L_CASTABLE_BRISA", 6, "zerin", "tessa-2"},
                 Case{"L_CLEAR", 1, "zerin", "design-specs"}});
    t->LoadLanguageFile(QString());  // keys show as themselves again
    // The position in this list is the language number: 4 is zh_cn, 6 is jp and 8 is zh_tw, while
    // the other numbers up to 8 fall back to en.
    const QStringList regions = {"en", "en", "en", "en", "zh_cn", "en", "jp", "en", "zh_tw"};
    for (int language = 0; language < regions.size(); ++language)
        EXPECT_EQ(ResinInfoRegionOf(language), regions[language]) << language;
}

TEST(OnBoardingRules, EquivalentResinNamesFollowTheirGroup) {
    pelvane_test::ScratchEnvironment env;
    Translation* t = Translation::Instance();
    // The result lists the whole group in its own order, so L_RIGID comes first although the other
    // name was asked for. A name that belongs to no group comes back alone.
    EXPECT_EQ(GetEquivalentResinNames(t->GetText("L_RIGID_ARVO")),
              QStringList({t->GetText("L_RIGID"), t->GetText("L_RIGID_ARVO")}));
    EXPECT_EQ(GetEquivalentResinNames(t->GetText("L_HIGH_TEMP")).size(), 3);
    EXPECT_EQ(GetEquivalentResinNames("Something else"), QStringList({"Something else"}));
}

TEST(OnBoardingProcessPresenter, ANewModelIsEmpty) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    EXPECT_EQ(model.GetPrinterCount(), 0);
    for (int index :
         {model.GetMaterialIndex(), model.GetResinModelIndex(), model.GetLayerHeightIndex(),
          model.GetQualityIndex(), model.GetTankIndex(), model.GetProfileIndex()})
        EXPECT_EQ(index, -1);
    for (int count :
         {model.GetMaterialCount(), model.GetResinModelCount(), model.GetLayerHeightCount(),
          model.GetQualityCount(), model.GetTankCount(), model.GetProfileCount()})
        EXPECT_EQ(count, 0);
    for (const QString& text :
         {model.GetMaterialName(0), model.GetResinModelText(0), model.GetLayerHeightText(0),
          model.GetQualityText(0), model.GetTankText(0), model.GetProfileName(0)})
        EXPECT_EQ(text, QString());
    EXPECT_EQ(model.GetPrinterItem(0).name, QString());
    EXPECT_TRUE(model.GetPrinterItem(0).icon.isNull());
    EXPECT_EQ(model.SelectPrinter(0, false).name, QString());
    // The default position is 0 even with no printers listed, so a caller has to check the count
    // before using it.
    EXPECT_EQ(model.GetDefaultPrinterIndex(), 0);
    EXPECT_EQ(model.GetResinInfoUrl(), QString());
    const ResinData data = model.GetResinData();
    EXPECT_EQ(data.profilePath, QString());
    // Before anything is loaded the data already reports tank type 2, although the tank index is
    // -1.
    EXPECT_EQ(data.tankType, 2);
}

TEST(OnBoardingProcessPresenter, WithoutAUsbPrinterTheGroupsVirtualPrintersAreListed) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    QObject context;
    bool listed = false;
    // The callback writes to a local variable by reference, so the test has to wait here until it
    // has run.
    model.SearchPrintersAsync(&context, [&listed] { listed = true; });
    ASSERT_TRUE(printerjob::WaitForAnswer([&] { return listed; }));
    // More than one printer is needed so that the last position differs from 0. Otherwise the
    // stored default below could not be told from the fallback.
    ASSERT_GT(model.GetPrinterCount(), 1);
    for (int i = 0; i < model.GetPrinterCount(); ++i) {
        EXPECT_FALSE(model.GetPrinterItem(i).name.isEmpty()) << i;
        EXPECT_FALSE(model.GetPrinterItem(i).icon.isNull()) << i;
    }
    EXPECT_EQ(model.GetDefaultPrinterIndex(), 0) << "no stored default model";
    // The stored default model picks its printer.
    const int last = model.GetPrinterCount() - 1;
    // The default is stored by the printer's name and not by its position, so it is looked up in
    // the list each time.
    JovConfigWrapper::Instance().setSettingsRegistry("DefaultModel",
                                                     model.GetPrinterItem(last).name);
    EXPECT_EQ(model.GetDefaultPrinterIndex(), last);
    const PrinterItem item = model.SelectPrinter(last, false);
    EXPECT_EQ(item.name, model.GetPrinterItem(last).name);
    EXPECT_TRUE(model.IsVirtualPrinter());
    EXPECT_GT(model.GetMaterialCount(), 0);
    EXPECT_EQ(model.GetInitialMaterialIndex(), 0) << "virtual printer, no stored material";
    EXPECT_EQ(model.GetCartridgeMaterialIndex(), 0);
}

TEST(OnBoardingProcessPresenter, ASmallerListClampsTheIndexToItsLastEntry) {
    pelvane_test::ScratchEnvironment env;
    for (PrinterType type : {PrinterType(1), PrinterType(4), PrinterType(5), PrinterType(6)}) {
        OnBoardingProcessPresenter model(nullptr);
        model.LoadCurrentSetting(VirtualPrinter(type), ResinData());
        // Find a material with more resin models than another one has.
        int many = -1, few = -1, manyCount = 0, fewCount = 1 << 20;
        // Strict comparisons keep the first material among equals. The smallest count starts at 1
        // << 20, which is 1048576, so that the first material with any models replaces it;
        // materials without models are passed over.
        for (int m = 0; m < model.GetMaterialCount(); ++m) {
            model.SelectMaterial(m);
            const int count = model.GetResinModelCount();
            if (count > manyCount) many = m, manyCount = count;
            if (count > 0 && count < fewCount) few = m, fewCount = count;
        }
        // With equal counts there is nothing to clamp, so the next printer type is tried.
        if (manyCount <= fewCount) continue;
        SCOPED_TRACE(static_cast<int>(type));
        model.SelectMaterial(many);
        model.SelectResinModel(manyCount - 1);
        EXPECT_EQ(model.GetResinModelIndex(), manyCount - 1);
        // The index is at the end of the longer list when the shorter one is loaded. With 5 and 2
        // models it stands at 4 and must become 1.
        model.SelectMaterial(few);
        EXPECT_EQ(model.GetResinModelIndex(), fewCount - 1);
        EXPECT_EQ(model.GetResinModelCount(), fewCount);
        // One printer type that shows the clamping is enough. The skip below is reached when none
        // of the four has materials with different counts.
        return;
    }
    GTEST_SKIP() << "no printer has materials with different resin model counts";
}

TEST(OnBoardingProcessPresenter, LoadingFallsBackToTheFirstEntryOfWhatIsNoLongerOffered) {
    pelvane_test::ScratchEnvironment env;
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), ResinData());
    const int professional = ProfessionalPosition(model);
    ASSERT_GE(professional, 0);
    model.SelectMaterial(professional);
    model.SelectResinModel(0);
    model.SelectLayerHeight(0);
    model.SelectQuality(0);
    // Starts from a choice that is valid and then spoils just the profile and the layer height, so
    // the fallback of each can be seen while the material is still found.
    ResinData stored = model.GetResinData();
    stored.profilePath = "deleted since";
    stored.layerHeight = 0.0123;  // not offered
    OnBoardingProcessPresenter again(nullptr);
    again.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), stored);
    EXPECT_EQ(again.GetMaterialIndex(), professional);
    EXPECT_EQ(again.GetLayerHeightIndex(), 0);
    EXPECT_EQ(again.GetProfileIndex(), 0) << "the empty first entry: no profile";
    EXPECT_EQ(again.GetResinData().profilePath, QString());
    int height = 7, tank = 7;
    bool smooth = true;
    // Position -1 is refused and the index stays 0. Position 0 is accepted, but its name is empty
    // too, so the returned text alone does not tell the two cases apart.
    EXPECT_EQ(again.SelectProfile(-1, height, tank, smooth), QString());
    EXPECT_EQ(again.GetProfileIndex(), 0);
    EXPECT_EQ(again.SelectProfile(0, height, tank, smooth), QString());
    EXPECT_EQ(again.GetProfileIndex(), 0);
    JovResinSettingsWrapper::Instance().SetProfessional(false);
}

TEST(OnBoardingProcessPresenter, ApplyingSetsSupportDefaultsHeightLimitAndStoredDefaults) {
    pelvane_test::ScratchEnvironment env;
    struct Case {
        PrinterType type;
        const char* material;
        int density;
        double contact;
    };
    // Type 2 with L_FLEX gets density 2 and contact 1.0. The other two rows show that both parts
    // are needed: another resin on type 2, or L_FLEX on type 5, gives 1 and 0.8.
    for (const Case& c :
         {Case{PrinterType(2), "L_FLEX", 2, 1.0}, Case{PrinterType(2), "L_CLEAR", 1, 0.8},
          Case{PrinterType(5), "L_FLEX", 1, 0.8}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << c.material);
        OnBoardingProcessPresenter model(nullptr);
        model.LoadCurrentSetting(VirtualPrinter(c.type), ResinData());
        int position = -1;
        // The material is searched by its resin key, because its position depends on what the
        // printer type offers.
        for (int i = 0; i < model.GetMaterialCount() && position < 0; ++i) {
            model.SelectMaterial(i);
            if (ResinKeyOf(model.GetResinData().resin) == c.material) position = i;
        }
        ASSERT_GE(position, 0);
        model.SelectMaterial(position);
        model.SelectResinModel(0);
        model.SelectLayerHeight(0);
        model.SelectQuality(0);
        model.ApplySetting();
        const SupportAutoParameter support = SupportSetting::Instance().GetAutoParameter();
        EXPECT_EQ(support.densityLevel, c.density);
        EXPECT_EQ(support.contactDiameter, c.contact);
        JovConfigWrapper& config = JovConfigWrapper::Instance();
        EXPECT_EQ(config.getSettingsRegistry("DefaultModel", QString()),
                  config.toPrinterName(c.type));
        EXPECT_EQ(model.GetLastMaterialIndex(c.type), position);
        // The expected limit is worked out by the rule itself from the choice that was just
        // applied. This checks that ApplySetting passes on the right type, material, height text
        // and platform height; the rule's own numbers are tested separately.
        const HeightLimit expected =
            HeightLimitOf(c.type, model.GetResinData().resin,
                          model.GetLayerHeightText(model.GetLayerHeightIndex()),
                          SceneSetting::Instance()->PlatformHeight());
        EXPECT_EQ(model.GetHeightLimit(), expected.limitMm);
        EXPECT_EQ(model.IsHeightLimited(), expected.limited);

        // The next model of that type starts from the stored material.
        OnBoardingProcessPresenter next(nullptr);
        // Loaded with empty data, so the position found below comes from the stored settings and
        // not from the data passed in.
        next.LoadCurrentSetting(VirtualPrinter(c.type), ResinData());
        next.SetSinglePrinter(VirtualPrinter(c.type));
        next.SelectPrinter(0, false);
        EXPECT_EQ(next.GetInitialMaterialIndex(), position);
    }
}

TEST(OnBoardingProcessPresenter, AZerinOneAAtAThinLayerLimitsTheBuildHeight) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(1)), ResinData());
    bool seen = false;
    for (int m = 0; m < model.GetMaterialCount(); ++m) {
        model.SelectMaterial(m);
        for (int r = 0; r < model.GetResinModelCount(); ++r) {
            model.SelectResinModel(r);
            for (int h = 0; h < model.GetLayerHeightCount(); ++h) {
                model.SelectLayerHeight(h);
                // The limit is refreshed explicitly after each new layer height, before it is
                // read; a value left from the previous height would fail the checks.
                model.UpdateHeightLimit();
                const QString text = model.GetLayerHeightText(h);
                if (text == "0.025 mm" || text == "0.05 mm") {
                    seen = true;
                    EXPECT_TRUE(model.IsHeightLimited()) << text.toStdString();
                    EXPECT_EQ(model.GetHeightLimit(), text == "0.025 mm" ? 50.0f : 100.0f);
                } else {
                    EXPECT_FALSE(model.IsHeightLimited()) << text.toStdString();
                }
            }
        }
    }
    // Without this the test would also pass if no resin offered a thin layer and the limited
    // branch had not run once.
    EXPECT_TRUE(seen) << "a Zerin 1.0A resin offers a thin layer";
}

TEST(OnBoardingProcessPresenter, SmoothDefaultOfTheZerinUltrafineByQuality) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), ResinData());
    for (int m = 0; m < model.GetMaterialCount(); ++m) {
        model.SelectMaterial(m);
        model.SelectResinModel(0);
        model.SelectLayerHeight(0);
        for (int q = 0; q < model.GetQualityCount(); ++q) {
            model.SelectQuality(q);
            const int quality = model.GetResinData().quality;
            // Qualities other than the standard one must default to smooth. For the standard
            // quality nothing is asserted, as its default is left open here.
            if (quality != QUALITY_STANDARD) {
                EXPECT_TRUE(model.GetSmoothModeDefault()) << m << "/" << quality;
            }
        }
    }
    EXPECT_FALSE(model.IsSmoothModeAvailable()) << "smooth edges are the Arvo120 vR's";
}

TEST(OnBoardingProcessPresenter, StoredCalibrationFileIndexIsZeroWhenItIsMissing) {
    pelvane_test::ScratchEnvironment env;
    jov::testing::TempFolder folder("dcf");
    DcfStore store(QString::fromStdString(folder.Path()));
    // The stored name matches no file, because the store works on a new temporary folder. The
    // stored index then falls back to 0, while the current index stays -1 since nothing has been
    // chosen.
    JovConfigWrapper::Instance().setSettingsRegistry("ARVO120VRDcfFile", "gone");
    OnBoardingProcessPresenter model(nullptr, &store);
    EXPECT_EQ(model.GetDcfCount(), 0);
    EXPECT_EQ(model.GetStoredDcfIndex(), 0);
    EXPECT_EQ(model.GetCurrentDcfIndex(), -1);
    EXPECT_EQ(model.SelectDcfFile(0), QString());
    EXPECT_FALSE(model.ImportDcfFile(QString::fromStdString(folder.Path()) + "/none.dcf"));
}

TEST(OnBoardingProcessPresenter, EveryChoiceKeepsTheListsBelowItConsistent) {
    pelvane_test::ScratchEnvironment env;
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    for (int type : {1, 2, 4, 5, 6, 8}) {
        SCOPED_TRACE(type);
        OnBoardingProcessPresenter model(nullptr);
        model.LoadCurrentSetting(VirtualPrinter(PrinterType(type)), ResinData());
        ASSERT_GT(model.GetMaterialCount(), 0);
        for (int m = 0; m < model.GetMaterialCount(); ++m) {
            EXPECT_FALSE(model.SelectMaterial(m).isEmpty());
            const int material = model.GetResinData().resin;
            QList<int> codes;
            // The library is asked directly with the same arguments, and its answer is what the
            // presenter's list must match in length and order.
            resins.GetResinTypes(material, codes);
            // Fatal, because the loop below uses the same position in both lists and would read
            // past the end of codes if they differed.
            ASSERT_EQ(model.GetResinModelCount(), codes.size()) << material;
            EXPECT_EQ(model.GetTankCount() > 0, type == 5);
            EXPECT_EQ(model.GetProfileCount(), 0) << "virtual printers have no open mode";
            for (int r = 0; r < model.GetResinModelCount(); ++r) {
                EXPECT_EQ(model.SelectResinModel(r), MaterialCodeText(codes[r]));
                QList<double> heights;
                resins.GetLayerHeightsAll(material, codes[r], heights);
                ASSERT_EQ(model.GetLayerHeightCount(), heights.size());
                for (int h = 0; h < model.GetLayerHeightCount(); ++h) {
                    EXPECT_EQ(model.SelectLayerHeight(h), model.GetLayerHeightText(h));
                    QList<int> qualities;
                    resins.GetPrintQuality(material, codes[r], heights[h], qualities);
                    ASSERT_EQ(model.GetQualityCount(), qualities.size());
                    // Choosing the last quality leaves the index as high as it can be. When the
                    // next height offers fewer qualities, it has to be clamped, which the check
                    // below would notice.
                    model.SelectQuality(model.GetQualityCount() - 1);
                    // Every index is -1 or inside its list.
                    for (auto [index, count] :
                         {std::pair{model.GetMaterialIndex(), model.GetMaterialCount()},
                          std::pair{model.GetResinModelIndex(), model.GetResinModelCount()},
                          std::pair{model.GetLayerHeightIndex(), model.GetLayerHeightCount()},
                          std::pair{model.GetQualityIndex(), model.GetQualityCount()},
                          std::pair{model.GetTankIndex(), model.GetTankCount()}})
                        EXPECT_TRUE(index == -1 || (index >= 0 && index < count));
                    const ResinData data = model.GetResinData();
                    // The data must carry the values at the chosen positions, so a list that was
                    // refilled without updating the choice would show here.
                    EXPECT_EQ(data.materialCode, codes[r]);
                    EXPECT_EQ(data.layerHeight, heights[h]);
                }
            }
        }
    }
}

TEST(OnBoardingProcessPresenter, AnArvo150WithOpenModeOffersProfilesAndFixesTheQuality) {
    pelvane_test::ScratchEnvironment env;
    jov::testing::PrinterSimulator::Options options;
    options.model = "Arvo150 vR";
    jov::testing::PrinterSimulator simulator(options);
    // The simulator has to be running before the control connects to it.
    ASSERT_TRUE(simulator.Start());
    PrinterControlRefactoring control;
    ASSERT_NE(control.GetConnectWrapper(), nullptr);
    control.SetCallTimeoutMs(4000);
    ASSERT_TRUE(printerjob::Connect(control, simulator, PRINTER_ARVO150));

    JovResinSettingsWrapper::Instance().SetProfessional(true);
    OnBoardingProcessPresenter model(&control);
    // Uses the printer as the control reports it after connecting, not a virtual one. Open mode is
    // something the connected printer tells, so this is needed for the professional material to be
    // offered.
    model.SetSinglePrinter(control.GetPrinter());
    model.SelectPrinter(0, false);
    EXPECT_FALSE(model.IsVirtualPrinter());
    const int professional = ProfessionalPosition(model);
    ASSERT_GE(professional, 0) << "the printer supports open mode";
    model.SelectMaterial(professional);
    EXPECT_GE(model.GetProfileCount(), 1);
    EXPECT_EQ(model.GetProfileName(0), QString());
    bool checked = false;
    for (int r = 0; r < model.GetResinModelCount() && !checked; ++r) {
        model.SelectResinModel(r);
        for (int h = 0; h < model.GetLayerHeightCount() && !checked; ++h) {
            model.SelectLayerHeight(h);
            // Some combinations may offer no quality; these are passed over until one can be
            // checked.
            if (model.GetQualityCount() < 1) continue;
            EXPECT_EQ(model.SelectQuality(0), model.GetQualityText(0));
            // With open mode the quality is fixed, so asking for 0 returns the text of 0 but
            // leaves the index at 1, or at 0 when there is one quality. Three qualities give
            // min(1, 2) = 1, one gives min(1, 0) = 0.
            EXPECT_EQ(model.GetQualityIndex(), qMin(1, model.GetQualityCount() - 1));
            checked = true;
        }
    }
    EXPECT_TRUE(checked);

    // The same model as a virtual printer has no open mode.
    OnBoardingProcessPresenter offline(&control);
    // The control is the same, so the virtual connection of the chosen printer alone is what
    // withdraws open mode.
    offline.SetSinglePrinter(VirtualPrinter(PRINTER_ARVO150));
    offline.SelectPrinter(0, false);
    EXPECT_EQ(ProfessionalPosition(offline), -1);
    JovResinSettingsWrapper::Instance().SetProfessional(false);
}

// Choosing a printer in the wizard starts its connect and waits for none of
// it: whether it offers open mode is read with the connect, and known once
// the connect has ended.
TEST(OnBoardingProcessPresenter, ChoosingAPrinterWaitsForNoneOfItsConnect) {
    pelvane_test::ScratchEnvironment env;
    jov::testing::PrinterSimulator::Options options;
    options.model = "Arvo150 vR";
    // The late reply stays well below the call timeout of 6000 ms set further down, so the connect
    // is slow but still succeeds.
    options.lateReplyMs = 2500;
    jov::testing::PrinterSimulator simulator(options);
    ASSERT_TRUE(simulator.Start());
    PrinterControlRefactoring control;
    ASSERT_NE(control.GetConnectWrapper(), nullptr);
    control.SetCallTimeoutMs(6000);
    ASSERT_TRUE(printerjob::Connect(control, simulator, PRINTER_ARVO150));
    // A copy is kept before the connection is dropped, as the same printer is chosen again below.
    const SearchingResult printer = control.GetPrinter();
    control.LoseConnection("the test chooses the printer again:", 0);

    JovResinSettingsWrapper::Instance().SetProfessional(true);
    OnBoardingProcessPresenter model(&control);
    model.SetSinglePrinter(printer);
    bool finished = false;
    // Connected before the printer is chosen, so that the end of the connect cannot be missed.
    QObject::connect(&control, &PrinterControlRefactoring::signalConnectFinished,
                     [&finished](bool) { finished = true; });
    // The identity read of the connect answers late.
    simulator.InjectFault(101, jov::testing::PrinterSimulator::Fault::Late);
    jov::testing::OwnClock clock;
    model.SelectPrinter(0, true);
    // The identity read answers after 600 ms.
    EXPECT_LT(clock.ElapsedMs(), 500) << "the choice waited for the connect";
    EXPECT_EQ(ProfessionalPosition(model), -1) << "not known before the connect ends";
    ASSERT_TRUE(printerjob::WaitForAnswer([&] { return finished; }, 10000));
    ASSERT_TRUE(control.IsConnected());
    EXPECT_TRUE(control.IsOpenModeSupported());
    // The capability is known by now, but the material list was built before that. Choosing the
    // printer again rebuilds the list with the professional material in it.
    model.SelectPrinter(0, false);
    EXPECT_GE(ProfessionalPosition(model), 0) << "offered once the connect has told it";
    JovResinSettingsWrapper::Instance().SetProfessional(false);
}

// The last resin is found by what it is: a virtual Arvo150 vR lists no
// professional resin, so the whole list's positions no longer hold. A
// stored resin that is still offered is chosen again, one withdrawn gives
// way to the first entry (never to its neighbour), and the older stored
// position still reads, against the printer's whole list.
TEST(OnBoardingProcessPresenter, TheLastResinIsFoundByWhatItIsInAListThatChanged) {
    pelvane_test::ScratchEnvironment env;
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    resins.SetProfessional(true);
    const PrinterType type = PrinterType(2);
    // The library answers for the printer type set last, so the type comes before the request for
    // the whole list.
    resins.Set_printertype(type);
    QList<int> whole;
    resins.GetResinMaterialTypes(whole);
    const int professional = whole.indexOf(kProfessionalResin);
    ASSERT_GE(professional, 0) << "the whole list holds the professional resin";
    // With at least 3 entries the fallback position 1 below cannot be the professional resin,
    // which would then be last, at 2 or higher.
    ASSERT_GE(whole.size(), 3);
    // A resin after the professional one where there is one: its position
    // moves when the professional resin leaves the list.
    const int other = professional + 1 < whole.size() ? professional + 1 : 1;
    const QString noKey;
    // When a key is stored it decides alone: it wins over a position that points elsewhere, and a
    // key of no resin gives the first entry even though its position is a good one. The position
    // counts when there is no key.
    const struct Case {
        const char* name;
        QString storedKey;
        int storedPosition;
        int expectedMaterial;
    } cases[] = {
        {"professional, older form", noKey, professional, -1},
        {"another resin, older form", noKey, other, whole[other]},
        {"professional by its key", ResinKeyOf(kProfessionalResin), 0, -1},
        {"another resin by its key", ResinKeyOf(whole[other]), 0, whole[other]},
        {"the key over a stale position", ResinKeyOf(whole[other]), professional, whole[other]},
        {"a key of no resin", QStringLiteral("L_NO_SUCH_RESIN"), other, -1},
    };
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms are written for each row, so nothing stored by the row before can influence
        // this one.
        config.setSettingsRegistry(GetLastResinSelectedKey(type), c.storedKey);
        config.setSettingsRegistry(GetLastResinSelectedIndex(type),
                                   QString::number(c.storedPosition));
        OnBoardingProcessPresenter model(nullptr);
        model.SetSinglePrinter(VirtualPrinter(type));
        model.SelectPrinter(0, false);
        ASSERT_EQ(ProfessionalPosition(model), -1) << "withdrawn for a virtual printer";
        // -1: the first entry of the list as offered now.
        model.SelectMaterial(0);
        const int first = model.GetResinData().resin;
        const int expected = c.expectedMaterial < 0 ? first : c.expectedMaterial;
        // The search for the professional resin and the look at position 0 have moved the
        // selection. The initial position is therefore selected explicitly before the resin is
        // read.
        model.SelectMaterial(model.GetInitialMaterialIndex());
        EXPECT_EQ(ResinKeyOf(model.GetResinData().resin), ResinKeyOf(expected));
        EXPECT_NE(model.GetResinData().resin, kProfessionalResin);
    }
    // Applied, the choice is stored by its key and found so at the next start.
    OnBoardingProcessPresenter model(nullptr);
    model.SetSinglePrinter(VirtualPrinter(type));
    model.SelectPrinter(0, false);
    const int last = model.GetMaterialCount() - 1;
    model.SelectMaterial(last);
    const int chosen = model.GetResinData().resin;
    // Stores the resin in both forms, its key and its position, so the checks below read two
    // settings for one choice.
    model.SaveDefaults();
    EXPECT_EQ(config.getSettingsRegistry(GetLastResinSelectedKey(type), QString()),
              ResinKeyOf(chosen));
    EXPECT_EQ(config.getSettingsRegistry(GetLastResinSelectedIndex(type), QString()),
              QString::number(last))
        << "the older form is written as before";
    // A new presenter has no memory of the choice, so finding the resin again shows that the
    // stored settings alone are enough.
    OnBoardingProcessPresenter next(nullptr);
    next.SetSinglePrinter(VirtualPrinter(type));
    next.SelectPrinter(0, false);
    next.SelectMaterial(next.GetInitialMaterialIndex());
    EXPECT_EQ(next.GetResinData().resin, chosen);
    resins.SetProfessional(false);
}
