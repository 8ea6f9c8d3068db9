// The exported C interface: each body converts, calls the core and converts
// back. No exception leaves it.
#include <omp.h>

#include <map>
#include <memory>
#include <vector>

#include "OrientationState.h"
#include "PositionState.h"
#include "orientkit/Orientkit.h"
#include "platform/DebugOutput.h"
#include "platform/ThreadsByLoad.h"

using namespace jov::orient;

namespace {

// The step-by-step calls and the single call share this one job, so starting either one discards
// what the other had built.
std::unique_ptr<OrientationState> g_job;
// One array per index asked of Orientation, kept until a new job starts.
std::map<int, std::unique_ptr<ResultMatrix>> g_orientationResults;
// Auto_OrientationForQT returns a pointer into this array, so the next call that finishes its
// search overwrites what an earlier caller still holds.
ResultMatrix g_singleCallResult = kIdentityResult;
const ResultMatrix kNoJobIdentity = kIdentityResult;
const ResultMatrix kCancelledIdentity = kIdentityResult;

// Only the pointers are kept, not the floats behind them, so the caller has to keep each mesh
// alive while the job may still read it. Entry i here belongs to entry i of g_floatCounts.
std::vector<const float*> g_meshes;
std::vector<int> g_floatCounts;
std::unique_ptr<PositionState> g_position;
std::vector<ResultMatrix> g_outputs;
bool g_outputsMade = false;
std::vector<ResultMatrix> g_singlePositionResults;
std::vector<const float*> g_singlePositionPointers;

// Runs the body and turns an exception into a debug line and the fallback value. Body and fallback
// have to agree on the type R, which is why callers cast their null pointers.
template <typename F, typename R>
R Guarded(F&& body, R fallback) {
    try {
        return body();
    } catch (const std::exception& e) {
        jov::platform::DebugOutput(std::string("[QMT] orientkit: ") + e.what());
    } catch (...) {
        jov::platform::DebugOutput("[QMT] orientkit: unknown failure");
    }
    return fallback;
}

template <typename F>
void GuardedVoid(F&& body) {
    // The comma expression gives a void body the value 0, so it can pass through Guarded.
    Guarded([&] { return body(), 0; }, 0);
}

}  // namespace

// ---- Orientation, step by step ----

JOV_API int Auto_Orientation(const float* points, int floatCount, const double* platform) {
    const jov::platform::ThreadsByLoad threads;
    return Guarded(
        [&] {
            // The old job and its result arrays go first, which ends the life of pointers
            // Orientation returned earlier. The new job is stored only after its hull stage
            // succeeded, so a failure leaves no job and returns 0.
            g_job.reset();
            g_orientationResults.clear();
            auto job = std::make_unique<OrientationState>();
            const int count = RunHullStage(*job, points, floatCount, platform);
            g_job = std::move(job);
            return count;
        },
        0);
}

JOV_API int* ConvexForNet(int t) {
    return Guarded(
        [&]() -> int* {
            // Triangles can be asked for only between Auto_Orientation and InitializeForNet;
            // outside that span the answer is null.
            if (!g_job || !g_job->hullStage || g_job->hullFinished) return nullptr;
            return g_job->hullStage->worker->GroupTriangle(t);
        },
        static_cast<int*>(nullptr));
}

JOV_API void InitializeForNet(void) {
    const jov::platform::ThreadsByLoad threads;
    GuardedVoid([] {
        if (!g_job || !g_job->hullStage || g_job->hullFinished) return;
        // Set before the work, so that the tail is not run a second time even if this attempt
        // throws.
        g_job->hullFinished = true;
        FinishHullStage(*g_job->hullStage, g_job->work);
        ChooseMethod(*g_job);
    });
}

JOV_API bool IsPCA(void) {
    return g_job && g_job->methodIsPca;
}

JOV_API int GATimes(void) {
    return g_job ? g_job->generationCount : 0;
}

// Each call runs one generation and ignores the number passed; the caller counts up to GATimes
// itself. Without an initialized genetic search nothing happens.
JOV_API void GAForNet(int /*generation*/) {
    GuardedVoid([] {
        if (g_job && g_job->genetic && g_job->genetic->IsInitialized())
            g_job->genetic->Generation();
    });
}

// Belongs after the last generation and before MakeOrientationForNet, because it puts the best
// individual's angles into the base rotation the step search starts from.
JOV_API void InitializeOfGAForNet(void) {
    GuardedVoid([] {
        if (g_job && g_job->genetic && g_job->genetic->IsInitialized())
            ApplyGeneticResult(*g_job, g_job->genetic->Best());
    });
}

JOV_API void MakeOrientationForNet(void) {
    GuardedVoid([] {
        if (g_job) StartStepSearch(*g_job);
    });
}

JOV_API bool OutSideTest(int step) {
    return Guarded(
        [&] {
            // True tells the caller to stop looping, so a missing job and a failure also answer
            // true. At step 5832 the step is still tried, but the answer is true whatever it
            // finds.
            if (!g_job) return true;
            return SearchStep(*g_job, step) || step >= kStepLimit;
        },
        true);
}

JOV_API const float* Orientation(int index) {
    return Guarded(
        [&]() -> const float* {
            if (!g_job) return kNoJobIdentity.data();
            // Each index owns a separate heap array, so asking for a new index leaves earlier
            // pointers valid. Asking for the same index again rewrites its array in place.
            auto& slot = g_orientationResults[index];
            if (!slot) slot = std::make_unique<ResultMatrix>();
            *slot = ApplyHalfTurns(*g_job, index);
            return slot->data();
        },
        kNoJobIdentity.data());
}

// The arrays returned by Orientation are left alone here and stay readable after the job is gone.
JOV_API void Free(void) {
    GuardedVoid([] {
        if (!g_job) return;
        if (g_job->genetic) g_job->genetic->ReleaseGenes();
        ReleaseJobParts(*g_job);
        g_job.reset();
    });
}

// ---- Orientation in one call ----

JOV_API const float* Auto_OrientationForQT(const float* points, int floatCount,
                                           const double* platform, int resultIndex,
                                           OrientProgressCallback progress) {
    const jov::platform::ThreadsByLoad threads;
    // Stays false only when an exception cut the body short, which is how the code after Guarded
    // knows that a job may be left over.
    bool completed = false;
    const float* result = Guarded(
        [&]() -> const float* {
            g_job.reset();
            g_orientationResults.clear();
            g_job = std::make_unique<OrientationState>();
            OrientationState& job = *g_job;
            bool cancel = false;
            BuildOrientationJob(job, points, floatCount, platform, "AutoOrientation", progress);
            if (progress) progress(50.0f, &cancel);
            // A stop asked for at the job's own callbacks leaves no base rotation
            // and no started search: the call ends as cancelled, never with
            // the zero rotation of an unstarted search.
            bool finished = false;
            if (!cancel && !job.cancel) {
                for (int s = 1;; ++s) {
                    if (SearchStep(job, s) || s >= kStepLimit) {
                        finished = true;
                        break;
                    }
                    // The flag is read after the step, so a stop requested in the callback of step
                    // s still lets step s + 1 run. If that step succeeds, the call counts as
                    // finished.
                    if (cancel) break;
                    // The search moves progress on from 50: step 1000 reports 58, and step 5831,
                    // the last that can report, about 96.65.
                    if (progress) progress(50.0f + static_cast<float>(s) * 8.0f / 1000.0f, &cancel);
                }
            }
            // The matrix is copied out before the job is destroyed, so the returned pointer does
            // not depend on the job.
            if (finished) g_singleCallResult = ApplyHalfTurns(job, resultIndex);
            ReleaseJobParts(job);
            g_job.reset();
            completed = true;
            if (!finished) return kCancelledIdentity.data();
            // A stop requested at 100 percent has no effect, since the result is already stored.
            if (progress) progress(100.0f, &cancel);
            return g_singleCallResult.data();
        },
        kCancelledIdentity.data());
    if (!completed) g_job.reset();  // a failure leaves no half-built job
    return result;
}

// ---- Positioning, step by step ----

namespace {
// Clears the mesh and count lists as well, so the next InputModel starts again at index 0.
void ReleasePositionJob() {
    g_position.reset();
    g_outputs.clear();
    g_outputsMade = false;
    g_floatCounts.clear();
    g_meshes.clear();
}
}  // namespace

// The order of these calls fixes the model index that OccupyAreaInitialize expects. All models
// have to be entered before Auto_PositionForNet, which hands over copies of both lists.
JOV_API void InputModel(const float* mesh, int floatCount) {
    GuardedVoid([&] {
        g_meshes.push_back(mesh);
        g_floatCounts.push_back(floatCount);
    });
}

JOV_API void Auto_PositionForNet(const double* platform) {
    GuardedVoid([&] {
        // Releasing the old job and outputs first invalidates pointers from Output; the entered
        // meshes stay, as the new job is built from them.
        g_position.reset();
        g_outputs.clear();
        g_outputsMade = false;
        auto state =
            std::make_unique<PositionState>(static_cast<int>(g_meshes.size()), platform, nullptr);
        state->occupyArea =
            std::make_unique<OccupyAreaState>(g_meshes, g_floatCounts, platform, nullptr);
        g_position = std::move(state);
    });
}

JOV_API void OccupyAreaInitialize(int modelIndex) {
    GuardedVoid([&] {
        if (g_position && g_position->occupyArea) g_position->occupyArea->AddModel(modelIndex);
    });
}

JOV_API bool IsOccupyAreaOutside(void) {
    return Guarded(
        [] {
            return g_position && g_position->occupyArea && g_position->occupyArea->OutsideTest();
        },
        false);
}

JOV_API void OccupyAreaAdjustAngle(int rank, int direction) {
    GuardedVoid([&] {
        if (g_position && g_position->occupyArea)
            g_position->occupyArea->AdjustAngle(rank, direction);
    });
}

JOV_API bool OccupyAreaIsContinue(void) {
    return g_position && g_position->occupyArea && g_position->occupyArea->IsContinue();
}

JOV_API void OccupyAreaResetTempTotalArea(void) {
    if (g_position && g_position->occupyArea) g_position->occupyArea->ResetRunningTotal();
}

JOV_API void Position(void) {
    GuardedVoid([] {
        if (g_position) g_position->Position();
    });
}

JOV_API bool Execution(int rank) {
    return Guarded([&] { return g_position && g_position->Execution(rank); }, false);
}

JOV_API void MakeMatrix4s(void) {
    GuardedVoid([] {
        // Matrices are made once per job; a repeated call returns here and leaves the pointers
        // given out by Output valid.
        if (!g_position || g_outputsMade) return;
        g_outputs = g_position->MakeMatrices();
        g_outputsMade = true;
        g_meshes.clear();
    });
}

// Null before MakeMatrix4s, as the list is still empty then, and for an index outside the list.
JOV_API const float* Output(int modelIndex) {
    if (!g_position || modelIndex < 0 || modelIndex >= static_cast<int>(g_outputs.size()))
        return nullptr;
    return g_outputs[static_cast<std::size_t>(modelIndex)].data();
}

JOV_API void PositionFree(void) {
    GuardedVoid([] { ReleasePositionJob(); });
}

// ---- Positioning in one call ----

JOV_API const float* const* Auto_PositionForQT(const float* const* meshes, const double* platform,
                                               const int* floatCounts, int modelCount,
                                               OrientProgressCallback progress) {
    return Guarded(
        [&]() -> const float* const* {
            // Clearing both lists invalidates the table returned by the previous call, even if
            // this call then returns null. The step-by-step job in g_position is not touched.
            g_singlePositionResults.clear();
            g_singlePositionPointers.clear();
            if (modelCount <= 0 || !meshes || !floatCounts) return nullptr;
            const std::vector<const float*> meshList(meshes, meshes + modelCount);
            const std::vector<int> counts(floatCounts, floatCounts + modelCount);
            PositionState state(modelCount, platform, progress);
            g_singlePositionResults = state.Run(meshList, counts);
            // Pointers are collected only once the result list is complete, because they point
            // into its elements; the list must stay unchanged while the caller uses the table.
            for (const ResultMatrix& m : g_singlePositionResults)
                g_singlePositionPointers.push_back(m.data());
            return g_singlePositionPointers.data();
        },
        static_cast<const float* const*>(nullptr));
}
