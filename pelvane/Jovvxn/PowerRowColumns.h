#pragma once
// Positions of the power-table row columns that the program reads by name.

/// The Arvo120 vR's 50-value row: the 47 columns of the projector row (see
/// PowerTableZUF.h), then these three.
namespace Arvo120Row {
constexpr int kSmoothMode = 47;  ///< 1 on, 0 off
constexpr int kScaleX = 48;      ///< X print scale in 1/10000
constexpr int kScaleY = 49;      ///< Y print scale in 1/10000
constexpr int kLength = 50;
}  // namespace Arvo120Row
