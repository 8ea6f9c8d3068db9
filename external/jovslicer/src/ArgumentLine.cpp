/*
 * Turns the argument line into slice options. The line is first split into tokens, then one walk
 * over them pairs each option with the token after it, and last the three threshold lists, which
 * may differ in length, are merged into rows. Nothing here reports an error: a number that cannot
 * be read becomes 0, and the caller has to check the values it needs.
 */
#include "ArgumentLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace jovslicer {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The letter after the dash keeps a negative number such as -5 usable as a value. The cast is
// needed because isalpha is undefined for negative char values.
bool IsOption(const Token& t) {
    return !t.quoted && t.text.size() >= 2 && t.text[0] == '-' &&
           std::isalpha(static_cast<unsigned char>(t.text[1]));
}

// The whole text must be a number: "0.05" reads 0.05, while "0.05mm" and an empty text read 0.
double ReadDouble(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// "800;900;" -> 800, 900; an entry that is not a number reads 0.
std::vector<int> ReadList(const std::string& text) {
    std::vector<int> values;
    std::size_t begin = 0;
    // "800;;900;" gives 800, 0, 900: the empty entry fails to parse, and after the last ";" begin
    // equals the size, so no fourth entry is added.
    while (begin < text.size()) {
        std::size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        int value = 0;
        const char* first = text.data() + begin;
        const char* last = text.data() + end;
        const auto [stop, ec] = std::from_chars(first, last, value);
        values.push_back(ec == std::errc() && stop == last ? value : 0);
        begin = end + 1;
    }
    return values;
}

}  // namespace

std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') ++i;
                token.text.push_back(line[i++]);
            }
            // Without a closing quote i ends one past the size, which still stops the outer loop,
            // and the token runs to the end of the line.
            ++i;  // the closing quote, when there is one
        } else {
            while (i < line.size() && !IsBlank(line[i])) token.text.push_back(line[i++]);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

SliceOptions ParseArguments(const std::string& line) {
    const std::vector<Token> tokens = Tokenize(line);
    SliceOptions options;
    std::vector<int> widths, singles, totals;
    bool firstGiven = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!IsOption(tokens[i])) continue;  // the STL path and stray values
        const std::string& name = tokens[i].text;
        std::string value;
        // "-svg" takes no value, so a plain token after it is skipped by the next round. For the
        // others ++i consumes the value.
        if (name != "-svg" && i + 1 < tokens.size() && !IsOption(tokens[i + 1]))
            value = tokens[++i].text;
        if (name == "-layer_height") {
            options.layerHeight = ReadDouble(value);
        } else if (name == "-first_layer_height") {
            options.firstLayerHeight = ReadDouble(value);
            firstGiven = true;
        } else if (name == "-ojov") {
            options.outputPath = value;
        } else if (name == "-fp_max_width") {
            widths = ReadList(value);
        } else if (name == "-fp_max_single_area") {
            singles = ReadList(value);
        } else if (name == "-fp_max_total_area") {
            totals = ReadList(value);
        }
    }
    // Decided after the loop, so the two heights may come in either order. The negated test also
    // catches NaN.
    if (!firstGiven || !(options.firstLayerHeight > 0))
        options.firstLayerHeight = options.layerHeight;
    const std::size_t rows = std::max({widths.size(), singles.size(), totals.size()});
    options.thresholds.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        if (r < widths.size()) options.thresholds[r].maxWidth = widths[r];
        if (r < singles.size()) options.thresholds[r].maxSingleArea = singles[r];
        if (r < totals.size()) options.thresholds[r].maxTotalArea = totals[r];
    }
    return options;
}

}  // namespace jovslicer
