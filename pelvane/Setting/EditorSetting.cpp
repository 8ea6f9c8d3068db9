#include "Setting/EditorSetting.h"

#include "Common/JovConfigWrapper.h"
#include "Setting/SettingKeys.h"

EditorSetting::EditorSetting() {
    const int stored =
        JovConfigWrapper::Instance().getSettingsRegistry(UnitsKey(), QStringLiteral("0")).toInt();
    if (stored != 0) {
        SetUnits(static_cast<Units>(stored));
    }
}

EditorSetting* EditorSetting::Instance() {
    static EditorSetting* const instance = new EditorSetting();
    return instance;
}

void EditorSetting::SetUnits(Units units) {
    if (units == units_) {
        return;
    }
    units_ = units;
    JovConfigWrapper::Instance().setSettingsRegistry(UnitsKey(),
                                                     QString::number(static_cast<int>(units)));
    emit signalUnitsChanged(units);
}
