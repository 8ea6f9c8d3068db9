/*
 * Sorts model names into two overlapping groups: Durano3400 vR is only in the family, Arvo120 vR
 * and Arvo150 vR only use the encoder.
 */
#include "ModelNames.h"

namespace JovFormatting {

bool UsesJbig85(const std::string& m) {
    return m == kZerinUltrafine || m == kBrisa100vR || m == kVemmoTarsaXS || m == kArvo100vR ||
           m == kArvo120vR || m == kArvo150vR;
}

bool IsZerinUltrafineFamily(const std::string& m) {
    return m == kDurano3400vR || m == kZerinUltrafine || m == kBrisa100vR || m == kVemmoTarsaXS ||
           m == kArvo100vR;
}

}  // namespace JovFormatting
