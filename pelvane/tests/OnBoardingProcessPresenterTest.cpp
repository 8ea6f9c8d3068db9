// The print settings model over the real resin settings library.
#include "View/OnBoardingProcessPresenter.h"

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Setting/PrinterSetting.h"
#include "WindowTestSupport.h"

namespace {

SearchingResult VirtualPrinter(PrinterType type) {
    SearchingResult printer;
    printer.type = type;
    printer.connection = CONNECTOR_VIRTUAL;
    return printer;
}

/// The position of the open-mode material; -1 when it is not offered.
int ProfessionalPosition(OnBoardingProcessPresenter& model) {
    for (int i = 0; i < model.GetMaterialCount(); ++i) {
        model.SelectMaterial(i);
        if (ResinKeyOf(model.GetResinData().resin) == QLatin1String("L_PROFESSIONAL")) return i;
    }
    return -1;
}

}  // namespace

TEST(OnBoardingProcessPresenter, LoadsTheChoiceItWasGivenBack) {
    pelvane_test::ScratchEnvironment env;
    for (PrinterType type : {PrinterType(1), PrinterType(4), PrinterType(5)}) {
        SCOPED_TRACE(static_cast<int>(type));
        OnBoardingProcessPresenter model(nullptr);
        EXPECT_EQ(model.GetMaterialIndex(), -1);
        model.LoadCurrentSetting(VirtualPrinter(type), ResinData());
        ASSERT_GT(model.GetMaterialCount(), 0);
        ASSERT_GT(model.GetResinModelCount(), 0);
        ASSERT_GT(model.GetLayerHeightCount(), 0);
        ASSERT_GT(model.GetQualityCount(), 0);

        // Choose the last entry of each list, then load that choice anew.
        model.SelectMaterial(model.GetMaterialCount() - 1);
        model.SelectResinModel(model.GetResinModelCount() - 1);
        model.SelectLayerHeight(model.GetLayerHeightCount() - 1);
        model.SelectQuality(model.GetQualityCount() - 1);
        if (model.GetTankCount() > 0) model.SelectTank(model.GetTankCount() - 1);
        const ResinData chosen = model.GetResinData();
        EXPECT_EQ(chosen.resinIndex, model.GetMaterialCount() - 1);
        EXPECT_EQ(chosen.reserved, 3);
        EXPECT_EQ(chosen.rowLevel, 0);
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
    const int material = model.GetMaterialIndex(), code = model.GetResinModelIndex();
    const int height = model.GetLayerHeightIndex(), quality = model.GetQualityIndex();
    EXPECT_EQ(model.SelectMaterial(model.GetMaterialCount()), QString());
    EXPECT_EQ(model.SelectResinModel(model.GetResinModelCount()), QString());
    EXPECT_EQ(model.SelectLayerHeight(model.GetLayerHeightCount()), QString());
    EXPECT_EQ(model.SelectQuality(model.GetQualityCount()), QString());
    EXPECT_EQ(model.SelectTank(0), QString()) << "only printer type 5 has tanks";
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
        const bool tf = material == 17 || (material >= 20 && material <= 24);
        const bool zqf = material == 4 || material == 6;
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
    OnBoardingProcessPresenter ultrafine(nullptr);
    ultrafine.LoadCurrentSetting(VirtualPrinter(PrinterType(4)), ResinData());
    const int professional = ProfessionalPosition(ultrafine);
    ASSERT_GE(professional, 0);
    ultrafine.SelectMaterial(professional);
    ASSERT_GE(ultrafine.GetProfileCount(), 1);
    EXPECT_EQ(ultrafine.GetProfileName(0), QString());
    EXPECT_EQ(ultrafine.GetResinData().profilePath, QString());
    ultrafine.SelectMaterial(professional == 0 ? 1 : 0);
    EXPECT_EQ(ultrafine.GetProfileCount(), 0);
    JovResinSettingsWrapper::Instance().SetProfessional(false);
}

TEST(OnBoardingProcessPresenter, ApplyingStoresTheModelAndTheSolidRule) {
    pelvane_test::ScratchEnvironment env;
    OnBoardingProcessPresenter model(nullptr);
    model.LoadCurrentSetting(VirtualPrinter(PrinterType(1)), ResinData());
    // Find a material of the Zerin 1.0A that has the solid code 14.
    int solidCode = -1;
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
    model.SelectResinModel(solidCode == 0 ? 1 : 0);
    if (model.GetResinData().materialCode != 14) {
        EXPECT_FALSE(model.IsSolidModeAvailable());
        model.ApplySetting();
        EXPECT_FALSE(PrinterSetting::Instance().GetSolidMode());
    }
    EXPECT_FALSE(PrinterSetting::Instance().GetSmoothMode()) << "no smooth edges on a Zerin 1.0A";
    EXPECT_EQ(
        JovConfigWrapper::Instance().getSettingsRegistry(QStringLiteral("DefaultModel"), QString()),
        JovConfigWrapper::Instance().toPrinterName(1));
}
