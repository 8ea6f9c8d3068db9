#pragma once
// Power table of the projector (DLP) printers. Row layout: column 1 an
// identifier, 2 the base and 3 the intermediate layer count; three blocks of
// twelve columns from 4 (base), 16 (intermediate) and 28 (normal layers):
// cure time, first lift speed code, distance (0.1 mm) and wait, second lift
// speed code, distance and wait, down speed code, a pass-through value, down
// wait, power, delay-off; 41/42, 43/44, 45/46 the light flags of the three
// phases.
#include "Jovvxn/PowerTableBase.h"

class PowerTableZUF : public PowerTableBase {
  public:
    static constexpr int kBlockStart[3] = {4, 16, 28};

    std::unique_ptr<PrinterParamterBase> GetParameter(int layer) override;
    int GetBaseLayerCount() override { return GetValue(2); }
    int GetIntermediateLayerCount() override { return GetValue(3); }
    /// Distance the platform travels back down after the two lifts of the
    /// layer, in 0.1 mm, for a layer height in mm.
    virtual double GetDownDistance(int layer, double layerHeightMm);

    /// Column of the row held, range-checked.
    int GetValue(int column) const { return ValueAt(table_, column); }
    int GetLayerPhase(int layer) const;

  protected:
    /// The DLP record of the layer's phase from the row held.
    PrintParameterDLP ParameterOf(int layer) const;
};
