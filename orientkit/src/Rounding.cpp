/*
 * Turns a point into text so that points equal after rounding share one key.
 */
#include "Rounding.h"

#include <charconv>

namespace jov::orient {

std::string MakePointKey(const Vec3& p) {
    std::string key;
    key.reserve(48);
    for (int i = 0; i < 3; ++i) {
        // A double in fixed form has at most 309 digits before the point, which fits.
        char text[400];
        const double r = RoundTo(p[i], 1000.0);
        auto [end, ec] = std::to_chars(text, text + sizeof text, r, std::chars_format::fixed, 6);
        if (ec != std::errc()) end = text;
        std::string_view s(text, static_cast<std::size_t>(end - text));
        if (s.starts_with("-0.000000")) s.remove_prefix(1);
        key.append(s);
    }
    return key;
}

}  // namespace jov::orient
