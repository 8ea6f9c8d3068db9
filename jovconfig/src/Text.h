#pragma once
// Text conversions shared by the settings groups: the byte-per-unit bridge
// between 8-bit and wide texts. Numbers are read and written by
// platform/Numbers.h.
#include <string>
#include <string_view>

namespace JovConfig::text {

/// Each byte becomes one UTF-16 code unit (0 to 255); lossless with Narrow.
std::u16string Widen(std::string_view bytes);
/// Each code unit becomes one byte, its low 8 bits.
std::string Narrow(std::u16string_view wide);

}  // namespace JovConfig::text
