#pragma once
// The four process-wide vocabularies: printer models, resin keys, material
// codes (with the dental material types) and print qualities.
#include "NameTable.h"

namespace JovResin {

/// 12 model names, indices 0..11.
const NameTable& PrinterModelNames();
/// 25 resin keys (0..24) and "UNKOWN" at 25 in the array only.
const NameTable& ResinKeyNames();
/// 36 material code names, indices 0..35.
const NameTable& MaterialCodeNames();
/// 3 quality names and "UNKNOWN" at 3 in the array only.
const NameTable& QualityNames();

}  // namespace JovResin
