#pragma once
// Picks the power table of a printer, loads its row from the resin settings
// library or an open-mode profile, and answers the print-job writer's
// per-layer questions.
//
// Constructing a controller selects its printer in the resin settings
// library for the whole process. Faults of the row (a missing column, fewer
// than four smart-peeling levels, a speed code without a speed, a layer
// beyond the smart-peeling results, an empty row) end in a job error: the
// error callback receives kErrorTable once, HasFailed() turns true and the
// call answers with a zero record or value. Nothing is thrown.
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

#include "Jovvxn/PowerTableBase.h"
#include "Jovvxn/SvgFileParser.h"

class PowerTableController {
  public:
    using ErrorCallback = std::function<void(int)>;
    /// The open-mode profile cannot be parsed.
    static constexpr int kErrorProfile = 0x4002;
    /// The power table cannot give the job's parameters.
    static constexpr int kErrorTable = 0x4006;

    /// parser: the job's SVG layers (not owned, may be null; the
    /// smart-peeling table needs them). callback may be empty.
    PowerTableController(int printerType, const SvgFileParser* parser, ErrorCallback callback = {});
    ~PowerTableController();

    /// A new, empty table for the type: 1 Zerin 1.0A, 2 Arvo150, 5 Arvo120
    /// (smart peeling or not), 6 Brisa100, 8 Arvo100, else Zerin Ultrafine.
    std::unique_ptr<PowerTableBase> CreatePowerTable(int printerType) const;
    /// Loads the row; then, for L_PROFESSIONAL with a profile, the profile's
    /// values. False on a job error or a profile that cannot be parsed.
    bool LoadTable(const ResinData& settings);
    bool UpdateTableFromProfile(const QString& profilePath);

    void SetPowerTable01mm(const QList<int>& row);
    void SetPowerTableExtra(const QList<int>& extra);
    /// A change discards the table for a new, empty one: call before
    /// LoadTable.
    void SetSmartPeeling(bool on);
    void SetSolidMode(bool on);
    void Set100umLayerCount(int count);

    int GetBaseLayerCount();
    int GetIntermediateLayerCount();
    int GetScaleExponent() const { return table_->GetScaleExponent(); }
    /// Entry 1 of the row; 0 for a row without it.
    int GetTableValue1() const;

    /// The projector record of a layer, the table switched to the level
    /// first.
    PrintParameterDLP GetPrintParameter(int layer, int level);
    PrintParameterZ10A GetPrintParameterZ10A(int layer, bool lowResolution);
    PrintParameterAV150 GetPrintParameterAV150(int layer, bool lowResolution);
    /// 0.1 mm for the projector tables, 10^-4 mm for the Arvo120; 0 for the
    /// laser tables.
    double GetDownDistance(int layer, double layerHeightMm);
    QSizeF GetScale();
    bool GetSmoothMode();

    bool HasFailed() const { return failed_; }
    bool IsSmartPeeling() const { return smartPeeling_; }
    PowerTableBase& Table() { return *table_; }
    int GetPrinterType() const { return printerType_; }

  private:
    void Fail(const char* what);
    template <class T, class F>
    T Guarded(F&& f, T fallback);
    /// The Arvo120 table that answers scale and smooth mode; null for others.
    class PowerTableAV120* Arvo120Table();

    int printerType_;
    double layerHeight_ = 0;
    QString profilePath_;
    int resin_ = 0;
    int quality_ = 0;
    const QList<SvgLayer>* layers_;
    std::unique_ptr<PowerTableBase> table_;
    ErrorCallback errorCallback_;
    bool smartPeeling_ = false;
    bool failed_ = false;
};
