#pragma once
// The Arvo120 vR: the DLP row plus column 47 (smooth mode, non-zero on) and
// 48, 49 (X and Y print scale in 1/10000). Lift distances are sent in units
// of 10^-scaleExponent mm.
#include <QSizeF>

#include "Jovvxn/PowerTableZUF.h"

class PowerTableAV120 : public PowerTableZUF {
  public:
    std::unique_ptr<PrinterParamterBase> GetParameter(int layer) override;
    int GetScaleExponent() const override { return scaleExponent_; }
    /// In 10^-4 mm.
    double GetDownDistance(int layer, double layerHeightMm) override;

    /// Overwrites one column of the row held.
    void SetValue(int column, int value);
    QSizeF GetScale() const;
    bool IsSmoothMode() const;

  private:
    /// A distance column (0.1 mm) in 10^-scaleExponent mm, truncated.
    int Scaled(int tenthsMm) const;

    int scaleExponent_ = 4;
};
