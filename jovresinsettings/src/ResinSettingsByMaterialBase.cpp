#include "ResinSettingsByMaterialBase.h"

#include "CatalogueNames.h"
#include "TextFields.h"
#include "platform/Numbers.h"

namespace JovResin {

QualityTable ResinSettingsByMaterialBase::GetQualityTable() const {
    return qualityTable;
}

std::vector<int> ResinSettingsByMaterialBase::GetQualities(int materialCode,
                                                           double layerHeightMm) const {
    // An index outside the code table has no name, so no key can match it.
    if (MaterialCodeNames().Name(materialCode).empty()) return {};
    auto it = qualityTable.find(MakeQualityKey(materialCode, layerHeightMm));
    if (it == qualityTable.end()) return {};
    return it->second;
}

std::string ResinSettingsByMaterialBase::MakeQualityKey(int materialCode, double layerHeightMm) {
    return MaterialCodeNames().Name(materialCode) + "-" +
           jov::platform::FormatFixed6(layerHeightMm);
}

}  // namespace JovResin
