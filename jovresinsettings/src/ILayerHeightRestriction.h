#pragma once
// The smallest layer height that a printer model may offer for a model of
// given measures.
#include <memory>

namespace JovResin {

class ILayerHeightRestriction {
  public:
    virtual ~ILayerHeightRestriction() = default;
    /// Smallest height (mm) for the resin and material code; 0 means none.
    virtual double GetMinimumLayerHeight(int resin, int materialCode) const = 0;
    /// Smallest height (mm) that the stored model measures allow, any resin.
    virtual double GetModelMinimumLayerHeight() const = 0;
};

/// A new restriction of the printer index (0..11) made with the model's
/// measures. Throws the C string "PrintrType is not implemented." for any
/// other index.
std::unique_ptr<ILayerHeightRestriction> CreateLayerHeightRestriction(int printerIndex,
                                                                      double modelMeasure,
                                                                      double modelHeight);

}  // namespace JovResin
