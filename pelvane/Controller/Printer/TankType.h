#pragma once

#include <QMetaType>

/// The resin tank the printer reports.
enum TankType : int {
    TANK_ZQF = 0,      ///< the ZQF film tank
    TANK_TF = 1,       ///< the TF film tank
    TANK_UNKNOWN = 2,  ///< also no tank
};
Q_DECLARE_METATYPE(TankType)
