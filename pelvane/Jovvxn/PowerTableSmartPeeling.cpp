/*
 * Chooses a peel level and a down wait for each layer from its island areas, then smooths the
 * layer times of neighbouring normal layers. LoadTable() collects the coefficients, thresholds and
 * one row per level and hands them to Evaluate(), which rates each layer by both areas, keeps the
 * slower outcome and calls Refine(). GetParameter() later replays a stored result by loading that
 * level into the inner table and writing the wait over it. The inner table is therefore shared,
 * changing state: after a call it stays at the level last used.
 */
#include "Jovvxn/PowerTableSmartPeeling.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Common/JovResinSettingsWrapper.h"

namespace {

// First column of the base, intermediate and normal block. Record value 7, the down wait, has
// offset 9, which gives columns 4 + 9 = 13, 16 + 9 = 25 and 28 + 9 = 37; these are the columns
// named directly further down.
constexpr int kBlockStart[3] = {4, 16, 28};
/// Record values 1..10 relative to the block start.
constexpr int kBlockOffsets[10] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6};

/// Speed of a code in 0.1 mm/s; a code without a speed would divide by zero.
double TenthsPerSecond(int code) {
    const double speed = SpeedCodeToMmPerSecond(code);
    if (speed <= 0.0)
        throw std::invalid_argument("speed code " + std::to_string(code) + " has no speed.");
    // Travels are in 0.1 mm, so dividing by this gives seconds: a travel of 60 at 2 mm/s is 60 /
    // 20 = 3 s.
    return speed * 10.0;
}

// Reads a row value as unsigned, so -1 counts as 4294967295 and not as a negative time.
double U(int value) {
    return double(std::uint32_t(value));
}

/// The lifts and the way down, without the waits' own r7: r3 + r9 - 1 in
/// unsigned 32-bit arithmetic as the row values are read.
double DownTravel(const PrintParameterDLP& r) {
    // Lifts of 60 and 20 give a way down of 79. The subtraction is unsigned as well, so two zero
    // lifts wrap to 4294967295.
    return double(std::uint32_t(std::uint32_t(r.Value(3)) + std::uint32_t(r.Value(9)) - 1u));
}

}  // namespace

PowerTableSmartPeeling::PowerTableSmartPeeling(const QList<SvgLayer>* layers)
    : inner_(std::make_unique<PowerTableAV120>()), layers_(layers) {
    // Starting values only, visible through Area() until Evaluate() replaces the whole structure.
    area_.timeStep = 0.1;
    area_.largestAreaLimit = 450.0;
    area_.totalAreaLimit = 900.0;
    area_.largestSlope3 = 6.667;
    area_.largestOffset3 = 244.0;
    area_.largestSlope2 = 10.582;
    area_.largestOffset2 = 1314.8;
    area_.largestSlope1 = 108.0;
    area_.largestOffset1 = 36610.0;
    area_.totalSlope3 = 3.333;
    area_.totalOffset3 = 244.0;
    area_.totalSlope2 = 5.291;
    area_.totalOffset2 = 1314.8;
    area_.totalSlope1 = 54.0;
    area_.totalOffset1 = 36610.0;
}

PowerTableSmartPeeling::~PowerTableSmartPeeling() = default;

double PowerTableSmartPeeling::LayerTime(const PrintParameterDLP& r) {
    return U(r.Value(3)) / TenthsPerSecond(r.Value(2)) + U(r.Value(1)) / 1000.0 +
           U(r.Value(4)) / 1000.0 + U(r.Value(9)) / TenthsPerSecond(r.Value(8)) +
           U(r.Value(10)) / 1000.0 + DownTravel(r) / TenthsPerSecond(r.Value(5)) +
           U(r.Value(7)) / 1000.0;
}

void PowerTableSmartPeeling::LoadTable(const ResinData& settings) {
    settings_ = settings;
    argsTable_.Build();
    const SmartPeelingArea area =
        argsTable_.GetSmartPeelingArea(printerType_, settings.qualityIndex);
    // The inner table has to be loaded before the loop below can switch it from level to level.
    inner_->LoadTable(settings);

    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    const QString resinKey = ResinKeyOf(resins.GetResinMaterialTypeAt(settings.resinIndex));
    if (!resins.GetThreshold(MaterialCodeToText(settings.materialCode), resinKey,
                             settings.layerHeight, settings.qualityIndex, levelColumn_,
                             largestAreaThresholds_, totalAreaThresholds_, fourthColumn_)) {
        // Not fatal by itself: Evaluate() checks the list sizes and throws if there are fewer than
        // four levels or thresholds.
        qCritical() << "GetThreshold failure.";
    }
    QList<QList<int>> rows;
    for (int level = 0; level < levelColumn_.size(); ++level) {
        inner_->ReloadTable(level);
        // Each row is copied out because the next ReloadTable() replaces it. Only the length of
        // levelColumn_ counts here, not its values.
        rows.append(inner_->GetTable());
    }
    Evaluate(area, rows, largestAreaThresholds_, totalAreaThresholds_);
}

void PowerTableSmartPeeling::Evaluate(const SmartPeelingArea& area,
                                      const QList<QList<int>>& levelRows,
                                      const QList<int>& largestThresholds,
                                      const QList<int>& totalThresholds) {
    area_ = area;
    levelRows_ = levelRows;
    // LoadTable() passes these very members, so the lists may be assigned to themselves, which
    // QList permits.
    largestAreaThresholds_ = largestThresholds;
    totalAreaThresholds_ = totalThresholds;
    // Cleared before the size check, so that after a throw GetParameter() refuses every layer
    // instead of serving results of an earlier job.
    results_.clear();
    // Levels 0..3 and thresholds T[1..3] are addressed directly.
    if (levelRows_.size() < kLevelCount || largestAreaThresholds_.size() < kLevelCount ||
        totalAreaThresholds_.size() < kLevelCount) {
        throw std::invalid_argument("Smart peeling needs four levels and thresholds.");
    }
    const int count = layers_ != nullptr ? layers_->size() : 0;
    // Ordered from level 3 down to level 1, the order in which LevelFromArea() indexes them.
    const double largestSlopes[3] = {area_.largestSlope3, area_.largestSlope2, area_.largestSlope1};
    const double largestOffsets[3] = {area_.largestOffset3, area_.largestOffset2,
                                      area_.largestOffset1};
    const double totalSlopes[3] = {area_.totalSlope3, area_.totalSlope2, area_.totalSlope1};
    const double totalOffsets[3] = {area_.totalOffset3, area_.totalOffset2, area_.totalOffset1};
    for (int j = 0; j < count; ++j) {
        const SvgLayer& layer = layers_->at(j);
        LevelWait byLargest = LevelFromArea(layer.largestArea, largestAreaThresholds_,
                                            area_.largestAreaLimit, largestSlopes, largestOffsets);
        const double timeA = EvaluateLayer(j, byLargest.level, byLargest.wait);
        LevelWait byTotal = LevelFromArea(layer.totalArea, totalAreaThresholds_,
                                          area_.totalAreaLimit, totalSlopes, totalOffsets);
        const double timeT = EvaluateLayer(j, byTotal.level, byTotal.wait);
        // The slower of the two ratings wins, and a tie goes to the total area. Both waits are
        // final by now because EvaluateLayer() may have rewritten them.
        const LevelWait& chosen = timeA > timeT ? byLargest : byTotal;
        results_.append({chosen.level, chosen.wait, std::max(timeA, timeT)});
    }
    Refine();
}

int PowerTableSmartPeeling::LevelValue(int level, int column) const {
    if (level < 0 || level >= levelRows_.size())
        throw std::invalid_argument("level " + std::to_string(level) + " has no row.");
    return ValueAt(levelRows_.at(level), column);
}

// Expects thresholds that fall from t[1] to t[3]; t[0] is not read. With slope 6.667 and offset
// 244, an area of 100 between t[3] and t[2] gives level 3 and round(666.7 - 244) = 423 ms. Areas
// above the limit, and negative ones, end at level 0 with that row's own wait.
PowerTableSmartPeeling::LevelWait PowerTableSmartPeeling::LevelFromArea(
    float x, const QList<int>& t, double limit, const double slopes[3],
    const double offsets[3]) const {
    const auto line = [x](double slope, double offset) { return std::round(x * slope - offset); };
    if (0.0f <= x && x <= float(t[3])) return {3, double(LevelValue(3, 37))};
    if (float(t[3]) < x && x <= float(t[2])) return {3, line(slopes[0], offsets[0])};
    if (float(t[2]) < x && x <= float(t[1])) return {2, line(slopes[1], offsets[1])};
    if (float(t[1]) < x && x <= float(limit)) return {1, line(slopes[2], offsets[2])};
    return {0, double(LevelValue(0, 37))};
}

// The layer counts come from the given level's row, so the same layer may fall in another phase
// under another level.
int PowerTableSmartPeeling::PhaseOf(int layer, int level) const {
    return Phase(layer, LevelValue(level, 2), LevelValue(level, 3));
}

PrintParameterDLP PowerTableSmartPeeling::RecordOf(int level, int phase) const {
    PrintParameterDLP r;
    for (int k = 0; k < 10; ++k)
        r.SetValue(k + 1, LevelValue(level, kBlockStart[phase] + kBlockOffsets[k]));
    return r;
}

// wait goes in and out: base and intermediate layers ignore the computed wait and report their
// row's own, while normal layers use it, cut to whole milliseconds, as record value 7.
double PowerTableSmartPeeling::EvaluateLayer(int layer, int level, double& wait) const {
    const int phase = PhaseOf(layer, level);
    PrintParameterDLP r = RecordOf(level, phase);
    if (phase == 0) {
        wait = LevelValue(level, 13);
    } else if (phase == 1) {
        wait = LevelValue(level, 25);
    } else {
        r.SetValue(7, int(wait));
    }
    return LayerTime(r);
}

void PowerTableSmartPeeling::Refine() {
    const int n = results_.size();
    if (n == 0) return;
    std::vector<bool> normal;
    normal.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) normal.push_back(PhaseOf(i, results_[i].level) == 2);

    std::vector<double> forward(results_.size(), 0.0), backward(results_.size(), 0.0);
    bool seenNormal = false;
    for (int i = 0; i < n; ++i) {
        forward[i] = results_[i].time;
        if (!normal[i]) continue;
        // Limits the drop from one layer to the next: with a step of 0.1, times of 10, 8, 8 become
        // 10, 9.9, 9.8. The first normal layer is not tied to the slower layers before it, and
        // seenNormal also keeps i - 1 in range.
        if (seenNormal && forward[i - 1] - results_[i].time > area_.timeStep)
            forward[i] = forward[i - 1] - area_.timeStep;
        seenNormal = true;
    }
    // The same limit run from the end, so that a rise in time is prepared in the layers before it.
    for (int j = n - 1; j >= 0; --j) {
        backward[j] = results_[j].time;
        if (normal[j] && j != n - 1 && backward[j + 1] - results_[j].time > area_.timeStep)
            backward[j] = backward[j + 1] - area_.timeStep;
    }
    double levelTimes[kLevelCount];
    for (int k = 0; k < kLevelCount; ++k) levelTimes[k] = LayerTime(RecordOf(k, 2));

    for (int i = 0; i < n; ++i) {
        if (!normal[i]) continue;
        // Both passes only raise times, so no layer becomes faster than its areas allow.
        const double x = std::max(forward[i], backward[i]);
        // Takes the slowest level whose own normal-layer time fits into x; level 3 is the rest
        // case.
        const int level = x >= levelTimes[0]   ? 0
                          : x >= levelTimes[1] ? 1
                          : x >= levelTimes[2] ? 2
                                               : 3;
        const PrintParameterDLP r = RecordOf(level, 2);
        results_[i].level = level;
        // Solves LayerTime() for the down wait, so the layer takes x seconds again: x = 10.45 with
        // 9450 ms of other steps leaves 1000 ms.
        results_[i].downWait =
            x * 1000.0 - (U(r.Value(1)) + U(r.Value(3)) * 1000.0 / TenthsPerSecond(r.Value(2)) +
                          U(r.Value(4)) + U(r.Value(9)) * 1000.0 / TenthsPerSecond(r.Value(8)) +
                          U(r.Value(10)) + DownTravel(r) * 1000.0 / TenthsPerSecond(r.Value(5)));
    }
}

std::unique_ptr<PrinterParamterBase> PowerTableSmartPeeling::GetParameter(int layer) {
    if (layer < 0 || layer >= results_.size()) {
        qCritical() << "Layer is out of Smart peeling result stack.";
        throw std::out_of_range("layer " + std::to_string(layer) +
                                " is beyond the smart-peeling results.");
    }
    const SmartPeelingResult& result = results_.at(layer);
    const int wait = int(result.downWait);
    // Reload before writing, as loading the level's row would discard the wait. Columns 25 and 37
    // can both be set without asking for the phase, because a layer's block holds just one of them
    // and a base layer keeps its column 13.
    inner_->ReloadTable(result.level);
    inner_->SetValue(25, wait);
    inner_->SetValue(37, wait);
    return inner_->GetParameter(layer);
}
