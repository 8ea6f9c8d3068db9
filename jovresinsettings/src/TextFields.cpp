#include "TextFields.h"

#include <charconv>
#include <limits>

namespace JovResin {

std::string FormatFixed6(double value) {
    // "%f" of the largest double has 309 integer digits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

std::string FormatJudgeLevelHeight(double value) {
    std::string text = FormatFixed6(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<int> ParseLeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhitespace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    long long value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            value = value * 10 + (text[i] - '0');
            if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
                overflow = true;
        }
    }
    if (i == digitsStart || overflow) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<double> ParseLeadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhitespace(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;  // from_chars takes no plus sign
    double value = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

std::string RemoveWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!IsWhitespace(c)) out.push_back(c);
    }
    return out;
}

std::vector<std::string> SplitFields(std::string_view text, std::string_view separator) {
    std::vector<std::string> fields;
    if (separator.empty()) return fields;
    std::size_t pos;
    while ((pos = text.find(separator)) != std::string_view::npos) {
        fields.emplace_back(text.substr(0, pos));
        text.remove_prefix(pos + separator.size());
    }
    if (!fields.empty() && !text.empty()) fields.emplace_back(text);
    return fields;
}

}  // namespace JovResin
