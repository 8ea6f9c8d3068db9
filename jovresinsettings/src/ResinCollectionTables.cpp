/*
 * Holds the resin catalogue of the twelve printer models as one constant table and hands out
 * single entries by printer index. The position of an entry in the table is its printer index, so
 * entries must not be reordered or removed, and a new model goes at the end.
 * CollectionDefinitionOf checks the index against the table's own size and returns a reference
 * into it, so callers share one read-only copy.
 */
#include "ResinCollectionTables.h"

#include "CatalogueIds.h"

namespace JovResin {
namespace {

using namespace Code;
using namespace Resin;

// The table is a function-local static: it is built on the first call, once even when several
// threads call together, and lives until the program ends. References into it therefore stay
// valid, and later calls cost no rebuild.
const std::vector<CollectionDefinition>& Definitions() {
    // Each entry is filled by position, in the field order of CollectionDefinition: resins,
    // engineering flag, material codes, height exclusions, quality exclusions. The last two have
    // similar shapes, so an empty {} must stay as a placeholder: entry 3 has no height exclusions,
    // and its one pair, "L_CLEAR:A1" with {0}, is a quality exclusion. Exclusion keys join resin
    // and code with ":", unlike the "-" of the quality keys. The flag is true for entry 9 alone.
    static const std::vector<CollectionDefinition> table = {
        // 0 Zerin 1.0
        {{L_CLEAR, L_GREY, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_PROFESSIONAL},
         false,
         {A1, B1, P1},
         {{"L_CLEAR:A1", {0.2}}},
         {}},
        // 1 Zerin 1.0A
        {{L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE, L_RIGID, L_TOUGH,
          L_PROFESSIONAL},
         false,
         {A1, B1, C1, D1, D2, F1, P2},
         {{"L_CASTABLE:F1", {0.1}},
          {"L_CLEAR:A1", {0.2}},
          {"L_RIGID:D1", {0.025}},
          {"L_TOUGH:D2", {0.025, 0.05}}},
         {{"L_CASTABLE:F1", {0}}, {"L_PROFESSIONAL:P2", {1, 2}}, {"L_TOUGH:D2", {1}}}},
        // 2 Arvo150 vR
        {{L_CLEAR, L_WHITE, L_BLACK, L_CLEAR_D5, L_CLEAR_D6, L_HIGH_TEMP, L_FLEX, L_PROFESSIONAL},
         false,
         {A2, D5, D6, B2, K3, P2},
         {{"L_BLACK:A2", {0.2}},
          {"L_CLEAR:A2", {0.2}},
          {"L_CLEAR_D5:D5", {0.025, 0.05}},
          {"L_CLEAR_D6:D6", {0.025, 0.05, 0.2}},
          {"L_WHITE:A2", {0.2}}},
         {{"L_BLACK:A2", {0}},
          {"L_CLEAR:A2", {0}},
          {"L_CLEAR_D5:D5", {0}},
          {"L_CLEAR_D6:D6", {0}},
          {"L_FLEX:B2", {0}},
          {"L_HIGH_TEMP:K3", {0}},
          {"L_WHITE:A2", {0}}}},
        // 3 Durano3400 vR
        {{L_CLEAR}, false, {A1}, {}, {{"L_CLEAR:A1", {0}}}},
        // 4 Zerin Ultrafine
        {{L_PURPLE, L_CLEAR, L_BLACK, L_CASTABLE, L_CASTABLE_F2, L_BIOMEDICAL, L_GREY, L_RIGID,
          L_HIGH_TEMP, L_PROFESSIONAL},
         false,
         {E1, E3, F1, F2, G1, G2, E2, D3, K1, P3},
         {{"L_BIOMEDICAL:G1", {0.025, 0.05}},
          {"L_BIOMEDICAL:G2", {0.025}},
          {"L_CASTABLE:F1", {0.1}},
          {"L_CASTABLE_F2:F2", {0.1}},
          {"L_CLEAR:E1", {0.2}},
          {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_BLACK:E3", {2}},
          {"L_CASTABLE_F2:F2", {2}},
          {"L_GREY:E2", {1, 2}},
          {"L_RIGID:D3", {2}}}},
        // 5 Arvo120 vR
        {{L_GREY_28, L_BLUE, L_BROWN, L_ORANGE, L_FLEX, L_ORANGE_K2, L_AQUA_GREEN, L_BLACK,
          L_PROFESSIONAL},
         false,
         {M3, B2, E3, G3, E2, D3, F2, K2, P2},
         {{"L_BLUE:M3", {0.025, 0.05}},
          {"L_BROWN:F2", {0.1}},
          {"L_CASTABLE_F2:F2", {0.1}},
          {"L_FLEX:B2", {0.025, 0.05}}},
         {{"L_BLACK:E3", {0, 1}},
          {"L_BROWN:F2", {0, 1}},
          {"L_CASTABLE_F2:F2", {0, 1}},
          {"L_FLEX:B2", {0, 2}},
          {"L_GREY:E2", {0, 1}},
          {"L_GREY_28:E2", {0, 1}},
          {"L_ORANGE:D3", {0, 1}},
          {"L_PROFESSIONAL:P2", {0}},
          {"L_RIGID:D3", {0, 1}}}},
        // 6 Brisa100 vR
        {{L_CASTABLE, L_CASTABLE_F2, L_HIGH_TEMP, L_GREY, L_RIGID, L_HIGH_TEMP, L_PROFESSIONAL},
         false,
         {F1, F2, K1, E2, D3, P2},
         {{"L_CASTABLE:F1", {0.1}}, {"L_CASTABLE_F2:F2", {0.1}}, {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_CASTABLE_F2:F2", {2}}, {"L_GREY:E2", {1, 2}}, {"L_RIGID:D3", {2}}}},
        // 7 Vemmo Tarsa XS
        {{L_PURPLE, L_CLEAR, L_CASTABLE, L_BIOMEDICAL, L_GREY, L_RIGID, L_HIGH_TEMP, L_TARSASMILE,
          L_TARSAWAX, L_PROFESSIONAL},
         false,
         {E1, E2, F1, G1, G2, D3, P3, K1, MODEL, SUGICAL, CAD, TRAY, SPLINT, SPLINTE, TEMP, TEMPA2},
         {},
         {}},
        // 8 Arvo100 vR
        {{L_GREY, L_BLACK, L_RIGID, L_HIGH_TEMP, L_CASTABLE, L_CASTABLE_F2, L_HIGH_TEMP,
          L_PROFESSIONAL},
         false,
         {E2, E3, D3, K1, F1, F2, P2},
         {{"L_CASTABLE:F1", {0.1}}, {"L_CASTABLE_F2:F2", {0.1}}, {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_BLACK:E3", {2}},
          {"L_CASTABLE_F2:F2", {2}},
          {"L_GREY:E2", {1, 2}},
          {"L_RIGID:D3", {2}}}},
        // 9 Zerin Ultrafine EngVer: engineering entries of five Zerin Ultrafine resins
        {{L_PURPLE, L_CLEAR, L_CASTABLE, L_BIOMEDICAL, L_RIGID}, true, {A1, E1, F1, G1}, {}, {}},
        // 10 Zerin 1.0A EngVer
        {{L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE},
         false,
         {A1, B1, C1, D1, D2, F1},
         {{"L_CLEAR:A1", {0.2}}},
         {}},
        // 11 Arvo150 vR EngVer
        {{L_CLEAR, L_WHITE, L_BLACK, L_CLEAR_D5, L_CLEAR_D6, L_PROFESSIONAL},
         false,
         {A2, D5, D6, P2},
         {{"L_CLEAR:A2", {0.2}}},
         {{"L_CLEAR:A2", {0}}, {"L_GREY:D4", {0}}, {"L_PROFESSIONAL:P2", {1, 2}}}},
    };
    return table;
}

}  // namespace

const CollectionDefinition& CollectionDefinitionOf(int printerIndex) {
    const auto& table = Definitions();
    // The upper bound follows the table: with 12 entries, 11 passes and 12 throws. The size is
    // cast to int so that both sides of the comparison are signed.
    if (printerIndex < 0 || printerIndex >= static_cast<int>(table.size())) {
        // The text is thrown as a const char*, so a handler for std::exception misses it.
        // CreatePowerTable throws the same text for the same indices, but index 0 has an entry
        // here and no power table there.
        throw "PrintrType is not implemented.";
    }
    // The cast cannot wrap, since negative indices have already been turned away.
    return table[static_cast<std::size_t>(printerIndex)];
}

}  // namespace JovResin
