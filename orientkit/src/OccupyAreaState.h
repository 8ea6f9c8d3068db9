#pragma once
// Footprint areas of the models of a positioning job and their reduction by
// turns when together they need more than the platform's area.
#include <map>
#include <string>
#include <vector>

#include "OrientModel.h"
#include "OrientProgress.h"

namespace jov::orient {

class OccupyAreaState {
  public:
    OccupyAreaState(std::vector<const float*> meshes, std::vector<int> floatCounts,
                    const double* platform, OrientProgressCallback progress);

    /// Orients mesh i and records its extents and first footprint area; models
    /// are added in index order (any other index is ignored).
    void AddModel(int i);
    /// Appends a model that was oriented and measured elsewhere: its points,
    /// base and result rotations and extents, with its footprint area.
    void AddMeasuredModel(const Points& points, const Mat3& base, const Mat3& result,
                          const Vec3& extents);
    /// All models with progress i * 25 / n; running total := total area.
    void AddAllModels();
    /// running total := total area; sorts the areas; returns the continue flag.
    bool OutsideTest();
    /// Turn search (direction 1) or genetic turn (other values) of rank j.
    void AdjustAngle(int rank, int direction);
    bool IsContinue() const { return continue_; }
    void ResetRunningTotal() { runningTotal_ = totalArea_; }
    /// Construction, additions and both passes in one go.
    void Prepare();

    void SelectModel(int rank);
    void TurnSearch();
    void GeneticTurn();

    OrientModel& Work() { return work_; }
    double RunningTotal() const { return runningTotal_; }
    double TotalArea() const { return totalArea_; }
    double PlatformArea() const { return platformArea_; }
    int ModelCount() const { return modelCount_; }
    int CurrentModel() const { return currentModel_; }
    bool Cancelled() const { return cancel_; }
    const std::vector<double>& Areas() const { return areas_; }
    void SetContinue(bool value) { continue_ = value; }

  private:
    void AdjustRank(int rank, int direction);
    void RecordArea(int i);

    OrientModel work_;
    OrientModel scratch_;
    OrientProgressCallback progress_;
    std::string mode_ = "AutoPosition";
    std::vector<const float*> meshes_;
    std::vector<int> floatCounts_;
    std::vector<double> areas_;
    std::map<double, std::vector<int>> areaMap_;
    int modelCount_ = 0;
    int duplicateCursor_ = 0;
    int currentModel_ = 0;
    double platform_[3] = {0, 0, 0};
    double newArea_ = 0;
    double totalArea_ = 0;
    double platformArea_ = 0;
    double runningTotal_ = 0;
    bool cancel_ = false;
    bool groupStart_ = true;
    bool continue_ = true;
    float progressStep_ = 0;
};

/// (extent x + 10) * (extent y + 10)
inline double FootprintArea(const Vec3& extents) {
    return (extents.x() + 10) * (extents.y() + 10);
}

}  // namespace jov::orient
