// Building and releasing orientation jobs.
#include "OrientationState.h"

namespace jov::orient {
namespace {
// Assigning a fresh state drops the stages and results of an earlier job and restores every
// default, including a new genetic search object. A null platform leaves the platform sizes at 0.
void ResetJob(OrientationState& job, const double* platform) {
    job = OrientationState{};
    if (platform)
        for (int i = 0; i < 3; ++i) job.platform[i] = platform[i];
}
}  // namespace

int RunHullStage(OrientationState& job, const float* points, int floatCount,
                 const double* platform) {
    ResetJob(job, platform);
    auto worker = std::make_unique<ConvexHullWorker>(points, floatCount);
    job.hullStage = std::make_unique<ConvexHullStage>(std::move(worker));
    ConvexHullWorker& w = *job.hullStage->worker;
    w.RunHullAndNormals();
    w.ExportNormals(job.work);
    return static_cast<int>(job.work.normals.cols());
}

// The tail runs before the model is taken, because the outline points copied into work.points are
// read from that model. ChooseMethod comes after this, once those points are in place.
void FinishHullStage(ConvexHullStage& stage, OrientModel& work) {
    stage.worker->FinishTail();
    stage.worker->TakeHullModel(stage.stageModel);
    work.points = stage.stageModel.uniquePoints;
}

void BuildOrientationJob(OrientationState& job, const float* points, int floatCount,
                         const double* platform, const std::string& mode,
                         OrientProgressCallback progress) {
    ResetJob(job, platform);
    auto worker = std::make_unique<ConvexHullWorker>(points, floatCount, mode, progress);
    job.hullStage = std::make_unique<ConvexHullStage>(std::move(worker));
    bool stageCancel = false;
    if (mode == "AutoOrientation" && progress) progress(25.0f, &stageCancel);
    if (!stageCancel) job.hullStage->worker->TakeHullModel(job.hullStage->stageModel);
    if (mode == "AutoOrientation") {
        job.progress = progress;
        if (progress) progress(25.0f, &job.cancel);
    }
    // A stop leaves work.points empty, no base rotation and no started step search, so the caller
    // has to test job.cancel before it searches.
    if (job.cancel) return;
    job.work.points = job.hullStage->stageModel.uniquePoints;
    // The limit itself still belongs to the genetic search: 10000 points go there, 10001 go to the
    // principal axes.
    if (job.work.points.cols() > kGeneticPointLimit)
        OrientByPrincipalAxes(job);
    else
        OrientByGeneticSearch(job);
    // Either method may have set job.cancel meanwhile, so it is tested again.
    if (!job.cancel) StartStepSearch(job);
}

void ReleaseJobParts(OrientationState& job) {
    job.hullStage.reset();
    job.principalAxes.reset();
}

// One entry is appended to each of four per-model lists, so that one index means the same model in
// all of them. The extents list is not extended here. Points and result rotation also replace the
// target's current ones.
void HandOverToPositioning(const OrientationState& job, OrientModel& target) {
    target.perModelBaseRotations.push_back(job.work.baseRotation);
    target.perModelPoints.push_back(job.work.points);
    target.perModelResultRotations.push_back(job.work.resultRotation);
    target.perModelOffsets.push_back(job.work.offset);
    target.points = job.work.points;
    target.resultRotation = job.work.resultRotation;
}

}  // namespace jov::orient
