#pragma once
// The process-wide state behind the exported functions: the selected printer
// model with its resin collection, power table and judge-level tables, the
// professional flag, and the result arrays that the exports hand out.
//
// Not thread-safe by itself: the exports hold Mutex() around every call.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "JudgeLevelTables.h"
#include "PowerTableBase.h"
#include "ResinSettingsCollectionBase.h"

namespace JovResin {

class ResinSettingsFacade {
  public:
    /// Selects printer index 1 (Zerin 1.0A); professional mode off.
    ResinSettingsFacade();
    ResinSettingsFacade(const ResinSettingsFacade&) = delete;
    ResinSettingsFacade& operator=(const ResinSettingsFacade&) = delete;
    ~ResinSettingsFacade();

    /// The process's facade, created on first use (safe when several threads
    /// make the first call). At exit its selection and results are released;
    /// calls made after that get empty answers.
    static ResinSettingsFacade& Instance();
    std::mutex& Mutex() { return mutex_; }

    void SetProfessional(bool professional) { professional_ = professional; }
    bool GetProfessional() const { return professional_; }

    /// Selects the model of the exact name; false (nothing changes) when the
    /// name table does not hold it.
    bool SelectPrinterByName(std::string_view printerModelName);
    /// Selects printer index 0..11; throws the C string
    /// "PrintrType is not implemented." (nothing changes) for any other.
    void SelectPrinter(int printerIndex);
    int PrinterIndex() const { return printerIndex_; }

    // Queries that fill one result vector each; the reference stays valid
    // until the next fill of the same vector.
    const std::vector<int>& FillResinList();
    const std::vector<int>& FillCodeList(int resin);
    const std::vector<double>& FillLayerHeights(int resin, int materialCode, double modelMeasure,
                                                double modelHeight);
    const std::vector<int>& FillQualities(int resin, int materialCode, double layerHeightMm);
    const std::vector<int>& FillPowerRowByEnum(int materialCode, int resin, double layerHeightMm,
                                               int quality, int variant);
    const std::vector<int>& FillPowerRowByIdx(std::string_view materialCodeName, int resinPosition,
                                              double layerHeightMm, int qualityPosition,
                                              int variant);
    const std::vector<int>& FillPowerRowByStr(std::string_view materialCodeName,
                                              std::string_view resinKey, double layerHeightMm,
                                              int qualityPosition, int variant);

    /// The row of FillPowerRowByStr without touching the power-row vector.
    std::vector<int> PowerRowByStr(std::string_view materialCodeName, std::string_view resinKey,
                                   double layerHeightMm, int qualityPosition, int variant) const;
    /// Longest row of the current power table; 0 without a table.
    int PowerTableLength() const;
    /// The resin index at a resin position; 0 when the position has no entry.
    int ParseMaterialType(int resinPosition) const;
    /// Quality index at a position of the whole quality list; -1 when a name or
    /// position is unknown or the position lies outside the list.
    int QualityIndex(std::string_view materialCodeName, int resinPosition, double layerHeightMm,
                     int qualityPosition) const;
    int QualityIndex2(std::string_view materialCodeName, std::string_view resinKey,
                      double layerHeightMm, int qualityPosition) const;

    /// The four judge-level columns of a combination; false (columns
    /// untouched) when a name is unknown or the quality position has no entry.
    bool Threshold(std::string_view materialCodeName, std::string_view resinKey,
                   double layerHeightMm, int qualityPosition,
                   const std::vector<int>* columns[4]) const;

    /// Applies a resin parameter file; the Read code of the parser (0 applied,
    /// 1 unreadable, 2 judge-level section bad, 3 power-table section bad).
    /// On a non-zero code nothing changes.
    int ApplyParameterFile(const std::string& path);

    /// Position in the resin list -> resin index 0..24.
    std::map<int, int> ResinPositions() const;
    /// Position in the quality list of the combination -> quality index 0..2.
    std::map<int, int> QualityPositions(int resin, int materialCode, double layerHeightMm) const;
    /// The collection's heights at or above the printer's minimum for the model.
    std::vector<double> FilteredLayerHeights(int resin, int materialCode, double modelMeasure,
                                             double modelHeight) const;
    /// The resin index of a key when this printer offers it, else 25; -1 for a
    /// key that the resin key table does not hold.
    int ResinOfKey(std::string_view resinKey) const;

    /// Drops the selection and the results (process exit).
    void Release();
    /// Release for good: later selections are refused, so calls made while the
    /// process exits get empty answers and build nothing.
    void Close();
    bool Closed() const { return closed_; }

    const JudgeLevelTables* LevelTables() const { return levelTables_.get(); }
    const PowerTableBase* PowerTable() const { return powerTable_.get(); }

  private:
    int QualityAt(int resin, int materialCode, double layerHeightMm, int qualityPosition) const;

    std::unique_ptr<ResinSettingsCollectionBase> collection_;
    std::unique_ptr<PowerTableBase> powerTable_;
    int printerIndex_ = 1;
    std::unique_ptr<JudgeLevelTables> levelTables_;
    bool professional_ = false;
    std::vector<int> powerRow_;
    std::vector<int> resinList_;
    std::vector<int> codeList_;
    std::vector<double> layerHeights_;
    std::vector<int> qualities_;
    bool closed_ = false;
    std::mutex mutex_;
};

}  // namespace JovResin
