/*
 * Holds the current printer selection and answers the exports' questions from it: the collection
 * says what is offered, the power table gives rows and the level tables give thresholds. Names and
 * list positions are first turned into catalogue indices, and the tables are asked only with those
 * or with the matching texts. The Fill methods store their answer in a member so that a pointer to
 * it outlives the call, and each new answer replaces the last. Nothing here takes the lock except
 * the exit handler; callers hold it.
 */
#include "ResinSettingsFacade.h"

#include <cstdlib>

#include "CatalogueIds.h"
#include "CatalogueNames.h"
#include "DebugLog.h"
#include "ILayerHeightRestriction.h"
#include "TextFields.h"
#include "jovresinsettings/ResinParameterParser.h"
#include "platform/Numbers.h"

namespace JovResin {

// A default printer is selected so that queries work before one is named. If this throws, the
// static in Instance stays uninitialised and the next call tries again.
ResinSettingsFacade::ResinSettingsFacade() {
    SelectPrinter(Printer::Zerin10A);
}

ResinSettingsFacade::~ResinSettingsFacade() = default;

ResinSettingsFacade& ResinSettingsFacade::Instance() {
    // Kept alive to the very end so that a call from another library's exit
    // code finds an empty facade rather than a destroyed one.
    static ResinSettingsFacade* const facade = [] {
        auto* created = new ResinSettingsFacade();
        // Registered once, together with the creation. The lambda can use facade without a capture
        // because it is a static, and it is set by the time the process exits.
        std::atexit([] {
            ResinSettingsFacade& f = *facade;
            // Waits for an export that is still running before the tables are taken away.
            std::lock_guard<std::mutex> lock(f.Mutex());
            f.Close();
        });
        return created;
    }();
    return *facade;
}

bool ResinSettingsFacade::SelectPrinterByName(std::string_view printerModelName) {
    // Keeps a late call from building new tables after Close.
    if (closed_) return false;
    const std::optional<int> index = PrinterModelNames().Find(printerModelName);
    if (!index) return false;
    SelectPrinter(*index);
    return true;
}

void ResinSettingsFacade::SelectPrinter(int printerIndex) {
    // Everything new is made first, so that a failure leaves the old selection.
    std::unique_ptr<PowerTableBase> table = CreatePowerTable(printerIndex);
    std::unique_ptr<ResinSettingsCollectionBase> collection =
        CreateResinSettingsCollection(printerIndex);
    auto levels = std::make_unique<JudgeLevelTables>();
    // From here on there are only pointer moves and an assignment, which do not throw, so the four
    // members always belong to the same printer. The old objects are destroyed, while lists filled
    // earlier keep the old printer's values until they are filled again.
    collection_ = std::move(collection);
    powerTable_ = std::move(table);
    levelTables_ = std::move(levels);
    printerIndex_ = printerIndex;
}

// Ends the validity of array pointers handed out before. With the three table pointers null, the
// queries return empty lists, 0, -1 or false.
void ResinSettingsFacade::Release() {
    collection_.reset();
    powerTable_.reset();
    levelTables_.reset();
    powerRow_ = {};
    resinList_ = {};
    codeList_ = {};
    layerHeights_ = {};
    qualities_ = {};
}

void ResinSettingsFacade::Close() {
    Release();
    closed_ = true;
}

// Maps a position in the offered list to a resin index. The list depends on the professional
// setting, so the same position can mean another resin after that setting changes.
std::map<int, int> ResinSettingsFacade::ResinPositions() const {
    std::map<int, int> positions;
    if (!collection_) return positions;
    const std::vector<int> resins = collection_->ListResins(professional_);
    for (int i = 0; i < static_cast<int>(resins.size()); ++i) {
        const int resin = resins[static_cast<std::size_t>(i)];
        // The key is the place in the unfiltered list, so a dropped value leaves a gap. If the
        // list is 4, -1, 2 and both 4 and 2 are in range, the map holds 0 to 4 and 2 to 2, and
        // position 1 finds nothing. This keeps positions equal to the indexes of the array from
        // FillResinList.
        if (resin >= 0 && resin < Resin::kCount) positions.emplace(i, resin);
    }
    return positions;
}

std::map<int, int> ResinSettingsFacade::QualityPositions(int resin, int materialCode,
                                                         double layerHeightMm) const {
    std::map<int, int> positions;
    if (!collection_) return positions;
    const std::vector<int> qualities =
        collection_->ListQualities(resin, materialCode, layerHeightMm);
    for (int i = 0; i < static_cast<int>(qualities.size()); ++i) {
        const int quality = qualities[static_cast<std::size_t>(i)];
        // Same rule as for resins: for the qualities 0, 3, 1 position 2 still means quality 1, and
        // position 1 is missing.
        if (quality >= 0 && quality < Quality::kCount) positions.emplace(i, quality);
    }
    return positions;
}

std::vector<double> ResinSettingsFacade::FilteredLayerHeights(int resin, int materialCode,
                                                              double modelMeasure,
                                                              double modelHeight) const {
    std::vector<double> kept;
    if (!collection_) return kept;
    // The restriction object lives only for this statement; just the number is kept.
    const double minimum = CreateLayerHeightRestriction(printerIndex_, modelMeasure, modelHeight)
                               ->GetMinimumLayerHeight(resin, materialCode);
    for (double height : collection_->ListLayerHeights(resin, materialCode)) {
        // The minimum itself is allowed: with 0.05 the heights 0.025, 0.05 and 0.1 become 0.05 and
        // 0.1.
        if (height >= minimum) kept.push_back(height);
    }
    return kept;
}

// There are three outcomes: -1 for a key that the catalogue does not know, the resin's index when
// the printer offers it, and UNKOWN for a known resin that is not offered under the current
// professional setting. Callers test only for a negative value.
int ResinSettingsFacade::ResinOfKey(std::string_view resinKey) const {
    const std::optional<int> resin = ResinKeyNames().Find(resinKey);
    if (!resin) return -1;
    for (const auto& [position, offered] : ResinPositions()) {
        if (offered == *resin) return *resin;
    }
    return Resin::UNKOWN;
}

const std::vector<int>& ResinSettingsFacade::FillResinList() {
    // After Close there is no collection, and the stored list is emptied rather than left with old
    // values.
    resinList_ = collection_ ? collection_->ListResins(professional_) : std::vector<int>();
    return resinList_;
}

const std::vector<int>& ResinSettingsFacade::FillCodeList(int resin) {
    codeList_ = collection_ ? collection_->ListMaterialCodes(resin) : std::vector<int>();
    return codeList_;
}

const std::vector<double>& ResinSettingsFacade::FillLayerHeights(int resin, int materialCode,
                                                                 double modelMeasure,
                                                                 double modelHeight) {
    layerHeights_ = FilteredLayerHeights(resin, materialCode, modelMeasure, modelHeight);
    return layerHeights_;
}

const std::vector<int>& ResinSettingsFacade::FillQualities(int resin, int materialCode,
                                                           double layerHeightMm) {
    qualities_ = collection_ ? collection_->ListQualities(resin, materialCode, layerHeightMm)
                             : std::vector<int>();
    return qualities_;
}

const std::vector<int>& ResinSettingsFacade::FillPowerRowByEnum(int materialCode, int resin,
                                                                double layerHeightMm, int quality,
                                                                int variant) {
    // The indices go straight to the table, without a check that the current printer offers this
    // combination.
    powerRow_ = powerTable_
                    ? powerTable_->FindRow(materialCode, resin, layerHeightMm, quality, variant)
                    : std::vector<int>();
    return powerRow_;
}

const std::vector<int>& ResinSettingsFacade::FillPowerRowByIdx(std::string_view materialCodeName,
                                                               int resinPosition,
                                                               double layerHeightMm,
                                                               int qualityPosition, int variant) {
    // Cleared first so that every early return below hands back an empty row and not the one from
    // the previous call.
    powerRow_.clear();
    const std::optional<int> code = MaterialCodeNames().Find(materialCodeName);
    if (!code || !powerTable_) return powerRow_;
    const std::map<int, int> resins = ResinPositions();
    auto resin = resins.find(resinPosition);
    if (resin == resins.end()) return powerRow_;
    // The resin must be known before this step, as the offered qualities depend on resin, code and
    // height together.
    const std::map<int, int> qualities = QualityPositions(resin->second, *code, layerHeightMm);
    auto quality = qualities.find(qualityPosition);
    if (quality == qualities.end()) return powerRow_;
    powerRow_ = powerTable_->FindRow(*code, resin->second, layerHeightMm, quality->second, variant);
    return powerRow_;
}

// Does the lookup without touching any member, so get_powertable2 can use it and leave the stored
// row alone.
std::vector<int> ResinSettingsFacade::PowerRowByStr(std::string_view materialCodeName,
                                                    std::string_view resinKey, double layerHeightMm,
                                                    int qualityPosition, int variant) const {
    const std::optional<int> code = MaterialCodeNames().Find(materialCodeName);
    const int resin = ResinOfKey(resinKey);
    if (!code || resin < 0 || !powerTable_) return {};
    // A known resin that is not offered gets this far as UNKOWN if that value is not negative; its
    // quality list then decides.
    const std::map<int, int> qualities = QualityPositions(resin, *code, layerHeightMm);
    auto quality = qualities.find(qualityPosition);
    if (quality == qualities.end()) return {};
    return powerTable_->FindRow(*code, resin, layerHeightMm, quality->second, variant);
}

const std::vector<int>& ResinSettingsFacade::FillPowerRowByStr(std::string_view materialCodeName,
                                                               std::string_view resinKey,
                                                               double layerHeightMm,
                                                               int qualityPosition, int variant) {
    powerRow_ = PowerRowByStr(materialCodeName, resinKey, layerHeightMm, qualityPosition, variant);
    return powerRow_;
}

int ResinSettingsFacade::PowerTableLength() const {
    // This is a figure for the whole table, not the length of one particular row.
    return powerTable_ ? powerTable_->MaxRowLength() : 0;
}

int ResinSettingsFacade::ParseMaterialType(int resinPosition) const {
    const std::map<int, int> positions = ResinPositions();
    auto it = positions.find(resinPosition);
    return it == positions.end() ? 0 : it->second;
}

int ResinSettingsFacade::QualityAt(int resin, int materialCode, double layerHeightMm,
                                   int qualityPosition) const {
    if (!collection_) return -1;
    // The whole list, without the 0..2 filter of the quality positions.
    const std::vector<int> qualities =
        collection_->ListQualities(resin, materialCode, layerHeightMm);
    // An empty list fails this test for any position. For the qualities 0, 3, 1 position 1 returns
    // 3 here, while QualityPositions has no entry for it.
    if (qualityPosition < 0 || qualityPosition >= static_cast<int>(qualities.size())) return -1;
    return qualities[static_cast<std::size_t>(qualityPosition)];
}

// Finds the resin by its position in the offered list, where QualityIndex2 finds it by its key;
// both then read the quality through QualityAt. An unknown name or position gives -1.
int ResinSettingsFacade::QualityIndex(std::string_view materialCodeName, int resinPosition,
                                      double layerHeightMm, int qualityPosition) const {
    const std::optional<int> code = MaterialCodeNames().Find(materialCodeName);
    if (!code) return -1;
    const std::map<int, int> resins = ResinPositions();
    auto resin = resins.find(resinPosition);
    if (resin == resins.end()) return -1;
    return QualityAt(resin->second, *code, layerHeightMm, qualityPosition);
}

int ResinSettingsFacade::QualityIndex2(std::string_view materialCodeName, std::string_view resinKey,
                                       double layerHeightMm, int qualityPosition) const {
    const std::optional<int> code = MaterialCodeNames().Find(materialCodeName);
    const int resin = ResinOfKey(resinKey);
    if (!code || resin < 0) return -1;
    return QualityAt(resin, *code, layerHeightMm, qualityPosition);
}

// Fills the four column pointers after all lookups have succeeded. They point to the level tables'
// columns and are not copies, so the caller must not keep them across a change of printer or a
// parameter file.
bool ResinSettingsFacade::Threshold(std::string_view materialCodeName, std::string_view resinKey,
                                    double layerHeightMm, int qualityPosition,
                                    const std::vector<int>* columns[4]) const {
    const std::optional<int> code = MaterialCodeNames().Find(materialCodeName);
    const int resin = ResinOfKey(resinKey);
    if (!code || resin < 0 || !levelTables_) return false;
    if (resin != Resin::UNKOWN) DebugLog("ResinSetting -> Material: %d", resin);
    const std::map<int, int> qualities = QualityPositions(resin, *code, layerHeightMm);
    for (const auto& [position, quality] : qualities) {
        DebugLog("ResinSetting -> Key: %d, Value: %d", position, quality);
    }
    auto quality = qualities.find(qualityPosition);
    if (quality == qualities.end()) return false;
    // The level tables are searched by text. Code and resin key are passed on as the caller wrote
    // them, while height and quality are put into the tables' own spelling first.
    const std::string codeText(materialCodeName);
    const std::string resinText(resinKey);
    const std::string heightText = FormatJudgeLevelHeight(layerHeightMm);
    const std::string& qualityText = QualityNames().Name(quality->second);
    for (int c = 0; c < 4; ++c) {
        // Columns are numbered from 1 in the tables and from 0 in the array.
        columns[c] = &levelTables_->Column(c + 1, codeText, resinText, heightText, qualityText);
    }
    return true;
}

int ResinSettingsFacade::ApplyParameterFile(const std::string& path) {
    ResinParameterParser parser;
    const int code = parser.Read(path);
    // A failed read returns here, before any table has been changed.
    if (code != 0) return code;
    // Entries that cannot name a row (unknown names, a height or variant that
    // is not a number, not five key parts) are skipped; no name is added. All
    // entries are decoded before anything is replaced.
    struct Replacement {
        int materialCode, resin, quality, variant;
        double layerHeightMm;
        std::vector<int> values;
    };
    std::vector<Replacement> replacements;
    for (const auto& [key, valueText] : parser.powerEntries_) {
        const std::vector<std::string> parts = SplitFields(key, "-");
        // The parts are material code, resin key, height, quality name and variant, in that order.
        // A name that itself contained a hyphen would give more than five parts, and its entry
        // would be skipped.
        if (parts.size() != 5) continue;
        const std::optional<int> materialCode = MaterialCodeNames().Find(parts[0]);
        const std::optional<int> resin = ResinKeyNames().Find(parts[1]);
        const std::optional<int> quality = QualityNames().Find(parts[3]);
        const std::optional<double> height = jov::platform::ParseLeadingDouble(parts[2]);
        const std::optional<int> variant = jov::platform::ParseLeadingInt(parts[4]);
        // Tests that each part was found, not its value, so index 0 and variant 0 are accepted.
        if (!materialCode || !resin || !quality || !height || !variant) continue;
        std::vector<int> values;
        bool valid = true;
        for (const std::string& field : SplitFields(valueText, ",")) {
            const std::optional<int> value = jov::platform::ParseLeadingInt(field);
            // One bad field drops the whole entry, because a shortened row would shift the values
            // after it. If the second of three fields does not parse, the row in the table stays
            // as it was.
            if (!value) {
                valid = false;
                break;
            }
            values.push_back(*value);
        }
        if (!valid) continue;
        replacements.push_back(
            {*materialCode, *resin, *quality, *variant, *height, std::move(values)});
    }
    // The level tables are updated even when there is no power table, and that case still counts
    // as success.
    if (levelTables_) levelTables_->ReplaceFrom(parser);
    if (!powerTable_) return 0;
    for (Replacement& r : replacements) {
        // The values are moved out, so the list of replacements is used up by this loop. Skipped
        // entries do not show in the result: a file whose power entries were all skipped also
        // returns 0.
        powerTable_->ReplaceRow(r.materialCode, r.resin, r.layerHeightMm, r.quality, r.variant,
                                std::move(r.values));
    }
    return 0;
}

}  // namespace JovResin
