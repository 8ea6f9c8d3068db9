#include "Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace JovConfig::text {
namespace {

bool IsCSpace(unsigned c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Works on code-unit sequences of either width; units above 127 are never
// digits or blanks.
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
    bool overflow = false;
    for (; i < text.size(); ++i) {
        unsigned c = static_cast<unsigned>(text[i]);
        if (c < '0' || c > '9') break;
        any = true;
        if (value <= limit) value = value * 10 + (c - '0');
        if (value > limit) overflow = true;
    }
    if (!any) return std::nullopt;
    long long result = negative ? -value : value;
    if (overflow || result > std::numeric_limits<int>::max() ||
        result < std::numeric_limits<int>::min()) {
        if (!saturate) return std::nullopt;
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return result;
}

template <typename Char>
std::optional<double> ParseDouble(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned>(text[i]))) ++i;
    // from_chars needs bytes and refuses a leading '+'.
    std::string bytes;
    bool plus = i < text.size() && text[i] == Char('+');
    if (plus) ++i;
    for (; i < text.size() && bytes.size() < 512; ++i) {
        unsigned c = static_cast<unsigned>(text[i]);
        if (c > 127) break;
        bytes.push_back(static_cast<char>(c));
    }
    if (plus && !bytes.empty() && bytes[0] == '-') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value,
                                     std::chars_format::general);
    if (ec != std::errc() || end == bytes.data()) return std::nullopt;
    return value;
}

}  // namespace

std::u16string Widen(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string Narrow(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (char16_t c : wide) out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

std::optional<int> ParseLeadingInt(std::u16string_view text) {
    auto v = ParseDigits(text, false);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<int> ParseLeadingInt(std::string_view text) {
    auto v = ParseDigits(text, false);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

long long ParseAtoi(std::string_view text) {
    return ParseDigits(text, true).value_or(0);
}

std::optional<double> ParseLeadingDouble(std::u16string_view text) {
    return ParseDouble(text);
}
std::optional<double> ParseLeadingDouble(std::string_view text) {
    return ParseDouble(text);
}

std::string FormatInt(int value) {
    return std::to_string(value);
}

std::string FormatUnsigned(int value) {
    return std::to_string(static_cast<std::uint32_t>(value));
}

std::string FormatFixed6(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    return std::string(buffer, end);
}

}  // namespace JovConfig::text
