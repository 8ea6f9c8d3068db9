#include "JudgeLevelTables.h"

#include "jovresinsettings/ResinParameterParser.h"

namespace JovResin {

JudgeLevelTables::JudgeLevelTables() {
    LoadDefaults();
}

void JudgeLevelTables::LoadDefaults() {
    static const char* const kKeys[][4] = {
        {"M1", "L_BLACK", "0.1", "QUALITY_STANDARD"},
        {"M1", "L_BLACK", "0.05", "QUALITY_STANDARD"},
        {"M2", "L_BLACK_M2", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_FINE"},
        {"E2", "L_GREY", "0.05", "QUALITY_STANDARD"},
    };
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
    auto it = map.find(MakeKey(materialCode, resinKey, layerHeight, qualityName));
    return it == map.end() ? defaultRow_ : it->second;
}

int JudgeLevelTables::LoadFromFile(const std::string& path) {
    ResinParameterParser parser;
    const int code = parser.Read(path);
    if (code != 0) return code;
    ReplaceFrom(parser);
    return 0;
}

void JudgeLevelTables::ReplaceFrom(const ResinParameterParser& parser) {
    columns_[0] = parser.levelColumn1_;
    columns_[1] = parser.levelColumn2_;
    columns_[2] = parser.levelColumn3_;
    columns_[3] = parser.levelColumn4_;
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
