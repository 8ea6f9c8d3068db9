#pragma once
// What the two print-job benchmarks share: the 1 M-triangle sphere of 60 mm
// at 0.05 mm layers (1,200 layers), the two printers, the program's
// settings for them, and the two measures: a whole job through
// VexanFileWrapper, and each phase alone on one thread over the same layers.
//
// The JBIG encoding alone is the encoding of every layer exactly as the
// formatting library hands it to its encoder: the drawn layer image
// (grey, antialiased, turned; no blur, as in the default settings), scanned into
// the library's raster of one byte per pixel plus the row bytes of the
// printer's image mode, cropped to the lit rows where the printer crops, and
// passed to the printer's encoder (T.85 for the Arvo120 vR, T.82 for the
// Zerin 1.0A) as a one-bit image eight bits per raster byte wide. It runs on
// one thread; the goal of the whole job at 8 threads is 1.5 x that time / 8.
#include <QString>
#include <QVector>

namespace benchmark {
class State;
}

namespace printjobbench {

constexpr double kLayerHeight = 0.05;
constexpr float kRadius = 30.0f;

struct Printer {
    const char* key;
    int type;
    double platformWidth, platformDepth;  // the area of the pixel grid, mm
};
extern const Printer kArvo120;   // 1920 x 1080
extern const Printer kZerin10A;  // 3024 x 3024
extern const Printer kArvo150;   // 3552 x 3552
/// The printer of a benchmark argument (its type); the Zerin 1.0A for any
/// other.
const Printer& PrinterOfType(long type);

/// Seconds of each phase alone on one thread, and what they produced.
struct PhaseFigures {
    double slice = 0, parse = 0, draw = 0, scan = 0, encode = 0, write = 0;
    double encodedMiB = 0;
    int layers = 0, width = 0, height = 0;
};
/// False (and a message) when a phase failed.
bool PhasesAlone(const Printer& printer, PhaseFigures& figures, QString& error);

/// The layer work of the writer alone: the layers drawn, prepared and
/// encoded by threads that take them oldest first, as the formatting
/// library's workers do, without the container. The CPU seconds of each
/// step, summed over the threads, against the same steps on one thread show
/// what running them side by side costs.
struct ConcurrentFigures {
    double wall = 0, drawCpu = 0, scanCpu = 0, encodeCpu = 0;
    int layers = 0;
};
bool LayersConcurrently(const Printer& printer, int threads, ConcurrentFigures& figures,
                        QString& error);

/// The library's encoder and jbigkit's with the same options, side by side
/// on every layer image of the job as the formatting library hands it over,
/// on one thread: the CPU seconds of each, and whether every layer came out
/// byte for byte the same.
struct EncoderFigures {
    double ours = 0, jbigkit = 0;
    double megapixels = 0;  // one-bit pixels encoded, in millions
    double encodedMiB = 0;
    int layers = 0;     // layers encoded (the empty ones are not)
    int differing = 0;  // layers whose bytes differ
};
bool EncodersSideBySide(const Printer& printer, EncoderFigures& figures, QString& error);

/// One whole job from a scene holding the sphere.
struct JobFigures {
    double whole = 0;  // seconds from the start to the finished callback
    double cpu = 0;    // CPU seconds of every thread of the process
    // As the pipeline measures them: the project save (on its own thread),
    // the slice, the parse, the writer (draw, encode and write of every layer,
    // the wait and the file) and the writer's wait for the project save.
    double save = 0, slice = 0, parse = 0, write = 0, saveWait = 0;
    // Parts of the writer: the layers (to the last one written), and the
    // file generated from them and moved, after the wait.
    double layers = 0, pack = 0;
    double jobMiB = 0;
    double startMiB = 0, peakMiB = 0;  // resident at the start, and the peak
    // The largest resident size sampled in the slicing and the formatting
    // phases (every 10 ms).
    double slicePeakMiB = 0, formatPeakMiB = 0;
};
/// tall > 1 stretches the sphere upwards by that factor: as many times the
/// layers, each of the sphere's own sizes.
bool WholeJob(const Printer& printer, int threads, JobFigures& figures, QString& error,
              int tall = 1);

/// The same sphere through PrusaSlicer's SLA export at the printer's pixels,
/// area and layer height (no supports, no pad), as the reference the whole
/// job is measured against: 1 when it ran (the figures set), 0 when
/// prusa-slicer is not installed, -1 when it failed (error set).
struct ReferenceFigures {
    double wall = 0, cpu = 0;  // seconds; CPU of the child process
    double outputMiB = 0;
    double peakMiB = 0;  // the child's largest resident size
};
int PrusaSlicerSla(const Printer& printer, ReferenceFigures& figures, QString& error);

/// The counters of each measure on a benchmark's state.
void SetCounters(benchmark::State& state, const PhaseFigures& figures);
void SetCounters(benchmark::State& state, const JobFigures& figures, double encodeAloneSeconds);
void SetCounters(benchmark::State& state, const ConcurrentFigures& figures);
void SetCounters(benchmark::State& state, const EncoderFigures& figures);
void SetCounters(benchmark::State& state, const ReferenceFigures& figures);

/// PhasesAlone on the printer of state.range(0) once an iteration of state,
/// then the counters of its figures; false, with the benchmark skipped with
/// the error, when a run fails.
bool MeasurePhasesAlone(benchmark::State& state);
/// The same for EncodersSideBySide, leaving its figures in figures.
bool MeasureEncodersSideBySide(benchmark::State& state, EncoderFigures& figures);

/// The encoding alone of a printer from the phases run earlier in this
/// process (by PhasesAlone), or 0.
double& EncodeAloneSeconds(int printerType);

/// Settings and temporary files of this run only, the application, then
/// the benchmarks.
int RunBenchmarks(int argc, char** argv);

}  // namespace printjobbench
