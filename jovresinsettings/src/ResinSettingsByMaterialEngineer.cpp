#include "ResinSettingsByMaterialEngineer.h"

namespace JovResin {

ResinSettingsByMaterialEngineer::ResinSettingsByMaterialEngineer(
    ResinSettingsByMaterialBase wrapped)
    : wrappedSettings_(std::move(wrapped)) {
    resin = wrappedSettings_.resin;
    materialCodes = wrappedSettings_.materialCodes;
    layerHeights = {0.025, 0.05, 0.1};
    // Own quality table stays empty; qualities come from the wrapped resin.
    professionalOnly = false;
}

std::vector<int> ResinSettingsByMaterialEngineer::GetQualities(int materialCode,
                                                               double layerHeightMm) const {
    return wrappedSettings_.GetQualities(materialCode, layerHeightMm);
}

}  // namespace JovResin
