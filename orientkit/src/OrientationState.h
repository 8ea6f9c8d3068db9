#pragma once
// The orientation job: one model's hull stage, method choice, base rotation
// and step search, with the operations that drive it.
#include <memory>
#include <string>

#include "ConvexHullStage.h"
#include "GeneticAlgorithm.h"
#include "PrincipalAxes.h"
#include "RotationOps.h"

namespace jov::orient {

struct OrientationState {
    bool methodIsPca = false;
    bool cancel = false;
    int generationCount = 1000;
    OrientModel scratch;
    std::string mode = "AutoOrientation";
    OrientModel work;
    std::unique_ptr<PrincipalAxes> principalAxes;
    std::unique_ptr<ConvexHullStage> hullStage;
    std::unique_ptr<GeneticAlgorithm> genetic = std::make_unique<GeneticAlgorithm>();
    OrientProgressCallback progress = nullptr;
    double stepAngles[3] = {0, 0, 0};
    double platform[3] = {0, 0, 0};
    bool limitReached = false;
    bool hullFinished = false;  // InitializeForNet has run
};

// ---- Job building (single call and positioning) ----
/// Builds a job up to the start of the step search. Progress is reported only
/// for mode "AutoOrientation"; the genetic search always runs in the job's
/// mode "AutoOrientation".
void BuildOrientationJob(OrientationState& job, const float* points, int floatCount,
                         const double* platform, const std::string& mode,
                         OrientProgressCallback progress);
/// The hull part of the step-by-step start: returns the hull triangle count.
int RunHullStage(OrientationState& job, const float* points, int floatCount,
                 const double* platform);
/// Tail of the hull stage; the working model's points := the outline points.
void FinishHullStage(ConvexHullStage& stage, OrientModel& work);
/// InitializeForNet after the tail: chooses the method by the point count.
void ChooseMethod(OrientationState& job);
void ReleaseJobParts(OrientationState& job);
void HandOverToPositioning(const OrientationState& job, OrientModel& target);

// ---- Methods ----
inline constexpr int kGeneticPointLimit = 10000;
void OrientByPrincipalAxes(OrientationState& job);
void OrientByGeneticSearch(OrientationState& job);
/// Applies best angles and extents of a genetic search to the base rotation.
void ApplyGeneticResult(OrientationState& job, const Individual& best);
void OrderAxes(OrientationState& job, const double extents[3]);
void ResolveAxisTies(OrientModel& work, const double gaps[2]);
void TieLastAxes(OrientModel& a);
void TieFirstAxes(OrientModel& a);
void TieAllAxes(OrientModel& a);
void PointDown(OrientModel& a);
double AxisAlignAngle(const OrientModel& a, int axis);

// ---- Step search ----
inline constexpr int kStepLimit = 5832;
bool FitsPlatform(OrientationState& job);
void StartStepSearch(OrientationState& job);
bool SearchStep(OrientationState& job, int step);
ResultMatrix ApplyHalfTurns(OrientationState& job, int index);

}  // namespace jov::orient
