/*
 * Checks that the printer type selects the setting names, that the scale survives a save and load
 * under those names, and that the static helpers convert percentages, thumbnails and lift heights.
 * PrinterSetting and JovConfigWrapper are singletons, so a type, scale or stored value set by one
 * test is still there for the next one in the same process. The scale tests therefore set the
 * printer type first and load or save afterwards, because the type decides which names are used.
 */
#include "Setting/PrinterSetting.h"

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Setting/SettingKeys.h"

TEST(PrinterSetting, PerPrinterSettingNames) {
    EXPECT_EQ(GetLastResinSelectedIndex(1), QStringLiteral("Z10AresinColor"));
    EXPECT_EQ(GetScalingX(2), QStringLiteral("ARVO150VRprinterScaleX"));
    EXPECT_EQ(GetScalingY(4), QStringLiteral("ZUFprinterScaleY"));
    EXPECT_EQ(GetLastResinSelectedIndex(5), QStringLiteral("ARVO120VRresinColor"));
    EXPECT_EQ(GetScalingX(6), QStringLiteral("BRISA100VRprinterScaleX"));
    EXPECT_EQ(GetScalingY(8), QStringLiteral("ARVO100VRprinterScaleY"));
    // These values lie below, between and above the named types; they must give an empty name
    // rather than another printer's.
    for (int type : {0, 3, 7, 9, 12, -1}) {
        EXPECT_TRUE(GetScalingX(type).isEmpty()) << type;
        EXPECT_TRUE(GetLastResinSelectedIndex(type).isEmpty()) << type;
    }
}

TEST(PrinterSetting, LoadsAndSavesTheScaleOfThePrinterType) {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    PrinterSetting& setting = PrinterSetting::Instance();
    setting.SetPrinterType(5);
    config.setSettingsRegistry(QStringLiteral("ARVO120VRprinterScaleX"), QStringLiteral("0"));
    config.setSettingsRegistry(QStringLiteral("ARVO120VRprinterScaleY"), QStringLiteral("1.02"));
    setting.LoadSetting();
    // A stored 0 comes back as 0.0. The default of 1 stands in for a missing value, not for a
    // zero.
    EXPECT_EQ(setting.GetScale(), QSizeF(0.0, 1.02));

    setting.SetPrinterType(8);  // nothing stored: default "1"
    setting.LoadSetting();
    EXPECT_EQ(setting.GetScale(), QSizeF(1.0, 1.0));
    setting.SetScale(1.0123456, 0.985);
    setting.SaveSetting();
    // Six significant digits are kept: 1.0123456 is stored as 1.01235, and 0.985 gets no trailing
    // zeros.
    EXPECT_EQ(config.getSettingsRegistry(QStringLiteral("ARVO100VRprinterScaleX"), QString()),
              QStringLiteral("1.01235"));
    EXPECT_EQ(config.getSettingsRegistry(QStringLiteral("ARVO100VRprinterScaleY"), QString()),
              QStringLiteral("0.985"));
}

TEST(PrinterSetting, APrinterTypeWithoutScaleNamesKeepsScaleOneAndStoresNothing) {
    PrinterSetting& setting = PrinterSetting::Instance();
    setting.SetPrinterType(3);
    setting.SetScale(2.0, 2.0);
    EXPECT_NO_THROW(setting.SaveSetting());
    EXPECT_NO_THROW(setting.LoadSetting());
    // With no name to read under, the load replaces the 2.0 set above by 1.0.
    EXPECT_EQ(setting.GetScale(), QSizeF(1.0, 1.0));
}

TEST(PrinterSetting, PercentagesThumbnailsAndLiftHeights) {
    EXPECT_NEAR(PrinterSetting::ScaleToPercentage(1.02), 2.0, 1e-9);
    // The percentage is the distance from 1, so -1.5 gives 1 - 0.015 = 0.985.
    EXPECT_NEAR(PrinterSetting::PercentageToScale(-1.5), 0.985, 1e-12);
    EXPECT_FLOAT_EQ(PrinterSetting::GetModelLiftHeight(3), 6.0f);
    EXPECT_FLOAT_EQ(PrinterSetting::GetModelLiftHeight(6), 4.5f);
    EXPECT_FLOAT_EQ(PrinterSetting::GetModelLiftHeight(-2), 6.0f);
    EXPECT_EQ(PrinterSetting::PrinterThumbnailPath(5),
              QStringLiteral(":/printer/references/ic-thumbnail-arvo-120-v-r.png"));
    EXPECT_EQ(PrinterSetting::PrinterThumbnailPath(11),
              QStringLiteral(":/printer/references/ic-thumbnail-brisa-100-v-r.png"));
}

TEST(PrinterSetting, CalibrationFileCallbackRunsOnChangeOnly) {
    PrinterSetting& setting = PrinterSetting::Instance();
    QStringList seen;
    setting.SetDcfFileChangedCallback([&seen](QString name) { seen << name; });
    setting.SetDcfFileName(QStringLiteral("a.dcf"));
    setting.SetDcfFileName(QStringLiteral("a.dcf"));
    setting.SetDcfFileName(QStringLiteral("b.dcf"));
    // The callback holds a reference to the local list and the singleton outlives this test, so it
    // has to be removed before the list goes away.
    setting.SetDcfFileChangedCallback(nullptr);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a.dcf"), QStringLiteral("b.dcf")}));
}
