#pragma once
// The settings of one resin: the material codes it is used with, the layer
// heights it can be printed at, and the print qualities allowed per code and
// height.
#include <map>
#include <string>
#include <vector>

namespace JovResin {

/// Quality key ("A1-0.025000") to the allowed quality indices, ascending.
using QualityTable = std::map<std::string, std::vector<int>>;

class ResinSettingsByMaterialBase {
  public:
    ResinSettingsByMaterialBase() = default;
    ResinSettingsByMaterialBase(const ResinSettingsByMaterialBase&) = default;
    ResinSettingsByMaterialBase(ResinSettingsByMaterialBase&&) = default;
    ResinSettingsByMaterialBase& operator=(const ResinSettingsByMaterialBase&) = default;
    ResinSettingsByMaterialBase& operator=(ResinSettingsByMaterialBase&&) = default;

    /// A copy of the own quality table.
    virtual QualityTable GetQualityTable() const;
    virtual ~ResinSettingsByMaterialBase() = default;
    /// The qualities stored under the key of code and height; empty when the
    /// table has no such key. A code outside 0..35 finds nothing.
    virtual std::vector<int> GetQualities(int materialCode, double layerHeightMm) const;

    /// The material code name, "-" and the height printed with "%f".
    static std::string MakeQualityKey(int materialCode, double layerHeightMm);

    int resin = 0;
    std::vector<int> materialCodes;
    std::vector<double> layerHeights;  // mm, ascending
    QualityTable qualityTable;
    bool professionalOnly = false;
};

}  // namespace JovResin
