#pragma once
// Smart peeling on the Arvo120 vR: each layer's peel level (0 slowest .. 3)
// and down wait follow from its largest island and total area, and the
// layer times of consecutive normal layers change by at most timeStep. The
// per-layer parameters come from an inner PowerTableAV120 switched to the
// layer's level, with the computed down wait written into it.
//
// Faults of the data (fewer than four levels or thresholds, a speed code
// without a speed, a layer beyond the results) throw std::exception; the
// controller turns them into a job error.
#include <memory>

#include "Jovvxn/PowerTableAV120.h"
#include "Jovvxn/PowerTableSmartPeelingArgsTable.h"
#include "Jovvxn/SvgFileParser.h"

struct SmartPeelingResult {
    int level = 0;
    /// ms
    double downWait = 0;
    /// s
    double time = 0;
};

class PowerTableSmartPeeling : public PowerTableBase {
  public:
    static constexpr int kLevelCount = 4;

    /// layers (not owned, may be null) must outlive the table.
    explicit PowerTableSmartPeeling(const QList<SvgLayer>* layers);
    ~PowerTableSmartPeeling() override;

    void LoadTable(const ResinData& settings) override;
    /// The slicer's level is not used: each layer has its own.
    void ReloadTable(int) override {}
    QList<int> GetTable() const override { return inner_->GetTable(); }
    std::unique_ptr<PrinterParamterBase> GetParameter(int layer) override;
    int GetBaseLayerCount() override { return inner_->GetBaseLayerCount(); }
    int GetIntermediateLayerCount() override { return inner_->GetIntermediateLayerCount(); }
    int GetScaleExponent() const override { return inner_->GetScaleExponent(); }

    PowerTableAV120& Inner() { return *inner_; }
    const QList<SmartPeelingResult>& Results() const { return results_; }
    const SmartPeelingArea& Area() const { return area_; }

    /// Steps after the fetch: classifies every layer by its areas against the
    /// level rows (0..3) and thresholds, then refines the times.
    void Evaluate(const SmartPeelingArea& area, const QList<QList<int>>& levelRows,
                  const QList<int>& largestThresholds, const QList<int>& totalThresholds);

    /// Seconds one layer of the record (a DLP record of raw row values)
    /// takes.
    static double LayerTime(const PrintParameterDLP& r);

  private:
    struct LevelWait {
        int level;
        double wait;
    };
    int LevelValue(int level, int column) const;
    LevelWait LevelFromArea(float x, const QList<int>& thresholds, double limit,
                            const double slopes[3], const double offsets[3]) const;
    double EvaluateLayer(int layer, int level, double& wait) const;
    int PhaseOf(int layer, int level) const;
    PrintParameterDLP RecordOf(int level, int phase) const;
    void Refine();

    SmartPeelingArea area_;
    std::unique_ptr<PowerTableAV120> inner_;
    PowerTableSmartPeelingArgsTable argsTable_;
    int printerType_ = 5;
    const QList<SvgLayer>* layers_;
    QList<int> levelColumn_;
    QList<int> largestAreaThresholds_;
    QList<int> totalAreaThresholds_;
    QList<int> fourthColumn_;
    QList<QList<int>> levelRows_;
    QList<SmartPeelingResult> results_;
};
