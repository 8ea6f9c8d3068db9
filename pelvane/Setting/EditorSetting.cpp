/*
 * Keeps the units number in memory and writes changes through to the registry settings.
 */
#include "Setting/EditorSetting.h"

#include "Common/JovConfigWrapper.h"
#include "Setting/SettingKeys.h"

EditorSetting::EditorSetting() {
    stored_ =
        JovConfigWrapper::Instance().getSettingsRegistry(UnitsKey(), QStringLiteral("0")).toInt();
}

EditorSetting* EditorSetting::Instance() {
    static EditorSetting* const instance = new EditorSetting();
    return instance;
}

void EditorSetting::SetUnits(int units) {
    if (units == stored_) {
        return;
    }
    // Compares units, not numbers: going from 7 to 0 is written but not signalled, as both give
    // MM.
    const Units before = GetUnits();
    stored_ = units;
    JovConfigWrapper::Instance().setSettingsRegistry(UnitsKey(), QString::number(units));
    if (GetUnits() != before) emit signalUnitsChanged(GetUnits());
}
