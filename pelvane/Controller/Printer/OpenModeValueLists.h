#pragma once
// Fixed value lists of open-mode profiles and the small conversions between
// a profile's values (mm, mm/s, ms, flags, power levels) and the integers of
// a power-table row (speed codes, tenths, packed words).
//
// Flags are always passed in the order r, g, b.
#include <QStringList>

/// The nine platform speeds in mm/s, with four decimals, slowest first.
QStringList GetSpeedList();
/// The power-table code of a listed speed (after rounding to four
/// decimals); 0 when the speed is not in the list.
int SpeedToCode(double speed);
/// The speed of a code; any code other than 1 to 6, 11 and 12 gives 0.0625.
double CodeToSpeed(int code);

/// The 256 speed magnifications of the laser printers, 0.0 to 25.5 in steps
/// of 0.1, with one decimal.
QStringList GetMagnificationList();

/// The process-wide weights (percent) of the light flags B, R and G; they
/// start as 15, 33 and 52.
void SetPowerLevelWeights(int weightB, int weightR, int weightG);
/// The seven non-zero power levels, in the order of the flag sets 1 to 7
/// (bit 0 B, bit 1 R, bit 2 G).
QStringList GetPowerLevelList();
/// The sum of the weights of the flags that are on; 0 when none is.
int PowerLevelFromFlags(bool r, bool g, bool b);
/// The flags of a level of the list; all false for any other level.
void FlagsFromPowerLevel(int level, bool& r, bool& g, bool& b);

/// The light-flag word of a power-table row: bit 0 r, bit 1 g, bit 2 b.
int PackLightFlags(bool r, bool g, bool b);
/// Higher bits of the word are ignored.
void UnpackLightFlags(int word, bool& r, bool& g, bool& b);

/// The distance, plus 16 when the moving order is off.
int EncodeZUpDistance(bool movingOrder, int distance);
/// Bit 4 set: moving order off and the distance is the word less 16.
void DecodeZUpDistance(int word, bool& movingOrder, int& distance);

/// Times 10 in single precision, truncated toward zero.
int ToTenths(float value);
/// Divided by 10 in single precision.
float FromTenths(int value);
double FromTenThousandths(int value);

// The names the profile editor uses for the same operations.
inline void SetPowerLevelShares(int shareB, int shareR, int shareG) {
    SetPowerLevelWeights(shareB, shareR, shareG);
}
inline void PowerLevelToFlags(int level, bool& r, bool& g, bool& b) {
    FlagsFromPowerLevel(level, r, g, b);
}
inline int FlagsToPowerLevel(bool r, bool g, bool b) {
    return PowerLevelFromFlags(r, g, b);
}
inline void LightBitsToFlags(int code, bool& r, bool& g, bool& b) {
    UnpackLightFlags(code, r, g, b);
}
inline double SpeedCodeToValue(int code) {
    return CodeToSpeed(code);
}
inline float TenthsToFloat(int value) {
    return FromTenths(value);
}
