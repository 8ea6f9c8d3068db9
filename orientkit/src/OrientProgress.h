#pragma once
// The progress callback of the single-call exports.
namespace jov::orient {
/// percent done; the flag is false when handed over, set it to ask for a stop.
using OrientProgressCallback = void (*)(float percent, bool* cancel);
}  // namespace jov::orient
