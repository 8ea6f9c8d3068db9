/*
 * Turns heights into trimmed text and cuts parameter text into fields, each function working on
 * its arguments alone with no shared state.
 */
#include "TextFields.h"

#include "platform/Numbers.h"

namespace JovResin {
namespace {

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string FormatJudgeLevelHeight(double value) {
    std::string text = jov::platform::FormatFixed6(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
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
    // An empty separator is found at position 0 and removes nothing, so the loop below would never
    // end.
    if (separator.empty()) return fields;
    std::size_t pos;
    while ((pos = text.find(separator)) != std::string_view::npos) {
        fields.emplace_back(text.substr(0, pos));
        text.remove_prefix(pos + separator.size());
    }
    // With "," the text "a,b" gives a and b, "a," gives only a, and "a" gives nothing.
    if (!fields.empty() && !text.empty()) fields.emplace_back(text);
    return fields;
}

}  // namespace JovResin
