#include "TextNumbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace jovmesh::io {
namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Parses an optionally signed floating-point prefix; false when none.
template <typename Real>
bool ParseSignedPrefix(std::string_view text, bool allowSpecial, Real* value) {
    *value = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    const char first = text[i];
    const bool numeric = (first >= '0' && first <= '9') || first == '.';
    if (!numeric && !allowSpecial) return false;
    // A second sign is not part of a number ("+-1" reads nothing).
    if (first == '+' || first == '-') return false;
    Real parsed = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as strtod does.
        std::string_view rest = text.substr(i);
        const std::size_t e = rest.find_first_of("eE");
        const bool negativeExponent =
            e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
        parsed = negativeExponent ? Real(0) : std::numeric_limits<Real>::infinity();
    } else if (result.ec != std::errc()) {
        return false;
    }
    *value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool ParseDoubleWord(std::string_view word, double* value) {
    return ParseSignedPrefix(word, false, value);
}

bool ParseFloatWord(std::string_view word, float* value) {
    return ParseSignedPrefix(word, false, value);
}

float NarrowToFloat(double value) {
    // Halfway between the largest float and the next power of two: values
    // below it round to the largest float, from it on they overflow.
    constexpr double kBeyond = double(std::numeric_limits<float>::max()) + 0x1p103;
    if (value >= kBeyond) return std::numeric_limits<float>::infinity();
    if (value <= -kBeyond) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

double AtofPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    double value = 0;
    ParseSignedPrefix(text.substr(i), true, &value);
    return value;
}

int AtoiPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

}  // namespace jovmesh::io
