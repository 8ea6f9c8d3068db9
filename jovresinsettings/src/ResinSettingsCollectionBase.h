#pragma once
// The resin catalogue of one printer model: which resins it offers, in which
// order, which material codes it accepts, and which layer heights and
// qualities it excludes per resin and code.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ResinSettingsByMaterialBase.h"

namespace JovResin {

/// The model's resin entries in offering order. Entries never change once
/// built, so a copy of the list shares them; an engineering entry keeps
/// answering from its wrapped settings.
using ResinSettingsList = std::vector<std::shared_ptr<const ResinSettingsByMaterialBase>>;
/// Exclusion key ("L_CLEAR:A1") to the layer heights (mm) that are not offered.
using LayerHeightExclusions = std::map<std::string, std::vector<double>>;
/// Exclusion key to the quality indices that are not offered.
using QualityExclusions = std::map<std::string, std::vector<int>>;

class ResinSettingsCollectionBase {
  public:
    virtual ~ResinSettingsCollectionBase() = default;
    virtual LayerHeightExclusions BuildLayerHeightExclusions() const { return {}; }
    virtual QualityExclusions BuildQualityExclusions() const { return {}; }
    /// Fills the members from the four Build operations.
    virtual void Init() = 0;
    virtual std::vector<int> BuildMaterialCodes() const = 0;
    virtual ResinSettingsList BuildResinSettings() const = 0;
    virtual ResinSettingsList GetResinSettings() const = 0;
    virtual LayerHeightExclusions GetLayerHeightExclusions() const = 0;
    virtual QualityExclusions GetQualityExclusions() const = 0;
    virtual std::vector<int> GetMaterialCodes() const = 0;

    /// Resin indices in offering order; entries marked professional only are
    /// skipped unless professional is true. A resin listed twice comes twice.
    std::vector<int> ListResins(bool professional) const;
    /// The allowed material codes of every entry of the resin, in entry order.
    std::vector<int> ListMaterialCodes(int resin) const;
    /// The heights of every entry of the resin that offers the code, minus the
    /// excluded ones. The allowed codes are not consulted.
    std::vector<double> ListLayerHeights(int resin, int materialCode) const;
    /// The qualities of the last entry of the resin for code and height, minus
    /// the excluded ones.
    std::vector<int> ListQualities(int resin, int materialCode, double layerHeightMm) const;
    bool IsLayerHeightExcluded(int resin, int materialCode, double layerHeightMm) const;
    bool IsQualityExcluded(int resin, int materialCode, int quality) const;

    /// Resin key, ":" and material code name.
    static std::string MakeExclusionKey(int resin, int materialCode);
};

/// A new collection of the printer index (0..11) with Init already run.
/// Throws the C string "PrintrType is not implemented." for any other index.
std::unique_ptr<ResinSettingsCollectionBase> CreateResinSettingsCollection(int printerIndex);

}  // namespace JovResin
