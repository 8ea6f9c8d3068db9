#pragma once
// Power table of the Arvo150 vR laser printer: a 56-column row (and its
// 0.1 mm row of the same layout) with base, intermediate and model columns
// for scan speed, power, grey-level scale, light-scan times, waits,
// scan-speed scale and Z-up distance.
#include "Jovvxn/PowerTableZ10A.h"

class PowerTableAV150 : public PowerTableZ10A {
  public:
    std::unique_ptr<PrinterParamterBase> GetParameter(int layer) override;
    int GetBaseLayerCount() override { return ValueAt(RowFor(0), 2); }
    int GetIntermediateLayerCount() override { return ValueAt(RowFor(0), 3); }

    /// The decimal texts of two values joined and read as hexadecimal;
    /// 0 when that is no hexadecimal number.
    static int Join(int first, int second);
};
