/*
 * Builds laser records from one of two rows, the normal one or the 0.1 mm one, plus the extra
 * table for intermediate layers. RowFor() makes the choice for each layer, and the layer counts
 * then decide which phase's columns are copied.
 */
#include "Jovvxn/PowerTableZ10A.h"

void PowerTableZ10A::LoadTable(const ResinData& settings) {
    PowerTableBase::LoadTable(settings);
    // Same combination with the height fixed at 0.1 mm, whatever settings.layerHeight says.
    lowResolutionTable_ = FetchRow(MaterialCodeToText(settings.materialCode), settings.resinIndex,
                                   0.1, settings.qualityIndex, settings.rowLevel);
}

const QList<int>& PowerTableZ10A::RowFor(int layer) const {
    // With the switch on and the default count of 100, layers 0 to 99 read the 0.1 mm row and
    // layer 100 the normal one.
    return lowResolution_ && layer < lowResolutionLayers_ ? lowResolutionTable_ : table_;
}

int PowerTableZ10A::Extra(int index) const {
    return index < extraTable_.size() ? extraTable_.at(index) : 0;
}

int PowerTableZ10A::GetBaseLayerCount() {
    // Asks for layer 0, so the count follows the resolution switch.
    return ValueAt(RowFor(0), 2);
}

int PowerTableZ10A::GetIntermediateLayerCount() {
    return Extra(0);
}

std::unique_ptr<PrinterParamterBase> PowerTableZ10A::GetParameter(int layer) {
    const QList<int>& row = RowFor(layer);
    const int phase = Phase(layer, GetBaseLayerCount(), GetIntermediateLayerCount());
    // Without an extra table the intermediate count is 0, so only normal layers need the fallback
    // to the base columns.
    const bool noExtra = extraTable_.isEmpty();
    auto record = std::make_unique<PrintParameterZ10A>();
    auto col = [&row](int column) { return ValueAt(row, column); };
    switch (phase) {
        case 0:
            record->SetValue(1, col(3));
            record->SetValue(2, col(7));
            record->SetValue(4, col(11));
            record->SetValue(11, col(16));
            record->SetValue(12, col(15));
            break;
        case 1:
            record->SetValue(1, Extra(2));
            record->SetValue(2, Extra(1));
            record->SetValue(4, col(12));
            record->SetValue(11, Extra(3));
            record->SetValue(12, Extra(5));
            break;
        default:
            record->SetValue(1, col(5));
            record->SetValue(2, col(8));
            record->SetValue(4, col(12));
            record->SetValue(11, noExtra ? col(16) : Extra(4));
            record->SetValue(12, noExtra ? col(15) : Extra(6));
            break;
    }
    if (solidMode_) {
        // The solid-mode value is the last hexadecimal digit of its column.
        const int digit = col(phase == 0 ? 13 : 14) & 0xF;
        record->SetValue(7, digit);
        record->SetValue(10, digit);
    }
    return record;
}
