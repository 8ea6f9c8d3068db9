/*
 * Holds the built-in resin settings as one constant table and copies an entry into a settings
 * object. FindResinDefinition scans the table for a resin index and hands back a pointer into it,
 * or null; ApplyResinDefinition takes such an entry and overwrites the settings, unfolding each
 * quality group into one table key per height. Callers must test the pointer between the two
 * steps, since the second takes a reference. The table is only read once it is built, so applying
 * an entry does not change it.
 */
#include "ResinSettingsTable.h"

#include "CatalogueIds.h"

namespace JovResin {
namespace {

using namespace Code;
using namespace Resin;

// The height lists and the quality groups share these constants, so a height picked from a list is
// the same double as the one its quality key was made from.
constexpr double kH025 = 0.025, kH05 = 0.05, kH1 = 0.1, kH2 = 0.2;

// Built on the first call and kept until process exit, so pointers to entries stay valid between
// calls. A code needs several groups when its heights offer different qualities: E1 of L_CLEAR has
// {0, 2} at 0.025 and 0.05 but only {0} at 0.1.
const std::vector<ResinDefinition>& Definitions() {
    static const std::vector<ResinDefinition> table = {
        {L_CLEAR,
         {A1, E1, A2},
         {kH025, kH05, kH1, kH2},
         {{A1, {kH025, kH05, kH1}, {0, 1}},
          {E1, {kH025, kH05}, {0, 2}},
          {E1, {kH1}, {0}},
          {A2, {kH025, kH05, kH1}, {1}}},
         false},
        {L_CLEAR_D5, {D5}, {kH025, kH05, kH1, kH2}, {{D5, {kH025, kH05, kH1, kH2}, {1}}}, false},
        {L_GREY,
         {A1, E2, D4},
         {kH025, kH05, kH1},
         {{A1, {kH025, kH05, kH1}, {0, 1}},
          {E2, {kH025, kH05, kH1}, {0, 1, 2}},
          {D4, {kH025, kH05, kH1}, {1}}},
         false},
        {L_MAGENTA, {A1}, {kH025, kH05, kH1}, {{A1, {kH025, kH05, kH1}, {0, 1}}}, false},
        {L_BLUE,
         {A1, M3},
         {kH025, kH05, kH1},
         {{A1, {kH025, kH05, kH1}, {0, 1}}, {M3, {kH025, kH05, kH1}, {0, 1, 2}}},
         false},
        {L_WHITE,
         {A1, A2},
         {kH025, kH05, kH1},
         {{A1, {kH025, kH05, kH1}, {0, 1}}, {A2, {kH025, kH05, kH1}, {1}}},
         false},
        {L_FLEX, {B1, B2}, {kH1}, {{B1, {kH1}, {0, 1}}, {B2, {kH1}, {0, 1, 2}}}, false},
        {L_CASTABLE,
         {C1, F1},
         {kH025, kH05, kH1},
         {{C1, {kH025, kH05, kH1}, {0, 1}}, {F1, {kH025, kH05}, {0, 2}}, {F1, {kH1}, {2}}},
         false},
        {L_CASTABLE_F2, {F2}, {kH025, kH05, kH1}, {{F2, {kH025, kH05}, {0, 2}}}, false},
        {L_PURPLE,
         {E1},
         {kH025, kH05, kH1},
         {{E1, {kH025, kH05}, {0, 2}}, {E1, {kH1}, {0}}},
         false},
        {L_PROFESSIONAL,
         {P1, P3, P2},
         {kH025, kH05, kH1},
         {{P1, {kH025, kH05, kH1}, {0}},
          {P3, {kH025, kH05, kH1}, {0}},
          {P2, {kH025, kH05, kH1}, {0, 1, 2}}},
         true},
        {L_RIGID,
         {D1, D3},
         {kH025, kH05, kH1},
         {{D1, {kH05, kH1}, {0, 1}}, {D3, {kH025, kH05, kH1}, {0, 2}}},
         false},
        {L_TOUGH, {D2}, {kH1}, {{D2, {kH1}, {0}}}, false},
        {L_BIOMEDICAL,
         {G1, G2, G3},
         {kH05, kH1},
         {{G1, {kH1}, {0}}, {G2, {kH05, kH1}, {0}}},
         false},
        {L_HIGH_TEMP,
         {K1, K3},
         {kH025, kH05, kH1},
         {{K1, {kH025, kH05}, {0}}, {K3, {kH025, kH05, kH1}, {2}}},
         false},
        {L_TARSASMILE,
         {SPLINT, SPLINTE, TEMP, TEMPA2},
         {kH025, kH05, kH1},
         {{SPLINT, {kH025, kH05, kH1}, {0}},
          {SPLINTE, {kH025, kH05, kH1}, {0}},
          {TEMP, {kH025, kH05, kH1}, {0}},
          {TEMPA2, {kH025, kH05, kH1}, {0}}},
         false},
        {L_TARSAWAX,
         {MODEL, SUGICAL, CAD, TRAY},
         {kH025, kH05, kH1},
         {{MODEL, {kH025, kH05, kH1}, {0}},
          {SUGICAL, {kH025, kH05, kH1}, {0}},
          {CAD, {kH025, kH05, kH1}, {0}},
          {TRAY, {kH025, kH05, kH1}, {0}}},
         false},
        {L_BLACK,
         {M1, A2, E3},
         {kH025, kH05, kH1},
         {{M1, {kH05, kH1}, {0, 2}},
          {A2, {kH025, kH05, kH1}, {1}},
          {E3, {kH025, kH05, kH1}, {0, 2}}},
         false},
        {L_CLEAR_D6, {D6}, {kH025, kH05, kH1, kH2}, {{D6, {kH025, kH05, kH1}, {1}}}, false},
        {L_GREY_28, {E2}, {kH025, kH05, kH1}, {{E2, {kH025, kH05, kH1}, {0, 1, 2}}}, false},
        {L_ORANGE,
         {D1, D3},
         {kH025, kH05, kH1},
         {{D1, {kH05, kH1}, {0, 1}}, {D3, {kH025, kH05, kH1}, {0, 2}}},
         false},
        {L_BROWN, {F2}, {kH025, kH05, kH1}, {{F2, {kH025, kH05}, {0, 2}}}, false},
        {L_ORANGE_K2, {K2}, {kH05, kH1}, {{K2, {kH05, kH1}, {2}}}, false},
        {L_AQUA_GREEN, {G3}, {kH05, kH1}, {{G3, {kH05, kH1}, {2}}}, false},
    };
    return table;
}

}  // namespace

const ResinDefinition* FindResinDefinition(int resin) {
    for (const auto& definition : Definitions()) {
        // The address is that of the table's own entry, because the loop binds by reference; a
        // copy would dangle after the return.
        if (definition.resin == resin) return &definition;
    }
    return nullptr;
}

void ApplyResinDefinition(const ResinDefinition& definition,
                          ResinSettingsByMaterialBase* settings) {
    settings->resin = definition.resin;
    settings->materialCodes = definition.materialCodes;
    settings->layerHeights = definition.layerHeights;
    // The other members are replaced by assignment, but the keys below are added one at a time, so
    // keys of a resin applied earlier would survive without this.
    settings->qualityTable.clear();
    for (const auto& group : definition.qualityGroups) {
        for (double height : group.layerHeights) {
            // The group {E1, {0.025, 0.05}, {0, 2}} gives two keys, each with its own copy of {0,
            // 2}. If two groups named the same code and height, the later one would win.
            settings->qualityTable[ResinSettingsByMaterialBase::MakeQualityKey(
                group.materialCode, height)] = group.qualities;
        }
    }
    settings->professionalOnly = definition.professionalOnly;
}

}  // namespace JovResin
