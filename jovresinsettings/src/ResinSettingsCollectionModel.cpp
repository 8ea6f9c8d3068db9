/*
 * Turns a model's table definition into the members that the list methods read. Init runs the four
 * Build operations and stores their results, and the getters then hand out copies.
 */
#include "ResinSettingsCollectionModel.h"

#include "ResinSettingsByMaterialClasses.h"
#include "ResinSettingsByMaterialEngineer.h"

namespace JovResin {

LayerHeightExclusions ResinSettingsCollectionModel::BuildLayerHeightExclusions() const {
    return definition_.layerHeightExclusions;
}

QualityExclusions ResinSettingsCollectionModel::BuildQualityExclusions() const {
    return definition_.qualityExclusions;
}

void ResinSettingsCollectionModel::Init() {
    resinSettings_ = BuildResinSettings();
    layerHeightExclusions_ = BuildLayerHeightExclusions();
    qualityExclusions_ = BuildQualityExclusions();
    allowedMaterialCodes_ = BuildMaterialCodes();
}

std::vector<int> ResinSettingsCollectionModel::BuildMaterialCodes() const {
    return definition_.allowedMaterialCodes;
}

ResinSettingsList ResinSettingsCollectionModel::BuildResinSettings() const {
    ResinSettingsList entries;
    for (int resin : definition_.resins) {
        // A fresh settings object is made per listed resin, so collections do not share entries
        // with each other.
        std::unique_ptr<ResinSettingsByMaterialBase> settings =
            CreateResinSettingsByMaterial(resin);
        if (!settings) continue;  // the tables name only resins that have a class
        if (definition_.engineeringEntries) {
            // The wrapper takes the base class by value, so only the base part of the settings is
            // copied into it.
            entries.push_back(std::make_shared<ResinSettingsByMaterialEngineer>(*settings));
        } else {
            entries.push_back(std::move(settings));
        }
    }
    return entries;
}

}  // namespace JovResin
