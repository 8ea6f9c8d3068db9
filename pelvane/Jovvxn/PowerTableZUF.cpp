#include "Jovvxn/PowerTableZUF.h"

namespace {

/// Where each of the record's 14 values comes from, relative to the block
/// start (values 13 and 14 are the light flags, absolute).
constexpr int kBlockOffsets[12] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 11, 10};

}  // namespace

int PowerTableZUF::GetLayerPhase(int layer) const {
    return Phase(layer, GetValue(2), GetValue(3));
}

PrintParameterDLP PowerTableZUF::ParameterOf(int layer) const {
    const int phase = GetLayerPhase(layer);
    const int c = kBlockStart[phase];
    PrintParameterDLP record;
    for (int k = 0; k < 12; ++k) record.values[std::size_t(k)] = GetValue(c + kBlockOffsets[k]);
    record.SetValue(13, GetValue(41 + 2 * phase));
    record.SetValue(14, GetValue(42 + 2 * phase));
    return record;
}

std::unique_ptr<PrinterParamterBase> PowerTableZUF::GetParameter(int layer) {
    return std::make_unique<PrintParameterDLP>(ParameterOf(layer));
}

double PowerTableZUF::GetDownDistance(int layer, double layerHeightMm) {
    const int c = kBlockStart[GetLayerPhase(layer)];
    return double(GetValue(c + 2)) + double(GetValue(c + 5)) - 10.0 * layerHeightMm;
}
