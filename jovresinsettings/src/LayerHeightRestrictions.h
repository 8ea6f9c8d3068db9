/*
 * Declares one rule class per printer family behind the common interface. The measures are fixed
 * at construction and there are no setters, so a different model needs a new object from the
 * factory. Rules that need no data derive from a shared base that reports no minimum.
 */
#pragma once
// The eight layer-height rules. Comparisons with a value that is not a number
// count as false.
#include "ILayerHeightRestriction.h"

namespace JovResin {

// Compares the model measure, scaled by two divisors, with one threshold, and takes the height
// into account only for the coarser limit.
class LayerHeightRestrictionZerin10 final : public ILayerHeightRestriction {
  public:
    LayerHeightRestrictionZerin10(double threshold, double firstDivisor, double secondDivisor,
                                  double modelMeasure, double modelHeight)
        : threshold_(threshold),
          firstDivisor_(firstDivisor),
          secondDivisor_(secondDivisor),
          modelMeasure_(modelMeasure),
          modelHeight_(modelHeight) {}
    double GetMinimumLayerHeight(int resin, int materialCode) const override;
    double GetModelMinimumLayerHeight() const override;

  private:
    // A divisor below 1 enlarges the measure: 0.25 multiplies it by four, so the first test passes
    // at a smaller measure than the second with 0.5.
    double threshold_;
    double firstDivisor_;
    double secondDivisor_;
    double modelMeasure_;
    double modelHeight_;
};

// Depends on the height alone, apart from one resin and code pair that is exempt.
class LayerHeightRestrictionZerin10A final : public ILayerHeightRestriction {
  public:
    explicit LayerHeightRestrictionZerin10A(double modelHeight) : modelHeight_(modelHeight) {}
    double GetMinimumLayerHeight(int resin, int materialCode) const override;
    double GetModelMinimumLayerHeight() const override;

  private:
    double modelHeight_;
};

// Applies its height limit to a few resins under a single material code.
class LayerHeightRestrictionArvo150vR final : public ILayerHeightRestriction {
  public:
    explicit LayerHeightRestrictionArvo150vR(double modelHeight) : modelHeight_(modelHeight) {}
    double GetMinimumLayerHeight(int resin, int materialCode) const override;
    double GetModelMinimumLayerHeight() const override;

  private:
    double modelHeight_;
};

/// The rules without data: no minimum for any model.
class LayerHeightRestrictionUnlimited : public ILayerHeightRestriction {
  public:
    double GetMinimumLayerHeight(int resin, int materialCode) const override;
    double GetModelMinimumLayerHeight() const override { return 0.0; }
};

// The empty classes behave alike; separate types let one printer gain its own rule without
// touching the others.
class LayerHeightRestrictionZerinUltrafine final : public LayerHeightRestrictionUnlimited {};
class LayerHeightRestrictionArvo final : public LayerHeightRestrictionUnlimited {};
class LayerHeightRestrictionArvo120vR final : public LayerHeightRestrictionUnlimited {};
class LayerHeightRestrictionBrisa final : public LayerHeightRestrictionUnlimited {};
class LayerHeightRestrictionDurano3400vR final : public LayerHeightRestrictionUnlimited {};

}  // namespace JovResin
