#include "SliceJob.h"

#include <omp.h>

#include <cerrno>
#include <new>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

#include "LayerCutter.h"
#include "platform/PieceSort.h"

namespace jovslicer {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
constexpr const char* kTail = "</svg>\n";

// Layers a task cuts one after another. Tasks run on the team in any
// order and are written in layer order as they are done.
constexpr long kLayersPerTask = 4;

struct Plan {
    double first, height;
    long count;
    double Top(long i) const { return first + height * static_cast<double>(i); }
    double Bottom(long i) const { return i == 0 ? 0.0 : Top(i - 1); }
    double Cut(long i) const { return (Bottom(i) + Top(i)) * 0.5; }
};

// Layers whose top lies at or below the highest corner: the last one is cut
// below the model's top, so it holds material. Tops are floats widened to
// double, a little off the decimal: a count within a few float steps of a
// whole number is that number, so that a 10 mm cube at 0.05 mm has 200
// layers, and a 10.05 mm one 201 (not 202 with an empty top, nor 200).
bool MakePlan(const MeshFacets& mesh, const SliceOptions& options, Plan& plan, JobResult& error) {
    const double h = options.layerHeight, f = options.firstLayerHeight;
    if (!(h > 0) || !std::isfinite(h) || !(f > 0) || !std::isfinite(f)) {
        error = JobResult::BadLayerHeight;
        return false;
    }
    if (h > kMaxMillimetres || f > kMaxMillimetres) {
        error = JobResult::OutOfRange;
        return false;
    }
    plan = {f, h, 0};
    if (mesh.zTop <= 0 || mesh.facets.empty()) return true;
    const double count = LayerCountBelow(mesh.zTop, f, h);
    if (!(count <= static_cast<double>(kMaxLayers))) {
        error = JobResult::TooManyLayers;
        return false;
    }
    plan.count = static_cast<long>(count);
    if (plan.count > 0 && !(plan.Top(plan.count - 1) <= kMaxMillimetres)) {
        error = JobResult::OutOfRange;
        return false;
    }
    return true;
}

struct Task {
    long first = 0, last = 0;  // layers first..last - 1
    std::vector<int> facets;   // facets that reach into the task, by lowest corner
};

// Cuts a task's layers with a sweep of its own; each layer gets the facets
// it crosses in index order, so its text does not depend on the tasks.
bool CutTask(const MeshFacets& mesh, const Plan& plan, const Task& task, LayerCutter& cutter,
             const std::atomic<bool>& stop, std::string& out) {
    std::vector<int> active, crossing;
    std::size_t next = 0;
    for (long i = task.first; i < task.last; ++i) {
        if (stop.load(std::memory_order_relaxed)) return false;
        const double h = plan.Cut(i);
        while (next < task.facets.size() && mesh.facets[task.facets[next]].zMin < h)
            active.push_back(task.facets[next++]);
        std::erase_if(active, [&](int f) { return mesh.facets[f].zMax < h; });
        crossing = active;
        std::sort(crossing.begin(), crossing.end());
        cutter.Cut({i, plan.Top(i), h}, crossing, out);
    }
    return true;
}

// Facet indices by lowest corner, ties by index: sorted in fixed pieces on
// the team, then merged pairwise, so the order is the same for any team.
std::vector<int> ByLowestCorner(const MeshFacets& mesh) {
    struct Key {
        double z;
        int facet;
        bool operator<(const Key& o) const { return z != o.z ? z < o.z : facet < o.facet; }
    };
    const long n = static_cast<long>(mesh.facets.size());
    std::vector<Key> keys(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) keys[i] = {mesh.facets[i].zMin, static_cast<int>(i)};
    jov::platform::SortInPieces(keys.begin(), keys.end(), std::less<Key>());
    std::vector<int> order(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) order[i] = keys[i].facet;
    return order;
}

// The tasks and the facets that reach into each, from one sweep up the
// mesh, made in order and only when asked: the facet lists of the tasks not
// yet begun are never held.
class TaskSweep {
  public:
    TaskSweep(const MeshFacets& mesh, const Plan& plan)
        : mesh_(mesh), plan_(plan), order_(ByLowestCorner(mesh)) {}

    long Count() const { return (plan_.count + kLayersPerTask - 1) / kLayersPerTask; }

    /// The next task; called once per task, in order.
    Task Next() {
        Task task;
        task.first = layer_;
        task.last = std::min(plan_.count, layer_ + kLayersPerTask);
        layer_ = task.last;
        const double low = plan_.Cut(task.first), high = plan_.Cut(task.last - 1);
        while (next_ < order_.size() && mesh_.facets[order_[next_]].zMin < high)
            active_.push_back(order_[next_++]);
        std::erase_if(active_, [&](int f) { return mesh_.facets[f].zMax < low; });
        task.facets = active_;
        return task;
    }

  private:
    const MeshFacets& mesh_;
    const Plan& plan_;
    const std::vector<int> order_;
    std::vector<int> active_;
    std::size_t next_ = 0;
    long layer_ = 0;
};

class OutputFile {
  public:
    explicit OutputFile(const std::string& path) : path_(path) {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) Fail();
    }
    ~OutputFile() {
        if (file_) std::fclose(file_);
    }
    void Write(const std::string& text) {
        if (!failed_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail();
    }
    bool Close() {
        if (file_ && std::fclose(file_) != 0) Fail();
        file_ = nullptr;
        return !failed_;
    }
    void Remove() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }
    bool Failed() const { return failed_; }
    /// The first failure was for want of space (or of the user's quota).
    bool OutOfSpace() const { return outOfSpace_; }

  private:
    void Fail() {
        if (!failed_) outOfSpace_ = errno == ENOSPC || errno == EDQUOT;
        failed_ = true;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool outOfSpace_ = false;
};

}  // namespace

double LayerCountBelow(double top, double first, double height) {
    // 16 float steps relative to the count: a float top carries half a
    // step of error, the transforms that made it a few more.
    constexpr double kTolerance = 16.0 * FLT_EPSILON;
    const double quotient = (top - first) / height + 1.0;
    if (!std::isfinite(quotient)) return quotient;
    const double nearest = std::round(quotient);
    const double noise = kTolerance * std::max(1.0, std::fabs(quotient));
    const double count = std::fabs(nearest - quotient) <= noise ? nearest : std::floor(quotient);
    return std::max(count, 0.0);
}

JobResult SliceToFile(const MeshFacets& mesh, const SliceOptions& options,
                      const std::atomic<bool>& stop) {
    Plan plan;
    JobResult error = JobResult::Failed;
    if (!MakePlan(mesh, options, plan, error)) return error;
    TaskSweep sweep(mesh, plan);

    OutputFile file(options.outputPath);
    if (file.Failed()) {
        file.Remove();
        return file.OutOfSpace() ? JobResult::DiskFull : JobResult::WriteFailed;
    }
    file.Write(kHead);

    // Tasks go to the team in layer order; whoever finishes the lowest one
    // not yet written writes every finished one from there up. A task starts
    // only within a window above the last one written, so memory stays at
    // a few tasks a thread even when a thread is held up.
    const long taskCount = sweep.Count();
    const long window = 4L * std::max(1, omp_get_max_threads());
    // Tasks made but not yet taken up by their thread, by number.
    std::map<long, Task> made;
    long madeCount = 0;
    std::vector<std::string> texts(static_cast<std::size_t>(taskCount));
    std::vector<char> ready(static_cast<std::size_t>(taskCount), 0);
    std::atomic<long> nextTask{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    std::mutex lock;
    std::condition_variable progress;
    long written = 0;
#pragma omp parallel
    {
        for (long t = nextTask++; t < taskCount; t = nextTask++) {
            Task task;
            bool taken = false;
            {
                std::unique_lock<std::mutex> hold(lock);
                progress.wait(hold, [&] { return t < written + window || failed.load(); });
                // After a failure or a stop no more tasks are made.
                if (!failed.load() && !stop.load()) {
                    try {
                        while (madeCount <= t) {
                            Task next = sweep.Next();
                            made.emplace(madeCount++, std::move(next));
                        }
                        task = std::move(made.at(t));
                        made.erase(t);
                        taken = true;
                    } catch (const std::bad_alloc&) {
                        outOfMemory.store(true);
                        failed.store(true);
                    } catch (...) {
                        failed.store(true);
                    }
                }
            }
            std::string text;
            bool done = false;
            if (taken && !failed.load(std::memory_order_relaxed)) {
                try {
                    LayerCutter cutter(mesh, options.thresholds);
                    done = CutTask(mesh, plan, task, cutter, stop, text);
                } catch (const std::bad_alloc&) {
                    outOfMemory.store(true);
                } catch (...) {
                }
            }
            std::vector<int>().swap(task.facets);
            std::lock_guard<std::mutex> hold(lock);
            if (!done) failed.store(true);
            texts[t].swap(text);
            ready[t] = 1;
            for (; written < taskCount && ready[written]; ++written) {
                if (!failed.load()) file.Write(texts[written]);
                std::string().swap(texts[written]);
            }
            progress.notify_all();
        }
    }
    const bool stopped = stop.load();
    if (stopped || failed.load() || file.Failed()) {
        const bool writeFailed = file.Failed() && !stopped;
        file.Remove();
        return stopped              ? JobResult::Stopped
               : outOfMemory.load() ? JobResult::OutOfMemory
               : writeFailed ? (file.OutOfSpace() ? JobResult::DiskFull : JobResult::WriteFailed)
                             : JobResult::Failed;
    }
    file.Write(kTail);
    if (!file.Close()) {
        file.Remove();
        return file.OutOfSpace() ? JobResult::DiskFull : JobResult::WriteFailed;
    }
    return JobResult::Ok;
}

}  // namespace jovslicer
