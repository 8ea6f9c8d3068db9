/*
 * Copies text between byte and wide strings unit by unit, with no character decoding.
 */
#include "Text.h"

namespace JovConfig::text {
std::u16string Widen(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // Without the unsigned char step, byte 0xE9 could sign-extend to 0xFFE9.
    for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string Narrow(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (char16_t c : wide) out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

}  // namespace JovConfig::text
