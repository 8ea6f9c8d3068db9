/*
 * Reads a resin parameter text file into memory and answers lookups from it. Read loads the lines,
 * drops blank and comment lines, and then fills two groups of maps: four parallel maps of integer
 * columns for the judge level table, and one map of comma-joined text for the power table. Both
 * table readers search the same compacted lines for their own marker line, so the sections may
 * come in either order in the file. Lookups reflect the last Read that got past loading the file.
 */
#include "jovresinsettings/ResinParameterParser.h"

#include <filesystem>
#include <fstream>

#include "TextFields.h"
#include "platform/Numbers.h"

namespace JovResin {
namespace {

/// The file's lines (the path's bytes are its UTF-8 form), split at each line feed; a CR before the
/// line feed is part of the line ending, not of the line.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    // Only regular files: a folder cannot be read, and a FIFO or device could
    // block or never end.
    std::error_code ec;
    // The overload with an error code reports a missing path as false instead of throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return false;
    // Binary mode keeps the bytes as they are on every platform, so the CR is removed by hand
    // below.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return false;
    std::string line;
    lines->clear();
    // A last line without a line feed is still delivered, and a final line feed adds no extra
    // empty line.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    // Reaching the end of the file sets the eof and fail bits as a matter of course; only the bad
    // bit tells of a real read error.
    return !in.bad();
}

}  // namespace

ResinParameterParser::ResinParameterParser() = default;
ResinParameterParser::~ResinParameterParser() = default;
ResinParameterParser::ResinParameterParser(const ResinParameterParser& other) = default;
ResinParameterParser::ResinParameterParser(ResinParameterParser&& other) noexcept = default;
ResinParameterParser& ResinParameterParser::operator=(const ResinParameterParser& other) = default;
ResinParameterParser& ResinParameterParser::operator=(ResinParameterParser&& other) noexcept =
    default;

// Returns 0 on success, 1 when the file cannot be loaded, 2 when the judge level table is missing
// or malformed, and 3 for the same in the power table. If ReadLines returns false, the earlier
// contents stay. After 2 or 3 they are gone, and entries stored before the failing one remain.
int ResinParameterParser::Read(std::string path) {
    try {
        std::vector<std::string> lines;
        if (!ReadLines(path, &lines)) return 1;
        Reset();
        CompactLines(lines);
        // The lines are stored only after compaction, so GetLine and GetNumberOfLines count kept
        // lines, not lines of the file. They are available even when a table reader fails.
        lines_ = std::move(lines);
        if (!ReadJudgeLevelTable(lines_)) return 2;
        if (!ReadPowerTable(lines_)) return 3;
        return 0;
    } catch (...) {
        // Only memory exhaustion can get here; report the file as unreadable.
        return 1;
    }
}

int ResinParameterParser::GetNumberOfLines() {
    return static_cast<int>(lines_.size());
}

std::string ResinParameterParser::GetLine(int index) {
    // Kept lines are never empty, so an empty result means that the index was out of range.
    if (index < 0 || index >= GetNumberOfLines()) return {};
    return lines_[static_cast<std::size_t>(index)];
}

std::string ResinParameterParser::GetPowerTable(std::string part1, std::string part2,
                                                std::string part3, std::string part4,
                                                std::string part5) {
    // The parts must match the stored text exactly: "0.1" and "0.10" are different keys. An empty
    // result means an unknown key or a row stored with a count of 0.
    auto it = powerEntries_.find(ToKey(part1, part2, part3, part4, part5));
    return it == powerEntries_.end() ? std::string() : it->second;
}

void ResinParameterParser::CompactLines(std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (auto& line : lines) {
        // This test must come first, because front() on an empty string is undefined.
        if (RemoveWhitespace(line).empty()) continue;
        // Only a semicolon in the very first column marks a comment; a line with a space before it
        // is kept as data.
        if (line.front() == ';') continue;
        kept.push_back(std::move(line));
    }
    lines = std::move(kept);
}

// Expects the marker line, a block count, and then the blocks. A block is a header with its row
// count and four key parts, followed by rows of exactly four integers. The header "2,A,B,C,D" with
// the rows "1,2,3,4" and "5,6,7,8" gives the key "A-B-C-D" and the columns {1,5}, {2,6}, {3,7} and
// {4,8}.
bool ResinParameterParser::ReadJudgeLevelTable(const std::vector<std::string>& lines) {
    const int marker = FindString(lines, "SlicingJudgeLevelTable");
    if (marker < 0) return false;
    std::size_t next = static_cast<std::size_t>(marker) + 1;
    if (next >= lines.size()) return false;
    const std::optional<int> blocks = jov::platform::ParseLeadingInt(lines[next++]);
    if (!blocks) return false;
    for (int block = 0; block < *blocks; ++block) {
        if (next >= lines.size()) return false;
        const std::vector<std::string> header = SplitAndTrim(lines[next++], ",");
        // Further header fields are allowed and ignored, while a data row must have its exact
        // field count.
        if (header.size() < 5) return false;
        const std::optional<int> rows = jov::platform::ParseLeadingInt(header[0]);
        if (!rows) return false;
        // Declared inside the loop so that each block starts with empty columns; they are moved
        // away at its end.
        std::vector<int> columns[4];
        for (int row = 0; row < *rows; ++row) {
            if (next >= lines.size()) return false;
            const std::vector<std::string> fields = SplitAndTrim(lines[next++], ",");
            if (fields.size() != 4) return false;
            for (std::size_t j = 0; j < 4; ++j) {
                const std::optional<int> value = jov::platform::ParseLeadingInt(fields[j]);
                if (!value) return false;
                columns[j].push_back(*value);
            }
        }
        if (!AddLevelTable(ToKey(header[1], header[2], header[3], header[4]), std::move(columns[0]),
                           std::move(columns[1]), std::move(columns[2]), std::move(columns[3]))) {
            return false;
        }
    }
    return true;
}

// Expects the marker line, a row count, and then rows of five key parts, a value count and the
// values. A row with count 3 must have 3 + 6 = 9 fields.
bool ResinParameterParser::ReadPowerTable(const std::vector<std::string>& lines) {
    const int marker = FindString(lines, "PowerTable");
    if (marker < 0) return false;
    std::size_t next = static_cast<std::size_t>(marker) + 1;
    if (next >= lines.size()) return false;
    const std::optional<int> rows = jov::platform::ParseLeadingInt(lines[next++]);
    if (!rows) return false;
    for (int row = 0; row < *rows; ++row) {
        if (next >= lines.size()) return false;
        const std::vector<std::string> fields = SplitAndTrim(lines[next++], ",");
        if (fields.size() < 6) return false;
        const std::optional<int> count = jov::platform::ParseLeadingInt(fields[5]);
        if (!count) return false;
        // 64-bit so that a count near INT_MAX cannot overflow.
        if (static_cast<long long>(fields.size()) != static_cast<long long>(*count) + 6) {
            return false;
        }
        // The integers are only checked here; the row is stored as text, so fields 7, 8 and 9
        // become "7,8,9".
        if (!IsPowerTableAllInteger(fields, 6)) return false;
        std::string values;
        for (std::size_t i = 6; i < fields.size(); ++i) {
            if (i > 6) values += ',';
            values += fields[i];
        }
        if (!AddPowerTable(ToKey(fields[0], fields[1], fields[2], fields[3], fields[4]),
                           std::move(values))) {
            return false;
        }
    }
    return true;
}

bool ResinParameterParser::IsPowerTableAllInteger(const std::vector<std::string>& fields,
                                                  int first) {
    // A negative start is taken as 0, and a start past the last field checks nothing and gives
    // true.
    for (std::size_t i = first < 0 ? 0 : static_cast<std::size_t>(first); i < fields.size(); ++i) {
        if (!jov::platform::ParseLeadingInt(fields[i])) return false;
    }
    return true;
}

// Gives the index of the first line that equals the marker once tabs are removed, or -1. Spaces
// count, so a line with a space before the marker does not match, and neither does a longer line
// that contains it.
int ResinParameterParser::FindString(const std::vector<std::string>& lines, std::string marker) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string stripped;
        for (char c : lines[i]) {
            if (c != '\t' && c != '\n') stripped.push_back(c);
        }
        if (stripped == marker) return static_cast<int>(i);
    }
    return -1;
}

std::string ResinParameterParser::ToKey(std::string part1, std::string part2, std::string part3,
                                        std::string part4) {
    return part1 + "-" + part2 + "-" + part3 + "-" + part4;
}

std::string ResinParameterParser::ToKey(std::string part1, std::string part2, std::string part3,
                                        std::string part4, std::string part5) {
    return part1 + "-" + part2 + "-" + part3 + "-" + part4 + "-" + part5;
}

std::vector<std::string> ResinParameterParser::SplitAndTrim(std::string line,
                                                            std::string separator) {
    std::vector<std::string> fields = SplitFields(line, separator);
    for (auto& field : fields) field = RemoveWhitespace(field);
    return fields;
}

// Leaves lines_ alone, which Read replaces itself. Without this step a second Read would fail on
// keys left by the first.
void ResinParameterParser::Reset() {
    levelColumn1_.clear();
    levelColumn2_.clear();
    levelColumn3_.clear();
    levelColumn4_.clear();
    powerEntries_.clear();
}

bool ResinParameterParser::AddLevelTable(std::string key, std::vector<int> column1,
                                         std::vector<int> column2, std::vector<int> column3,
                                         std::vector<int> column4) {
    // The four maps hold the same keys, so testing one is enough. A repeated key rejects the whole
    // file, and Read returns 2.
    if (levelColumn1_.count(key) != 0) return false;
    levelColumn1_.emplace(key, std::move(column1));
    levelColumn2_.emplace(key, std::move(column2));
    levelColumn3_.emplace(key, std::move(column3));
    // The key is moved only in the last insertion, because the three before it still need its
    // text.
    levelColumn4_.emplace(std::move(key), std::move(column4));
    return true;
}

bool ResinParameterParser::AddPowerTable(std::string key, std::string values) {
    // emplace keeps an existing entry and reports false, so a repeated key makes Read return 3.
    return powerEntries_.emplace(std::move(key), std::move(values)).second;
}

}  // namespace JovResin
