#pragma once
// One power-table row of the chosen printer, resin, material code, layer
// height and quality, from the resin settings library or an open-mode
// profile, and the per-layer questions the print-job writer asks of it.
//
// Column reads past the end of a row throw std::invalid_argument with the
// text "<column> is out of ranges."; PowerTableController turns that into a
// job error.
#include <QList>

#include <memory>

#include "Jovvxn/PrintParameters.h"
#include "Jovvxn/ResinData.h"

class PowerTableBase {
  public:
    PowerTableBase() = default;
    virtual ~PowerTableBase() = default;
    PowerTableBase(const PowerTableBase&) = delete;
    PowerTableBase& operator=(const PowerTableBase&) = delete;

    /// Stores the settings and fetches their row at their row level.
    virtual void LoadTable(const ResinData& settings);
    /// Fetches the row of another level for the stored settings; nothing when
    /// the level is already held.
    virtual void ReloadTable(int level);
    virtual QList<int> GetTable() const { return table_; }
    /// The parameter record of a layer (layers count from 0), owned by the
    /// caller.
    virtual std::unique_ptr<PrinterParamterBase> GetParameter(int layer) = 0;
    virtual int GetBaseLayerCount() = 0;
    virtual int GetIntermediateLayerCount() = 0;
    virtual int GetScaleExponent() const { return 0; }
    /// Runs after every fetch of the row.
    virtual void AdjustTable() {}

    /// Replaces the row (an open-mode profile's) and holds it as level 0.
    void SetTable(const QList<int>& row);
    int CurrentLevel() const { return currentLevel_; }
    const ResinData& Settings() const { return settings_; }

    /// Column of a row with a range check.
    static int ValueAt(const QList<int>& row, int column);
    /// The layer's phase: 0 base, 1 intermediate, 2 normal.
    static int Phase(int layer, int baseCount, int intermediateCount);

  protected:
    void FetchTable(const QString& materialCode, int resinIndex, double layerHeight,
                    int qualityIndex, int level);
    /// The library's row of a combination; empty when it has none.
    static QList<int> FetchRow(const QString& materialCode, int resinIndex, double layerHeight,
                               int qualityIndex, int level);

    ResinData settings_;
    int currentLevel_ = 0;
    QList<int> table_;
};
