/*
 * Keeps the judge-level rows as four parallel maps under one text key, so entry i of each column
 * together forms row i. Construction fills in the built-in keys; a parameter file that parsed
 * without error later replaces the whole content. Lookups build their key with the same MakeKey as
 * the defaults, and fall back to a shared one-entry row when nothing matches.
 */
#include "JudgeLevelTables.h"

#include "jovresinsettings/ResinParameterParser.h"

namespace JovResin {

JudgeLevelTables::JudgeLevelTables() {
    LoadDefaults();
}

// Assigns the built-in keys without clearing the maps, so other keys already present stay.
void JudgeLevelTables::LoadDefaults() {
    static const char* const kKeys[][4] = {
        {"M1", "L_BLACK", "0.1", "QUALITY_STANDARD"},
        {"M1", "L_BLACK", "0.05", "QUALITY_STANDARD"},
        {"M2", "L_BLACK_M2", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_FINE"},
        {"E2", "L_GREY", "0.05", "QUALITY_STANDARD"},
    };
    // Listed by column, not by row: the second row of each built-in key reads 10, 350, 700, 0.
    static const std::vector<int> kColumns[4] = {
        {0, 10, 8, 5}, {0, 350, 180, 90}, {0, 700, 360, 180}, {0, 0, 0, 0}};
    for (const auto& parts : kKeys) {
        const std::string key = MakeKey(parts[0], parts[1], parts[2], parts[3]);
        for (int c = 0; c < 4; ++c) columns_[c][key] = kColumns[c];
    }
}

const std::vector<int>& JudgeLevelTables::Column(int column, const std::string& materialCode,
                                                 const std::string& resinKey,
                                                 const std::string& layerHeight,
                                                 const std::string& qualityName) const {
    if (column < 1 || column > 4) return defaultRow_;
    const ColumnMap& map = columns_[column - 1];
    // The height is compared as text, so "0.1" matches a built-in key while "0.10" does not. Using
    // find keeps a failed lookup from adding an entry.
    auto it = map.find(MakeKey(materialCode, resinKey, layerHeight, qualityName));
    return it == map.end() ? defaultRow_ : it->second;
}

int JudgeLevelTables::LoadFromFile(const std::string& path) {
    ResinParameterParser parser;
    // On codes 2 and 3 the parser can hold a partly read section, so its content is taken over
    // only after code 0.
    const int code = parser.Read(path);
    if (code != 0) return code;
    ReplaceFrom(parser);
    return 0;
}

void JudgeLevelTables::ReplaceFrom(const ResinParameterParser& parser) {
    // Copies first, then swaps: a failed copy leaves all four columns as they
    // were, so the columns of one key never differ in length.
    ColumnMap copies[4] = {parser.levelColumn1_, parser.levelColumn2_, parser.levelColumn3_,
                           parser.levelColumn4_};
    // The old columns end up in copies and are destroyed on return, which ends the validity of
    // references that Column gave out earlier.
    for (int c = 0; c < 4; ++c) columns_[c].swap(copies[c]);
}

std::string JudgeLevelTables::MakeKey(const std::string& materialCode, const std::string& resinKey,
                                      const std::string& layerHeight,
                                      const std::string& qualityName) {
    return materialCode + "-" + resinKey + "-" + layerHeight + "-" + qualityName;
}

const JudgeLevelTables::ColumnMap& JudgeLevelTables::Columns(int column) const {
    static const ColumnMap kEmpty;
    if (column < 1 || column > 4) return kEmpty;
    return columns_[column - 1];
}

}  // namespace JovResin
