/*
 * Answers what one printer model offers by walking the resin entries in their stored order and
 * dropping what the model rules out. The data comes only through the virtual getters, so a derived
 * class must have filled its members with Init before these lists mean anything. Both exclusion
 * checks share one text key made from resin and material code, and the list methods call them for
 * each height or quality. An unknown resin gives an empty list, not an error.
 */
#include "ResinSettingsCollectionBase.h"

#include <algorithm>

#include "CatalogueNames.h"

namespace JovResin {

std::vector<int> ResinSettingsCollectionBase::ListResins(bool professional) const {
    std::vector<int> resins;
    for (const auto& entry : GetResinSettings()) {
        if (!professional && entry->professionalOnly) continue;
        resins.push_back(entry->resin);
    }
    return resins;
}

std::vector<int> ResinSettingsCollectionBase::ListMaterialCodes(int resin) const {
    const std::vector<int> allowed = GetMaterialCodes();
    std::vector<int> codes;
    for (const auto& entry : GetResinSettings()) {
        if (entry->resin != resin) continue;
        for (int code : entry->materialCodes) {
            // Keeps the entry's own code order; a code that two entries of the resin share comes
            // back twice.
            if (std::find(allowed.begin(), allowed.end(), code) != allowed.end()) {
                codes.push_back(code);
            }
        }
    }
    return codes;
}

std::vector<double> ResinSettingsCollectionBase::ListLayerHeights(int resin,
                                                                  int materialCode) const {
    std::vector<double> heights;
    for (const auto& entry : GetResinSettings()) {
        if (entry->resin != resin) continue;
        for (int code : entry->materialCodes) {
            if (code != materialCode) continue;
            for (double height : entry->layerHeights) {
                if (!IsLayerHeightExcluded(resin, materialCode, height)) heights.push_back(height);
            }
        }
    }
    return heights;
}

std::vector<int> ResinSettingsCollectionBase::ListQualities(int resin, int materialCode,
                                                            double layerHeightMm) const {
    std::vector<int> qualities;
    for (const auto& entry : GetResinSettings()) {
        // Each matching entry replaces the result of the one before, whereas codes and heights are
        // gathered from all of them.
        if (entry->resin == resin) qualities = entry->GetQualities(materialCode, layerHeightMm);
    }
    std::vector<int> allowed;
    for (int quality : qualities) {
        if (!IsQualityExcluded(resin, materialCode, quality)) allowed.push_back(quality);
    }
    return allowed;
}

bool ResinSettingsCollectionBase::IsLayerHeightExcluded(int resin, int materialCode,
                                                        double layerHeightMm) const {
    // The getter returns by value, so this local copy must live as long as the iterator into it.
    const LayerHeightExclusions exclusions = GetLayerHeightExclusions();
    auto it = exclusions.find(MakeExclusionKey(resin, materialCode));
    if (it == exclusions.end()) return false;
    // Exact comparison: the tables use the same constants as the entries.
    return std::find(it->second.begin(), it->second.end(), layerHeightMm) != it->second.end();
}

bool ResinSettingsCollectionBase::IsQualityExcluded(int resin, int materialCode,
                                                    int quality) const {
    const QualityExclusions exclusions = GetQualityExclusions();
    auto it = exclusions.find(MakeExclusionKey(resin, materialCode));
    // A pair without an entry in the table has no exclusions, so everything is offered.
    if (it == exclusions.end()) return false;
    return std::find(it->second.begin(), it->second.end(), quality) != it->second.end();
}

std::string ResinSettingsCollectionBase::MakeExclusionKey(int resin, int materialCode) {
    return ResinKeyNames().Name(resin) + ":" + MaterialCodeNames().Name(materialCode);
}

}  // namespace JovResin
