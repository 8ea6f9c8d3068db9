#pragma once
// Power table of the Zerin 1.0A laser printer. Row layout: 2 base layer
// count, 3 base and 5 model scan speed, 7 base and 8 model power, 11/12 the
// fourth record value of base/other layers, 13/14 their solid-mode values,
// 15 the base motion code, 16 the base scan-speed scale x 10. The first
// lowResolutionLayers layers may use the 0.1 mm row instead; the extra table
// (from open-mode profiles only) carries the intermediate layers.
#include "Jovvxn/PowerTableBase.h"

class PowerTableZ10A : public PowerTableBase {
  public:
    /// The base load, then the 0.1 mm row of the same combination.
    void LoadTable(const ResinData& settings) override;
    std::unique_ptr<PrinterParamterBase> GetParameter(int layer) override;
    int GetBaseLayerCount() override;
    int GetIntermediateLayerCount() override;

    void SetLowResolution(bool on) { lowResolution_ = on; }
    void Set100umLayerCount(int count) { lowResolutionLayers_ = count; }
    void SetSolidMode(bool on) { solidMode_ = on; }
    void SetLowResolutionTable(const QList<int>& row) { lowResolutionTable_ = row; }
    void SetExtraTable(const QList<int>& extra) { extraTable_ = extra; }
    const QList<int>& LowResolutionTable() const { return lowResolutionTable_; }
    const QList<int>& ExtraTable() const { return extraTable_; }

  protected:
    /// The row a layer reads: the 0.1 mm row for the first layers when the
    /// low-resolution switch is on.
    const QList<int>& RowFor(int layer) const;
    /// Extra entry; 0 past the end.
    int Extra(int index) const;

  private:
    bool lowResolution_ = false;
    int lowResolutionLayers_ = 100;
    bool solidMode_ = false;
    QList<int> lowResolutionTable_;
    QList<int> extraTable_;
};
