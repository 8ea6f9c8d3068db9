#pragma once
// The built-in per-resin settings as data: one entry per resin class.
#include <vector>

#include "ResinSettingsByMaterialBase.h"

namespace JovResin {

/// Heights of one material code that share one quality list.
struct QualityGroup {
    int materialCode;
    std::vector<double> layerHeights;
    std::vector<int> qualities;
};

struct ResinDefinition {
    int resin;
    std::vector<int> materialCodes;
    std::vector<double> layerHeights;
    std::vector<QualityGroup> qualityGroups;
    bool professionalOnly;
};

/// The definition of a resin index; null for 18 (L_BLACK_M2, no settings) and
/// for indices outside 0..24.
const ResinDefinition* FindResinDefinition(int resin);

/// Sets the five members of settings from the definition.
void ApplyResinDefinition(const ResinDefinition& definition, ResinSettingsByMaterialBase* settings);

}  // namespace JovResin
