/*
 * Stores exposure rows under a text key made from material code, resin, height, quality and
 * variant. Adding, finding and replacing all go through MakeKey, so they agree on what counts as
 * the same combination.
 */
#include "PowerTableBase.h"

#include "CatalogueNames.h"
#include "TextFields.h"
#include "platform/Numbers.h"

namespace JovResin {

void PowerTableBase::AddRow(int materialCode, int resin, double layerHeightMm, int quality,
                            std::vector<int> values, int variant) {
    // The length is read before values is moved from. try_emplace keeps a row already stored under
    // the key, so the first one added wins.
    const int length = static_cast<int>(values.size());
    if (length > maxRowLength_) maxRowLength_ = length;
    rows_.try_emplace(MakeKey(materialCode, resin, layerHeightMm, quality, variant),
                      std::move(values));
}

std::vector<int> PowerTableBase::FindRow(int materialCode, int resin, double layerHeightMm,
                                         int quality, int variant) const {
    auto it = rows_.find(MakeKey(materialCode, resin, layerHeightMm, quality, variant));
    if (it == rows_.end()) return {};
    return it->second;
}

bool PowerTableBase::ReplaceRow(int materialCode, int resin, double layerHeightMm, int quality,
                                int variant, std::vector<int> values) {
    auto it = rows_.find(MakeKey(materialCode, resin, layerHeightMm, quality, variant));
    // Demanding equal length keeps maxRowLength_ valid without recomputing it.
    if (it == rows_.end() || it->second.size() != values.size()) return false;
    it->second = std::move(values);
    return true;
}

std::string PowerTableBase::MakeKey(int materialCode, int resin, double layerHeightMm, int quality,
                                    int variant) {
    std::string key = MaterialCodeNames().Name(materialCode);
    key += '-';
    key += ResinKeyNames().Name(resin);
    key += '-';
    // Heights match by formatted text, not by comparing doubles, so two values that format alike
    // share a row.
    key += jov::platform::FormatFixed6(layerHeightMm);
    key += '-';
    key += QualityNames().Name(quality);
    key += '-';
    key += std::to_string(variant);
    return key;
}

}  // namespace JovResin
