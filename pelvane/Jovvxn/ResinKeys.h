#pragma once
// The resin key texts of the program's resin numbers, as the resin library
// and the log lines of print-job production use them.
#include <QString>

/// "L_CLEAR" .. "L_LAST" for 0..25, else "Unknow".
QString ResinKeyToString(int resin);
