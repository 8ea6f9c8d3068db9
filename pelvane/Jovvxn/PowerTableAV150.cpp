/*
 * Builds a layer's record of 19 values, with kColumns naming the row column that feeds each value
 * in the layer's phase. The row comes from RowFor, the phase from the two layer counts. A column
 * past the row's end throws in ValueAt, so no partly filled record is returned.
 */
#include "Jovvxn/PowerTableAV150.h"

#include <QString>

namespace {

/// Source columns of values 1..19 per phase (base, intermediate, normal);
/// 0 leaves the value 0, a negative entry -a joins columns a and a + 3.
constexpr int kColumns[19][3] = {{4, 5, 6},       {8, 48, 9},   {11, 51, 52},    {12, 53, 13},
                                 {16, 20, 24},    {17, 25, 25}, {14, 15, 15},    {18, 26, 26},
                                 {19, 23, 27},    {14, 15, 15}, {29, 49, 50},    {28, 28, 28},
                                 {-31, -43, -43}, {0, 0, 0},    {-32, -44, -44}, {0, 0, 0},
                                 {30, 36, 42},    {33, 45, 45}, {0, 0, 0}};

}  // namespace

int PowerTableAV150::Join(int first, int second) {
    bool ok = false;
    // No padding is added: 1 and 20 give "120", read as 0x120 = 288.
    const int value = (QString::number(first) + QString::number(second)).toInt(&ok, 16);
    return ok ? value : 0;
}

std::unique_ptr<PrinterParamterBase> PowerTableAV150::GetParameter(int layer) {
    const QList<int>& row = RowFor(layer);
    const int phase = Phase(layer, GetBaseLayerCount(), GetIntermediateLayerCount());
    auto record = std::make_unique<PrintParameterAV150>();
    for (int k = 0; k < 19; ++k) {
        const int source = kColumns[k][phase];
        if (source > 0) {
            record->values[std::size_t(k)] = ValueAt(row, source);
        } else if (source < 0) {
            // Entry -31 joins columns 31 and 34.
            record->values[std::size_t(k)] = Join(ValueAt(row, -source), ValueAt(row, -source + 3));
        }
    }
    return record;
}
