#include "Jovvxn/PowerTableAV120.h"

#include <cmath>

#include "Jovvxn/PowerRowColumns.h"

int PowerTableAV120::Scaled(int tenthsMm) const {
    const int unit = int(std::pow(10.0, scaleExponent_));
    return int(unit * (tenthsMm / 10.0));
}

std::unique_ptr<PrinterParamterBase> PowerTableAV120::GetParameter(int layer) {
    PrintParameterDLP record = ParameterOf(layer);
    record.SetValue(3, Scaled(record.Value(3)));
    record.SetValue(9, Scaled(record.Value(9)));
    return std::make_unique<PrintParameterDLP>(record);
}

double PowerTableAV120::GetDownDistance(int layer, double layerHeightMm) {
    const int c = kBlockStart[GetLayerPhase(layer)];
    return double(Scaled(GetValue(c + 2))) + double(Scaled(GetValue(c + 5))) -
           10000.0 * layerHeightMm;
}

void PowerTableAV120::SetValue(int column, int value) {
    // The smart-peeling table writes its own down waits into a row of the
    // documented length; a shorter one is a fault of the row, reported.
    if (column < 0 || column >= table_.size()) ValueAt(table_, column);
    table_[column] = value;
}

namespace {

/// The value in single precision. Kept out of line: GCC 12's vectoriser
/// drops the narrowing of a pair of such casts.
[[gnu::noinline]] float Narrowed(double value) {
    return float(value);
}

}  // namespace

QSizeF PowerTableAV120::GetScale() const {
    return QSizeF(Narrowed(GetValue(Arvo120Row::kScaleX) / 10000.0),
                  Narrowed(GetValue(Arvo120Row::kScaleY) / 10000.0));
}

bool PowerTableAV120::IsSmoothMode() const {
    return GetValue(Arvo120Row::kSmoothMode) != 0;
}
