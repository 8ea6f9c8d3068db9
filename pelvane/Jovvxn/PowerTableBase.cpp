/*
 * Holds one power-table row and swaps it by level. LoadTable keeps the settings so that
 * ReloadTable can fetch another level later; both go through FetchTable, which ends with the
 * AdjustTable hook. SetTable bypasses the library and that hook.
 */
#include "Jovvxn/PowerTableBase.h"

#include <stdexcept>
#include <string>

#include "Common/JovResinSettingsWrapper.h"

void PowerTableBase::LoadTable(const ResinData& settings) {
    settings_ = settings;
    FetchTable(MaterialCodeToText(settings.materialCode), settings.resinIndex, settings.layerHeight,
               settings.qualityIndex, settings.rowLevel);
}

void PowerTableBase::ReloadTable(int level) {
    // After SetTable, asking for level 0 keeps the profile's row. An empty result also counts as
    // held.
    if (level == currentLevel_) return;
    FetchTable(MaterialCodeToText(settings_.materialCode), settings_.resinIndex,
               settings_.layerHeight, settings_.qualityIndex, level);
}

void PowerTableBase::SetTable(const QList<int>& row) {
    if (!table_.isSharedWith(row)) table_ = row;
    currentLevel_ = 0;
}

int PowerTableBase::ValueAt(const QList<int>& row, int column) {
    if (column < 0 || column >= row.size())
        throw std::invalid_argument(std::to_string(column) + " is out of ranges.");
    return row.at(column);
}

int PowerTableBase::Phase(int layer, int baseCount, int intermediateCount) {
    // With 3 base and 2 intermediate layers, layers 0 to 2 give 0, 3 and 4 give 1, later ones 2.
    if (layer < baseCount) return 0;
    if (layer < baseCount + intermediateCount) return 1;
    return 2;
}

void PowerTableBase::FetchTable(const QString& materialCode, int resinIndex, double layerHeight,
                                int qualityIndex, int level) {
    // Cleared first, so a throw during the fetch leaves no old row under the new level.
    table_.clear();
    currentLevel_ = level;
    table_ = FetchRow(materialCode, resinIndex, layerHeight, qualityIndex, level);
    AdjustTable();
}

QList<int> PowerTableBase::FetchRow(const QString& materialCode, int resinIndex, double layerHeight,
                                    int qualityIndex, int level) {
    int count = 0;
    const int* row = JovResinSettingsWrapper::Instance().GetPowerTable_By_Idx(
        materialCode, resinIndex, layerHeight, qualityIndex, level, &count);
    // Copied value by value, so the result does not depend on the library's buffer.
    QList<int> result;
    if (row == nullptr || count <= 0) return result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) result.append(row[i]);
    return result;
}
