#pragma once
// The judge-level tables of one printer selection: per key (material code,
// resin key, layer-height text, quality name joined with "-") a table of rows
// of four integers, kept as four columns.
#include <map>
#include <string>
#include <vector>

namespace JovResin {

class ResinParameterParser;

class JudgeLevelTables {
  public:
    using ColumnMap = std::map<std::string, std::vector<int>>;

    /// Holds the built-in content.
    JudgeLevelTables();

    /// Adds the six built-in keys.
    void LoadDefaults();
    /// The column (1..4) under the key of the four parts, or the default row
    /// (one 0) when the key is absent or the column number is not 1..4. The
    /// reference stays valid until the tables are replaced or destroyed.
    const std::vector<int>& Column(int column, const std::string& materialCode,
                                   const std::string& resinKey, const std::string& layerHeight,
                                   const std::string& qualityName) const;
    /// Reads the file; on code 0 the four columns become exactly the file's
    /// section. Any other code changes nothing.
    int LoadFromFile(const std::string& path);
    /// Replaces the four columns by those of a parser that read a file with 0.
    void ReplaceFrom(const ResinParameterParser& parser);

    static std::string MakeKey(const std::string& materialCode, const std::string& resinKey,
                               const std::string& layerHeight, const std::string& qualityName);
    const ColumnMap& Columns(int column) const;

  private:
    ColumnMap columns_[4];
    const std::vector<int> defaultRow_{0};
};

}  // namespace JovResin
