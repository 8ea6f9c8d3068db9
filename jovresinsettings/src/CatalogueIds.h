#pragma once
// Index constants of the four name tables, for the built-in data tables.
// The numbers are fixed: stored tables and callers rely on them.

namespace JovResin {

/// Printer model indices (the shared PrinterType numbers 0..11).
namespace Printer {
enum : int {
    Zerin10 = 0,
    Zerin10A = 1,
    Arvo150vR = 2,
    Durano3400vR = 3,
    ZerinUltrafine = 4,
    Arvo120vR = 5,
    Brisa100vR = 6,
    VemmoTarsaXS = 7,
    Arvo100vR = 8,
    ZerinUltrafineEngVer = 9,
    Zerin10AEngVer = 10,
    Arvo150vREngVer = 11,
};
inline constexpr int kCount = 12;
}  // namespace Printer

/// Resin indices 0..24; 25 is the resin that the selected printer does not offer.
namespace Resin {
enum : int {
    L_CLEAR,
    L_CLEAR_D5,
    L_GREY,
    L_MAGENTA,
    L_BLUE,
    L_WHITE,
    L_FLEX,
    L_CASTABLE,
    L_CASTABLE_F2,
    L_PURPLE,
    L_PROFESSIONAL,
    L_RIGID,
    L_TOUGH,
    L_BIOMEDICAL,
    L_HIGH_TEMP,
    L_TARSASMILE,
    L_TARSAWAX,
    L_BLACK,
    L_BLACK_M2,
    L_CLEAR_D6,
    L_GREY_28,
    L_ORANGE,
    L_BROWN,
    L_ORANGE_K2,
    L_AQUA_GREEN,
    UNKOWN,
};
inline constexpr int kCount = 25;  // keys with a name-map entry
}  // namespace Resin

/// Material codes 0..27 and the dental material types 28..35, one index space.
namespace Code {
enum : int {
    A1,
    A2,
    B1,
    B2,
    C1,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    E1,
    E2,
    E3,
    F1,
    F2,
    G1,
    G2,
    G3,
    K1,
    K2,
    K3,
    M1,
    M2,
    M3,
    P1,
    P2,
    P3,
    MODEL,
    SUGICAL,
    CAD,
    TRAY,
    SPLINT,
    SPLINTE,
    TEMP,
    TEMPA2,
};
inline constexpr int kCount = 36;
}  // namespace Code

/// Print qualities; 3 has a name but no map entry.
namespace Quality {
enum : int { Standard = 0, Fine = 1, Ultrafine = 2, Unknown = 3 };
inline constexpr int kCount = 3;
}  // namespace Quality

}  // namespace JovResin
