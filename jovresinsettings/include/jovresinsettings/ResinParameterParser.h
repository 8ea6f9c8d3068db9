#pragma once
// Reader of the resin parameter file: a comma-separated text file with a
// "SlicingJudgeLevelTable" section and a "PowerTable" section.
//
// Format (lines end in LF or CR LF; a last line without line feed counts):
//   - Lines that are empty after removing all white space, and lines whose
//     first character is ';', are dropped before anything is parsed.
//   - A line splits at each ','; every white-space character inside a field
//     is removed. A line without ',' has no fields; a ',' that ends the line
//     adds no field.
//   - Integers are read by their leading part: optional white space, optional
//     sign, at least one digit, within the 32-bit signed range.
//   - "SlicingJudgeLevelTable" (the first line equal to it once tabs are
//     removed), then the block count N, then N blocks: a header
//     "R, k1, k2, k3, k4[, ...]" and R rows of exactly four integers.
//   - "PowerTable", then the row count N, then N lines
//     "k1, k2, k3, k4, k5, M, v1, ..., vM" of exactly M + 6 fields.
//   - A key appears once per section. The sections may stand in either order.
//
// Not thread-safe; one parser per reading thread.
#include <map>
#include <string>
#include <vector>

#include "platform/Export.h"

namespace JovResin {

class JudgeLevelTables;
class ResinSettingsFacade;

class JOV_EXPORT ResinParameterParser {
  public:
    ResinParameterParser();
    ~ResinParameterParser();
    ResinParameterParser(const ResinParameterParser& other);
    ResinParameterParser(ResinParameterParser&& other) noexcept;
    ResinParameterParser& operator=(const ResinParameterParser& other);
    ResinParameterParser& operator=(ResinParameterParser&& other) noexcept;

    /// Reads and parses the file at path (UTF-8). Returns 0 when both sections
    /// parsed; 1 when the file cannot be opened for reading (the parser keeps
    /// what it held); 2 when the judge-level section is missing or bad; 3 when
    /// the power-table section is missing or bad. Codes 2 and 3 leave what was
    /// parsed before the fault. Never throws.
    int Read(std::string path);
    /// Number of lines kept after blank and comment lines were dropped.
    int GetNumberOfLines();
    /// The kept line at index; empty for an index outside 0..count-1.
    std::string GetLine(int index);
    /// The value text ("v1,v2,...") stored under the five key parts joined
    /// with "-"; empty when absent.
    std::string GetPowerTable(std::string part1, std::string part2, std::string part3,
                              std::string part4, std::string part5);

  private:
    using LevelColumn = std::map<std::string, std::vector<int>>;

    void CompactLines(std::vector<std::string>& lines);
    bool ReadJudgeLevelTable(const std::vector<std::string>& lines);
    bool ReadPowerTable(const std::vector<std::string>& lines);
    bool IsPowerTableAllInteger(const std::vector<std::string>& fields, int first);
    int FindString(const std::vector<std::string>& lines, std::string marker);
    std::string ToKey(std::string part1, std::string part2, std::string part3, std::string part4);
    std::string ToKey(std::string part1, std::string part2, std::string part3, std::string part4,
                      std::string part5);
    std::vector<std::string> SplitAndTrim(std::string line, std::string separator);
    void Reset();
    bool AddLevelTable(std::string key, std::vector<int> column1, std::vector<int> column2,
                       std::vector<int> column3, std::vector<int> column4);
    bool AddPowerTable(std::string key, std::string values);

    // The library reads the parsed tables after a successful Read.
    friend class JudgeLevelTables;
    friend class ResinSettingsFacade;

    std::vector<std::string> lines_;
    LevelColumn levelColumn1_;
    LevelColumn levelColumn2_;
    LevelColumn levelColumn3_;
    LevelColumn levelColumn4_;
    std::map<std::string, std::string> powerEntries_;
};

}  // namespace JovResin
