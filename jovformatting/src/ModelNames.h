#pragma once
// Printer model display names and the fixed texts of the formatting library.
// A name matches only when equal byte for byte.
#include <string>
#include <string_view>

namespace JovFormatting {

inline constexpr std::string_view kZerin10A = "Zerin 1.0A";
inline constexpr std::string_view kArvo150vR = "Arvo150 vR";
inline constexpr std::string_view kDurano3400vR = "Durano3400 vR";
inline constexpr std::string_view kZerinUltrafine = "Zerin Ultrafine";
inline constexpr std::string_view kArvo120vR = "Arvo120 vR";
inline constexpr std::string_view kBrisa100vR = "Brisa100 vR";
inline constexpr std::string_view kVemmoTarsaXS = "VEMMO TARSA XS";
inline constexpr std::string_view kArvo100vR = "Arvo100 vR";

inline constexpr std::string_view kModuleVersion = "1.3.0.1";
inline constexpr std::string_view kToolVersion = "1.6.3.1";
inline constexpr std::string_view kInfoText = "NA";

inline constexpr std::string_view kSplintMaterialType = "SPLINT";
inline constexpr std::string_view kTarsaSmileResinKey = "L_TARSASMILE";

/// The models whose layers use the T.85 encoder.
bool UsesJbig85(const std::string& modelName);

/// The Zerin Ultrafine family: Durano3400 vR, Zerin Ultrafine, Brisa100 vR,
/// VEMMO TARSA XS and Arvo100 vR.
bool IsZerinUltrafineFamily(const std::string& modelName);

}  // namespace JovFormatting
