/*
 * Translates material and speed codes by position in fixed tables, with a range check before each
 * lookup.
 */
#include "Jovvxn/ResinData.h"

#include <array>

QString MaterialCodeToText(int materialCode) {
    static const std::array<const char*, 36> kCodes = {
        "A1", "A2",    "B1",      "B2",  "C1",   "D1",     "D2",      "D3",   "D4",
        "D5", "D6",    "E1",      "E2",  "E3",   "F1",     "F2",      "G1",   "G2",
        "G3", "K1",    "K2",      "K3",  "M1",   "M2",     "M3",      "P1",   "P2",
        "P3", "MODEL", "SUGICAL", "CAD", "TRAY", "SPLINT", "SPLINTE", "TEMP", "TEMPA2"};
    if (materialCode < 0 || materialCode >= int(kCodes.size())) return {};
    return QString::fromLatin1(kCodes[std::size_t(materialCode)]);
}

double SpeedCodeToMmPerSecond(int code) {
    // Codes are not in order of speed: code 9 gives 10.0 mm/s, while code 10 gives 0.0625. Code 1
    // is entry 0, hence the subtraction below.
    static const std::array<double, 12> kSpeeds = {0.25, 0.5, 0.75, 1.0,    1.5,   2.0,
                                                   3.0,  5.0, 10.0, 0.0625, 0.125, 0.1875};
    if (code < 1 || code > int(kSpeeds.size())) return 0.0;
    return kSpeeds[std::size_t(code - 1)];
}
