/*
 * Decides how thin a layer each printer model may offer, and builds the matching rule object from
 * a printer index. Callers use the rule only through the interface: the resin-specific query
 * either exempts the combination with 0 or passes on to the rule that looks at the stored model
 * measures. Just three rules depend on those measures; the remaining printers share the unlimited
 * one.
 */
#include "LayerHeightRestrictions.h"

#include "CatalogueIds.h"

namespace JovResin {

double LayerHeightRestrictionZerin10::GetMinimumLayerHeight(int, int) const {
    return GetModelMinimumLayerHeight();
}

// With the factory's values 1e8, 0.25 and 0.5, the limit starts at a measure of 2.5e7 and can rise
// above 5e7. A measure of 6e7 gives 0.1 at height 120 but 0.05 at height 80; a measure of 2e7
// gives 0.
double LayerHeightRestrictionZerin10::GetModelMinimumLayerHeight() const {
    // The negated comparison sends a measure that is not a number to 0; written with < it would
    // fall through to 0.05.
    if (!(modelMeasure_ / firstDivisor_ >= threshold_)) return 0.0;
    if (modelHeight_ > 100.0 && modelMeasure_ / secondDivisor_ > threshold_) return 0.1;
    return 0.05;
}

double LayerHeightRestrictionZerin10A::GetMinimumLayerHeight(int resin, int materialCode) const {
    if (resin == Resin::L_CASTABLE && materialCode == Code::F1) return 0.0;
    return GetModelMinimumLayerHeight();
}

// The larger bound is tested first and both are strict: height 100 gives 0.05 and height 50 gives
// 0.
double LayerHeightRestrictionZerin10A::GetModelMinimumLayerHeight() const {
    if (modelHeight_ > 100.0) return 0.1;
    if (modelHeight_ > 50.0) return 0.05;
    return 0.0;
}

// Material code A2 with one of three resins is limited by height; other combinations get 0 even
// where GetModelMinimumLayerHeight returns 0.05.
double LayerHeightRestrictionArvo150vR::GetMinimumLayerHeight(int resin, int materialCode) const {
    const bool ruled =
        resin == Resin::L_CLEAR || resin == Resin::L_WHITE || resin == Resin::L_BLACK;
    if (ruled && materialCode == Code::A2) return GetModelMinimumLayerHeight();
    return 0.0;
}

double LayerHeightRestrictionArvo150vR::GetModelMinimumLayerHeight() const {
    return modelHeight_ > 50.0 ? 0.05 : 0.0;
}

double LayerHeightRestrictionUnlimited::GetMinimumLayerHeight(int, int) const {
    return GetModelMinimumLayerHeight();
}

std::unique_ptr<ILayerHeightRestriction> CreateLayerHeightRestriction(int printerIndex,
                                                                      double modelMeasure,
                                                                      double modelHeight) {
    switch (printerIndex) {
        case Printer::Zerin10:
            return std::make_unique<LayerHeightRestrictionZerin10>(1e8, 0.25, 0.5, modelMeasure,
                                                                   modelHeight);
        case Printer::Zerin10A:
            return std::make_unique<LayerHeightRestrictionZerin10A>(modelHeight);
        case Printer::Arvo150vR:
        case Printer::Arvo150vREngVer:
            return std::make_unique<LayerHeightRestrictionArvo150vR>(modelHeight);
        case Printer::Durano3400vR:
            return std::make_unique<LayerHeightRestrictionDurano3400vR>();
        case Printer::ZerinUltrafine:
        case Printer::VemmoTarsaXS:
        case Printer::ZerinUltrafineEngVer:
        case Printer::Zerin10AEngVer:
            return std::make_unique<LayerHeightRestrictionZerinUltrafine>();
        case Printer::Arvo120vR:
            return std::make_unique<LayerHeightRestrictionArvo120vR>();
        case Printer::Brisa100vR:
            return std::make_unique<LayerHeightRestrictionBrisa>();
        case Printer::Arvo100vR:
            return std::make_unique<LayerHeightRestrictionArvo>();
        default:
            // Throws a const char*, which a handler for std::exception does not catch.
            throw "PrintrType is not implemented.";
    }
}

}  // namespace JovResin
