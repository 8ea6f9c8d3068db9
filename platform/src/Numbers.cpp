#include "platform/Numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace jov::platform {
namespace {

bool IsCSpace(unsigned c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

unsigned Lower(unsigned c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Works on code units of either width; units above 127 are never digits,
// blanks or letters.
template <typename Char>
std::optional<long long> ParseDigits(std::basic_string_view<Char> text, bool saturate) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const unsigned c = static_cast<unsigned>(text[i]);
        if (c < '0' || c > '9') break;
        any = true;
        if (value <= limit) value = value * 10 + (c - '0');
    }
    if (!any) return std::nullopt;
    const long long result = negative ? -value : value;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
        if (!saturate) return std::nullopt;
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return result;
}

// The magnitude of the decimal number at the start of bytes (no sign).
std::optional<double> ParseMagnitude(const std::string& bytes) {
    for (const char* word : {"infinity", "inf"}) {
        const std::string_view w(word);
        if (bytes.size() >= w.size()) {
            bool same = true;
            for (std::size_t k = 0; k < w.size() && same; ++k)
                same = Lower(static_cast<unsigned char>(bytes[k])) == static_cast<unsigned>(w[k]);
            if (same) return std::numeric_limits<double>::infinity();
        }
    }
    if (bytes.size() >= 3 && Lower(static_cast<unsigned char>(bytes[0])) == 'n' &&
        Lower(static_cast<unsigned char>(bytes[1])) == 'a' &&
        Lower(static_cast<unsigned char>(bytes[2])) == 'n')
        return std::numeric_limits<double>::quiet_NaN();
    // Only a digit or a point followed by a digit starts a number.
    if (bytes.empty()) return std::nullopt;
    const bool digitFirst = bytes[0] >= '0' && bytes[0] <= '9';
    const bool pointFirst =
        bytes[0] == '.' && bytes.size() > 1 && bytes[1] >= '0' && bytes[1] <= '9';
    if (!digitFirst && !pointFirst) return std::nullopt;
    double value = 0;
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc()) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range: the C library's reading (in the C locale) tells overflow,
    // which has no value, from underflow, which reads as the nearest double.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!classic) return std::nullopt;
    const std::string number(begin, stop);
    const double nearest = strtod_l(number.c_str(), nullptr, classic);
    if (std::isinf(nearest)) return std::nullopt;
    return nearest;
}

template <typename Char>
std::optional<double> ParseDouble(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    // The rest up to the first blank or non-ASCII unit, as bytes; the number
    // ends where its syntax does.
    std::string bytes;
    for (; i < text.size(); ++i) {
        const unsigned c = static_cast<unsigned>(text[i]);
        if (c > 127 || IsCSpace(c)) break;
        bytes.push_back(static_cast<char>(c));
    }
    const std::optional<double> magnitude = ParseMagnitude(bytes);
    if (!magnitude) return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

}  // namespace

std::optional<int> ParseLeadingInt(std::string_view text) {
    const auto v = ParseDigits(text, false);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<int> ParseLeadingInt(std::u16string_view text) {
    const auto v = ParseDigits(text, false);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

int ParseSaturatedInt(std::string_view text) {
    return static_cast<int>(ParseDigits(text, true).value_or(0));
}

std::optional<double> ParseLeadingDouble(std::string_view text) {
    return ParseDouble(text);
}

std::optional<double> ParseLeadingDouble(std::u16string_view text) {
    return ParseDouble(text);
}

std::string FormatFixed6(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // "%f" of the largest double has 309 integer digits.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";  // cannot happen with this buffer
    return std::string(buffer, end);
}

}  // namespace jov::platform
