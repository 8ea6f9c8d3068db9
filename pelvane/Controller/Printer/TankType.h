#pragma once

#include <QMetaType>

/// The resin tank the printer reports.
enum TankType : int {
    TANK_ZQF = 0,      ///< film text "L_TANK_ZQFTM"
    TANK_TF = 1,       ///< film text "L_TANK_TFLON"
    TANK_UNKNOWN = 2,  ///< also no tank
};
Q_DECLARE_METATYPE(TankType)
