#include "SliceJob.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "LayerCutter.h"

namespace jovslicer {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
constexpr const char* kTail = "</svg>\n";

// Layers a task cuts one after another; a band is a few tasks a thread.
constexpr long kLayersPerTask = 8;
constexpr long kTasksPerThread = 2;

struct Plan {
    double first, height;
    long count;
    double Top(long i) const { return first + height * static_cast<double>(i); }
    double Bottom(long i) const { return i == 0 ? 0.0 : Top(i - 1); }
    double Cut(long i) const { return (Bottom(i) + Top(i)) * 0.5; }
};

// Layers up to the one whose cut lies below the highest corner. A cut within
// a millionth of a layer of the top counts as above it, so that a 10 mm cube
// at 0.05 mm has 200 layers, not 201.
bool MakePlan(const WeldedMesh& mesh, const SliceOptions& options, Plan& plan, JobResult& error) {
    const double h = options.layerHeight, f = options.firstLayerHeight;
    if (!(h > 0) || !std::isfinite(h) || !(f > 0) || !std::isfinite(f)) {
        error = JobResult::BadLayerHeight;
        return false;
    }
    plan = {f, h, 0};
    if (mesh.zTop <= 0 || mesh.facets.empty()) return true;
    const double above = (mesh.zTop - f) / h - 1e-6;
    const double count = above > 0 ? 1 + std::ceil(above) : 1;
    if (!(count <= static_cast<double>(kMaxLayers))) {
        error = JobResult::TooManyLayers;
        return false;
    }
    plan.count = static_cast<long>(count);
    return true;
}

struct Task {
    long first = 0, last = 0;  // layers first..last - 1
    std::vector<int> facets;   // facets that reach into the task, by lowest corner
};

// Cuts a task's layers with a sweep of its own; each layer gets the facets
// it crosses in index order, so its text does not depend on the banding.
bool CutTask(const WeldedMesh& mesh, const Plan& plan, const Task& task, LayerCutter& cutter,
             const std::atomic<bool>& stop, std::vector<std::string>& texts, long bandFirst) {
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
        std::string& out = texts[static_cast<std::size_t>(i - bandFirst)];
        out.clear();
        cutter.Cut({i, plan.Top(i), h}, crossing, out);
    }
    return true;
}

class OutputFile {
  public:
    explicit OutputFile(const std::string& path) : path_(path) {
        file_ = std::fopen(path.c_str(), "wb");
        failed_ = file_ == nullptr;
    }
    ~OutputFile() {
        if (file_) std::fclose(file_);
    }
    void Write(const std::string& text) {
        if (!failed_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            failed_ = true;
    }
    bool Close() {
        if (file_ && std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }
    void Remove() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }
    bool Failed() const { return failed_; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace

JobResult SliceToFile(const WeldedMesh& mesh, const SliceOptions& options,
                      const std::atomic<bool>& stop) {
    Plan plan;
    JobResult error = JobResult::Failed;
    if (!MakePlan(mesh, options, plan, error)) return error;

    std::vector<int> order(mesh.facets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return mesh.facets[a].zMin < mesh.facets[b].zMin; });

    OutputFile file(options.outputPath);
    if (file.Failed()) {
        file.Remove();
        return JobResult::WriteFailed;
    }
    file.Write(kHead);

    const long threads = std::max(1, omp_get_max_threads());
    const long tasksPerBand = threads * kTasksPerThread;
    std::vector<Task> tasks;
    std::vector<std::string> texts;
    std::vector<int> active;
    std::size_t next = 0;
    bool stopped = false, failed = false;
    for (long bandFirst = 0; bandFirst < plan.count && !stopped && !failed;) {
        // The band's tasks and the facets that reach into each.
        tasks.clear();
        long layer = bandFirst;
        for (long t = 0; t < tasksPerBand && layer < plan.count; ++t) {
            Task task;
            task.first = layer;
            task.last = std::min(plan.count, layer + kLayersPerTask);
            const double low = plan.Cut(task.first), high = plan.Cut(task.last - 1);
            while (next < order.size() && mesh.facets[order[next]].zMin < high)
                active.push_back(order[next++]);
            std::erase_if(active, [&](int f) { return mesh.facets[f].zMax < low; });
            task.facets = active;
            layer = task.last;
            tasks.push_back(std::move(task));
        }
        const long bandLast = layer;
        texts.resize(static_cast<std::size_t>(bandLast - bandFirst));

        const long taskCount = static_cast<long>(tasks.size());
        bool bandStopped = false, bandFailed = false;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (long t = 0; t < taskCount; ++t) {
            try {
                LayerCutter cutter(mesh, options.thresholds);
                if (!CutTask(mesh, plan, tasks[t], cutter, stop, texts, bandFirst)) {
#pragma omp atomic write
                    bandStopped = true;
                }
            } catch (...) {
#pragma omp atomic write
                bandFailed = true;
            }
        }
        stopped = bandStopped || stop.load();
        failed = bandFailed;
        if (stopped || failed) break;
        for (const std::string& text : texts) file.Write(text);
        if (file.Failed()) break;
        bandFirst = bandLast;
    }
    if (stopped || failed || file.Failed()) {
        const bool writeFailed = file.Failed() && !stopped && !failed;
        file.Remove();
        return stopped       ? JobResult::Stopped
               : writeFailed ? JobResult::WriteFailed
                             : JobResult::Failed;
    }
    file.Write(kTail);
    if (!file.Close()) {
        file.Remove();
        return JobResult::WriteFailed;
    }
    return JobResult::Ok;
}

}  // namespace jovslicer
