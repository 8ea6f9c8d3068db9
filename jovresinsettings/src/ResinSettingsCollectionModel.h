#pragma once
// The shared body of the twelve model collections: the four members and the
// Build operations, read from the model's entry in the collection tables.
#include "ResinCollectionTables.h"
#include "ResinSettingsCollectionBase.h"

namespace JovResin {

class ResinSettingsCollectionModel : public ResinSettingsCollectionBase {
  public:
    LayerHeightExclusions BuildLayerHeightExclusions() const override;
    QualityExclusions BuildQualityExclusions() const override;
    void Init() override;
    std::vector<int> BuildMaterialCodes() const override;
    ResinSettingsList BuildResinSettings() const override;
    ResinSettingsList GetResinSettings() const override { return resinSettings_; }
    LayerHeightExclusions GetLayerHeightExclusions() const override {
        return layerHeightExclusions_;
    }
    QualityExclusions GetQualityExclusions() const override { return qualityExclusions_; }
    std::vector<int> GetMaterialCodes() const override { return allowedMaterialCodes_; }

  protected:
    explicit ResinSettingsCollectionModel(const CollectionDefinition& definition)
        : definition_(definition) {}

  private:
    const CollectionDefinition& definition_;
    ResinSettingsList resinSettings_;
    LayerHeightExclusions layerHeightExclusions_;
    QualityExclusions qualityExclusions_;
    std::vector<int> allowedMaterialCodes_;
};

}  // namespace JovResin
