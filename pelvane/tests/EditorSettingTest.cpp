/*
 * Checks that a change of units is stored and signalled, and that lengths convert between
 * millimetres and inches.
 */
#include "Setting/EditorSetting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/UnitConverter.h"

TEST(EditorSetting, UnitChangesAreStoredAndSignalled) {
    EditorSetting* setting = EditorSetting::Instance();
    QSignalSpy spy(setting, &EditorSetting::signalUnitsChanged);
    // The setting is shared by the process and its unit is not known here, so the test switches to
    // whichever one is not current.
    const EditorSetting::Units other =
        setting->GetUnits() == EditorSetting::MM ? EditorSetting::INCH : EditorSetting::MM;
    setting->SetUnits(setting->GetUnits());
    EXPECT_EQ(spy.count(), 0);
    setting->SetUnits(other);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(JovConfigWrapper::Instance().getSettingsRegistry(QStringLiteral("Units"), QString()),
              QString::number(static_cast<int>(other)));
}

TEST(UnitConverter, ConvertsInchesOnly) {
    UnitConverter converter;
    EXPECT_DOUBLE_EQ(converter.ToDisplayUnits(25.4), 25.4);
    // 1 selects inches; until then values pass through unchanged.
    converter.SetUnits(1);
    EXPECT_DOUBLE_EQ(converter.ToDisplayUnits(25.4), 1.0);
    EXPECT_DOUBLE_EQ(converter.ToMillimeters(2.0), 50.8);
}
