// The whole print job of a 1 M-triangle sphere of 60 mm at 0.05 mm layers
// (1,200 layers) through the program's pipeline (project save, slicing, and
// the formatting phase: parse, draw, encode and write), on the Arvo120 vR
// (1920 x 1080) and on the 3024 x 3024 Zerin 1.0A, with 1, 2, 4 and 8
// writer threads; peak memory of each job.
//
// Beside it, the phases alone on one thread and the same layers: slicing
// through the slicer binding, parsing, drawing each layer, the JBIG encoding
// of each drawn layer as the formatting library prepares it, and writing the
// encoded layers to a file. Goals at 8 threads: the whole job within 1.5 x
// the JBIG encoding alone divided by 8, and peak memory under 600 MB.
//
// The slicer's own team follows OMP_NUM_THREADS (8 unless set); run one
// process per count (OMP_NUM_THREADS=n --benchmark_filter=.../n) to give
// the slicer the writer's thread count too.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "GenerateLayerBase.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/SVGFile.h"
#include "Jovvxn/SvgFileParser.h"
#include "Jovvxn/VexanFileRules.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "jovcompressor/JovCompressor.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

constexpr double kLayerHeight = 0.05;
constexpr float kRadius = 30.0f;

struct Printer {
    const char* key;
    int type;
    double platformWidth, platformDepth;  // the area of the pixel grid, mm
    int extraBytes;                       // the formatting library's row mode
    bool crops;                           // the library encodes only lit rows
};
const Printer kArvo120{"Arvo120vR", 5, 115.2, 64.8, 0, false};
const Printer kZerin10A{"Zerin10A", 1, 128, 128, 2, true};

const QVector<float>& SphereSoup() {
    static const QVector<float> soup = [] {
        jov::testing::Soup sphere = jov::testing::SphereWithTriangles(kRadius, 1000000);
        return QVector<float>(sphere.corners.begin(), sphere.corners.end());
    }();
    return soup;
}

// Peak resident memory since the last reset, in MiB.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double StatusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
    }
    return 0;
}

// CPU seconds of every thread of the process so far.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QByteArray UnitDcf() {
    QByteArray bytes("DCF1");
    bytes += "a\nb\nc\n12:34:56\ne\n";
    const unsigned values[6] = {10000, 10000, 10000, 0, 0, 0};
    for (unsigned v : values) bytes += char(v >> 8), bytes += char(v & 0xff);
    bytes += "f\n";
    bytes += "***EOF***";
    return bytes;
}

void SelectPrinter(const Printer& p) {
    double platform[3];
    View3DControl::PlatformSizeOf(p.type, platform);
    SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
    PrinterSetting::Instance().SetPrinterType(p.type);
    PrinterSetting::Instance().SetScale(1.0, 1.0);
    if (p.type == 5) {
        QFile dcf(PathCombine(GetDcfFolderPath(), QStringLiteral("bench.dcf")));
        if (dcf.open(QIODevice::WriteOnly)) dcf.write(UnitDcf());
        PrinterSetting::Instance().SetDcfFileName(QStringLiteral("bench.dcf"));
    }
}

// The sphere standing in the middle of the platform.
QVector<double> PlacedCorners(const Printer& p) {
    const QVector<float>& soup = SphereSoup();
    QVector<double> corners(soup.size());
    const double shift[3] = {p.platformWidth / 2, p.platformDepth / 2, kRadius};
    for (int i = 0; i < soup.size(); ++i) corners[i] = double(soup[i]) + shift[i % 3];
    return corners;
}

// The JBIG encoding alone of each printer, for the goal of the whole job.
std::map<int, double>& EncodeSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

void PhasesAlone(benchmark::State& state, const Printer& p) {
    SelectPrinter(p);
    const ResinData resin = DefaultResinData(p.type, kLayerHeight);
    const QVector<double> corners = PlacedCorners(p);
    jov::testing::TempFolder dir("printjob-bench");
    const QString svg = QString::fromStdString(dir.File("sphere.svg"));
    double slice = 0, parse = 0, draw = 0, scan = 0, encode = 0, write = 0;
    qint64 encodedBytes = 0;
    int layers = 0;
    QSize imageSize;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            SVGFile slicer(resin.layerHeight);
            const int counts[1] = {int(corners.size() / 9)};
            if (!slicer.Slice(QString(), svg, corners.constData(), counts, 1)) {
                state.SkipWithError("the slice failed");
                return;
            }
        }
        slice += clock.nsecsElapsed() * 1e-9;

        clock.restart();
        SvgFileParser parser;
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int i = 0; i < corners.size(); ++i) {
            if (i % 3 == 2) continue;
            lo[i % 3] = std::min(lo[i % 3], corners[i]);
            hi[i % 3] = std::max(hi[i % 3], corners[i]);
        }
        parser.SetModelOrigins({QVector3D(float(lo[0]), float(lo[1]), 0.0f)});
        parser.SetLowResolutionLimit(GetLowResolutionLimit(p.type));
        if (!parser.Parse({svg}, UseLowResolution(p.type, resin.layerHeight, resin.materialCode))) {
            state.SkipWithError("the parse failed");
            return;
        }
        parse += clock.nsecsElapsed() * 1e-9;
        layers = parser.GetLayerCount();

        imageSize = VexanFileWrapper::GetImageSize(p.type, resin.quality);
        const int multiplier = VexanFileWrapper::GetMultiplier(p.type, resin.quality);
        const double offset[2] = {0, 0};
        const QSizeF area(p.platformWidth, p.platformDepth);
        std::unique_ptr<PolygonsToPixelConvertor> convertor;
        if (p.type == 1 || p.type == 2)
            convertor = std::make_unique<PolygonsToPixelConvertor_LSU>(
                area, imageSize, lo, hi, QSizeF(1, 1), QSizeF(1, 1), multiplier, offset);
        else
            convertor = std::make_unique<PolygonsToPixelConvertor>(
                area, imageSize, lo, hi, QSizeF(1, 1), QSizeF(1, 1), multiplier, offset);
        convertor->SetScaleCompensation(1.0, 1.0);
        LayerImageController images(&parser.GetLayers(), convertor.get());
        const bool lsu = p.type == 1 || p.type == 2;
        images.SetImageSetting(!lsu || resin.quality == 2, 0, 3);
        images.SetRotate(!lsu);

        QFile out(QString::fromStdString(dir.File("layers.bin")));
        out.open(QIODevice::WriteOnly);
        QImage image(imageSize, QImage::Format_ARGB32);
        for (int i = 0; i < layers; ++i) {
            clock.restart();
            images.Draw(i, image);
            draw += clock.nsecsElapsed() * 1e-9;

            clock.restart();
            JovFormatting::LayerRaster raster;
            JovFormatting::LayerRowInfo info = JovFormatting::GenerateLayerBase::ScanLayerRows(
                image.constBits(), image.width(), image.height(), p.extraBytes, false, raster);
            if (!p.crops) {
                info.firstRow = 0;
                info.lastRow = image.height() - 1;
            }
            std::size_t size = 0, header = 0;
            const unsigned char* prepared = JovFormatting::GenerateLayerBase::BuildLayerImage(
                raster, info.firstRow, info.lastRow, size, header);
            scan += clock.nsecsElapsed() * 1e-9;

            clock.restart();
            unsigned encoded = 0;
            unsigned char* bytes = encode_jbig85(prepared, &encoded);
            encode += clock.nsecsElapsed() * 1e-9;

            clock.restart();
            out.write(reinterpret_cast<const char*>(bytes), qint64(encoded));
            write += clock.nsecsElapsed() * 1e-9;
            encodedBytes += encoded;
            free_memory(bytes);
        }
        clock.restart();
        out.flush();
        out.close();
        write += clock.nsecsElapsed() * 1e-9;
    }
    const double n = double(state.iterations());
    state.counters["layers"] = layers;
    state.counters["image_w"] = imageSize.width();
    state.counters["image_h"] = imageSize.height();
    state.counters["slice_s"] = slice / n;
    state.counters["parse_s"] = parse / n;
    state.counters["draw_s"] = draw / n;
    state.counters["scan_s"] = scan / n;
    state.counters["encode_s"] = encode / n;
    state.counters["write_s"] = write / n;
    state.counters["encoded_MiB"] = double(encodedBytes) / n / (1 << 20);
    EncodeSeconds()[p.type] = encode / n;
}

// One whole job through VexanFileWrapper from a scene holding the sphere.
void WholeJob(benchmark::State& state, const Printer& p) {
    const int threads = int(state.range(0));
    SelectPrinter(p);
    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();
    QString id;
    scene->AddMesh(SphereSoup(), QStringLiteral("sphere.stl"), id, false, 0);
    auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
    model->Translate(QVector3D(float(p.platformWidth / 2), float(p.platformDepth / 2), kRadius) -
                     model->GetBoundingBox().GetCenter());
    const ResinData resin = DefaultResinData(p.type, kLayerHeight);
    jov::testing::TempFolder dir("printjob-bench");
    const QString target = QString::fromStdString(dir.File("sphere.vxn"));
    double phaseSeconds[4] = {0, 0, 0, 0};
    double whole = 0, peak = 0;
    double start = 0, cpu = 0;
    for (auto _ : state) {
        VexanFileWrapper wrapper(scene.get(), p.type, resin);
        wrapper.SetThreadCount(threads);
        bool failed = true;
        QList<int> errors;
        QObject::connect(&wrapper, &VexanFileWrapper::signalErrorOccurred,
                         [&errors](int code) { errors.append(code); });
        // Each report carries the phase that ran up to it: the time since the
        // previous report belongs to that phase (the slicing phase reports
        // once, at its end).
        QElapsedTimer clock;
        std::atomic<qint64> lastReport{0};
        double spent[4] = {0, 0, 0, 0};
        wrapper.SetProgressCallback([&](VexanFilePhase phase, int) {
            const qint64 now = clock.nsecsElapsed();
            spent[int(phase)] += (now - lastReport.load()) * 1e-9;
            lastReport = now;
            return true;
        });
        QEventLoop loop;
        wrapper.SetFinishedCallback([&](bool aborted) {
            spent[int(VexanFilePhase::Formatting)] +=
                (clock.nsecsElapsed() - lastReport.load()) * 1e-9;
            failed = aborted;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        malloc_trim(0);
        start = StatusMiB("VmRSS:");
        ResetPeakMemory();
        const double cpuBefore = ProcessCpuSeconds();
        clock.start();
        if (!wrapper.SaveVxnAsync(target)) {
            state.SkipWithError("the job did not start");
            break;
        }
        loop.exec();
        whole += clock.nsecsElapsed() * 1e-9;
        cpu += ProcessCpuSeconds() - cpuBefore;
        peak = std::max(peak, StatusMiB("VmHWM:"));
        if (failed || !errors.isEmpty()) {
            state.SkipWithError("the job failed");
            break;
        }
        for (int k = 0; k < 4; ++k) phaseSeconds[k] += spent[k];
    }
    const double n = double(state.iterations());
    state.counters["whole_s"] = whole / n;
    // CPU time of all threads: the work whatever the machine's load.
    state.counters["cpu_s"] = cpu / n;
    state.counters["project_s"] = phaseSeconds[int(VexanFilePhase::StlSaving)] / n;
    state.counters["slice_s"] = phaseSeconds[int(VexanFilePhase::Slicing)] / n;
    state.counters["format_s"] = phaseSeconds[int(VexanFilePhase::Formatting)] / n;
    state.counters["job_MiB"] = double(QFile(target).size()) / (1 << 20);
    // The process holds the scene and its 1 M-triangle model throughout:
    // its resident size at the start of the job, the peak, and the growth.
    state.counters["start_MiB"] = start;
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - start;
    const auto encode = EncodeSeconds().find(p.type);
    if (encode != EncodeSeconds().end()) {
        // Goal at 8 threads: whole <= 1.5 x encoding alone / 8.
        const double goal = 1.5 * encode->second / 8;
        state.counters["goal_s"] = goal;
        state.counters["whole_over_goal"] = whole / n / goal;
    }
    scene->ResetScene();
    scene.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MeshUploader::SetCurrent(nullptr);
}

void BM_PhasesAloneArvo120vR(benchmark::State& state) {
    PhasesAlone(state, kArvo120);
}
void BM_JobArvo120vR(benchmark::State& state) {
    WholeJob(state, kArvo120);
}
void BM_PhasesAloneZerin10A(benchmark::State& state) {
    PhasesAlone(state, kZerin10A);
}
void BM_JobZerin10A(benchmark::State& state) {
    WholeJob(state, kZerin10A);
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_PhasesAloneArvo120vR)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JobArvo120vR)->Apply(ThreadCounts);
BENCHMARK(BM_PhasesAloneZerin10A)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JobZerin10A)->Apply(ThreadCounts);

int main(int argc, char** argv) {
    setenv("OMP_NUM_THREADS", "8", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings, calibration files and temporary files of this run only.
    jov::testing::TempFolder scratch("printjob-bench-data");
    setenv("JOV_REGISTRY_DIR", (scratch.Path() + "/registry").c_str(), 1);
    setenv("JOV_DATA_DIR", (scratch.Path() + "/data").c_str(), 1);
    QApplication app(argc, argv);
    ComponentVersions::Instance().Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
