#pragma once
// The built-in resin catalogue of every printer model, as data.
#include <vector>

#include "ResinSettingsCollectionBase.h"

namespace JovResin {

struct CollectionDefinition {
    std::vector<int> resins;  // resin indices in offering order
    bool engineeringEntries;  // wrap every entry as an engineering entry
    std::vector<int> allowedMaterialCodes;
    LayerHeightExclusions layerHeightExclusions;
    QualityExclusions qualityExclusions;
};

/// The definition of printer index 0..11; throws the C string
/// "PrintrType is not implemented." for any other index.
const CollectionDefinition& CollectionDefinitionOf(int printerIndex);

}  // namespace JovResin
