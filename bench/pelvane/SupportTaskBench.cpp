// Automatic supports for a 100 mm sphere of about 200 k triangles, 5 mm over
// a 200 x 120 mm plate, at the default settings. First through the program's
// own task: from its construction to the last record and mesh handed to the
// GUI thread's slots, which make the support and symbol objects and attach
// their meshes as the automatic mode does. Then the libraries alone doing
// the same work: the reduction in jovmesh and every jovsupport call the task
// makes (the generation run, one short run per element mesh, the built-in
// base meshes, the mark of every point). The goal: under 10 s at 8 threads,
// and the task no slower than the libraries alone plus 10 %.
// The same on a 30 mm sphere of 1 M triangles, 5 mm over the plate, side by
// side with PrusaSlicer's support points and tree on the same mesh (read from
// the time stamps of its log; the row says it skipped when prusa-slicer is
// not installed). Wall and CPU seconds (all threads) of each, the best of the
// iterations, and the load average, since the machine may be shared.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "ProcessFigures.h"

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportAutoTask.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Setting/PrinterSetting.h"
#include "SupportSphere.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

constexpr std::size_t kTriangles = 200000;
constexpr float kMillionRadius = 15.0f;
constexpr std::size_t kMillionTriangles = 1000000;

const QVector<float>& SphereSoup() {
    static const QVector<float> soup = supportbench::SphereSoup(kTriangles);
    return soup;
}

// The 30 mm sphere of 1 M triangles, 5 mm over the plate's middle.
const QVector<float>& MillionSoup() {
    static const QVector<float> soup = [] {
        jov::testing::Soup sphere =
            jov::testing::SphereWithTriangles(kMillionRadius, kMillionTriangles);
        sphere.Transform(0, 0, 0, 100.0f, 60.0f, kMillionRadius + 5.0f);
        return QVector<float>(sphere.corners.begin(), sphere.corners.end());
    }();
    return soup;
}

double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

MeshData* BuildMesh(const QVector<float>& soup, const QString& name) {
    auto* mesh = new MeshData(name);
    MeshBuilder().Build(soup, mesh);
    return mesh;
}

void Clear() {
    supportbench::Clear(false);
}

// The automatic mode's slots: objects from the records, meshes attached, all
// of a kind in one call.
void ConnectSlots(SupportAutoTask& task, SupportData* data, QObject* context, int* supports,
                  int* symbols) {
    const auto blocking = Qt::BlockingQueuedConnection;
    const auto attach = [=](const QString& id, const QVector<float>* vertices) {
        if (vertices) data->AttachMesh(id, BuildMesh(*vertices, QStringLiteral("Support")));
    };
    QObject::connect(
        &task, &GenerateTaskBase::signalGenSupportObjectsTask, context,
        [=](QString modelId, QList<Support_VXS> records, QList<QVector<float>*> meshes,
            QList<QString>& ids) {
            for (int k = 0; k < records.size(); ++k) {
                SupportObject* support = ObjectFactory::NewSupportObject(modelId);
                support->SetSupportType(AUTO);
                support->SetSupportInfo(records[k]);
                data->AddSupportObject(support, AUTO, support->GetId());
                ids << support->GetId();
                attach(support->GetId(), meshes.value(k));
                ++*supports;
            }
        },
        blocking);
    QObject::connect(
        &task, &GenerateTaskBase::signalGenSymbolObjectsTask, context,
        [=](QString modelId, QList<Support_VXS> records, QList<QVector3D> normals,
            QList<QVector<float>*> meshes, QList<QString>& ids) {
            for (int k = 0; k < records.size(); ++k) {
                SymbolObject* symbol = ObjectFactory::NewSymbolObject(modelId, 1);
                symbol->SetSymbolInfo(records[k]);
                symbol->SetDirection(normals.value(k));
                data->AddSymbolObject(symbol, AUTO, symbol->GetId());
                ids << symbol->GetId();
                attach(symbol->GetId(), meshes.value(k));
                ++*symbols;
            }
        },
        blocking);
}

struct Outcome {
    double ms = 0;
    double cpuMs = 0;
    int supports = 0;
    int symbols = 0;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One run through the task, timed from its construction to its end; the
// model is made and the scene emptied outside the timing.
Outcome RunTask(const QVector<float>& soup = SphereSoup()) {
    Clear();
    ModelObject* model = supportbench::AddModel(soup);
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
    QObject context;
    Outcome outcome;
    const double cpu = jov::bench::ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        SupportAutoTask task(model->GetId());
        ConnectSlots(task, data, &context, &outcome.supports, &outcome.symbols);
        // The GUI thread sleeps in its event loop between the task's calls,
        // as the program's does (a polling loop would spend a core on it).
        QEventLoop loop;
        QObject::connect(&task, &QThread::finished, &loop, &QEventLoop::quit);
        task.start();
        if (!task.isFinished()) loop.exec();
        task.wait();
    }
    outcome.ms = Since(start);
    outcome.cpuMs = 1000.0 * (jov::bench::ProcessCpuSeconds() - cpu);
    Clear();
    return outcome;
}

bool IsBasePiece(int kind) {
    return kind == 15 || kind == 16 || kind == 18;
}

// The same library work alone; supports counts the elements and symbols the
// points.
Outcome RunLibraries(const QVector<float>& soup = SphereSoup()) {
    static std::map<const QVector<float>*, QVector<QVector3D>> lists;
    QVector<QVector3D>& corners = lists[&soup];
    if (corners.isEmpty())
        for (int i = 0; i + 2 < soup.size(); i += 3)
            corners << QVector3D(soup[i], soup[i + 1], soup[i + 2]);
    SupportWrapper& library = SupportWrapper::Instance();
    const SupportAutoParameter settings;
    const SceneSetting* scene = SceneSetting::Instance();
    const float width = float(scene->PlatformWidth()), depth = float(scene->PlatformDepth());
    int thresholds[4];
    SupportAutoTask::Thresholds(PrinterSetting::Instance().GetPrinterType(), settings.densityLevel,
                                thresholds);
    const QString folder = GetApplicationDirPath();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double cpu = jov::bench::ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    unsigned records = 0;
    int points = 0;
    const QByteArray image =
        GenerateTaskBase::ModelImage(corners, SupportReduceWrapper::Instance());
    library.SP3_Create(1, 0, 0, 0.6f, 1, 0, 0, width, depth, nullptr);
    library.SP3_SetModelAndTrans(image.constData(), identity);
    library.SP3_AddSupportPointAuto(settings.densityLevel, settings.contactDiameter * 0.5,
                                    thresholds, GetTempFolderPath(), folder + "/liblayerslicer.so",
                                    folder + "/libjovmesh.so", nullptr);
    library.SP3_GenSupportDataWOMesh(&records);
    QVector<Support_VXS> elements(static_cast<int>(records));
    for (int j = 0; j < int(records); ++j) {
        Support_VXS& r = elements[j];
        double first = 0;
        library.SP3_GetSupportDataWOMesh(j, &r.kind, &first, &r.length, &r.topRadius,
                                         &r.bottomRadius, r.transform);
    }
    points = library.SP3_GetSupportPointsCount();
    QVector<double> point(7 * std::max(points, 0));
    for (int i = 0; i < points; ++i)
        library.SP3_GetSupportPoint(i, &point[7 * i], &point[7 * i + 3], &point[7 * i + 6]);
    library.SP3_Release();
    int size = 0;
    float transform[16];
    for (const Support_VXS& r : elements) {
        if (IsBasePiece(r.kind)) {
            benchmark::DoNotOptimize(library.SP3_GenBasicMesh(r.kind, &size));
            continue;
        }
        library.SP3_Create(1, 0, 1, 0.6f, 1, 0, 1, width, depth, nullptr);
        library.SP3_AddSupportDataWOMesh(0, r.kind, r.contactSize, r.length, r.topRadius,
                                         r.bottomRadius, r.transform);
        benchmark::DoNotOptimize(library.SP3_GenSupportDataMesh(0, &size, transform));
        library.SP3_Release();
    }
    for (int i = 0; i < points; ++i) {
        Support_VXS mark;
        library.SP3_Create(2, 1, 1, 0.6f, 1, 0, 1, width, depth, nullptr);
        library.SP3_AddSupportPointManual(&point[7 * i], &point[7 * i + 3], point[7 * i + 6]);
        unsigned count = 0;
        library.SP3_GenSupportDataWOMesh(&count);
        library.SP3_GetSupportDataWOMesh(0, &mark.kind, &mark.contactSize, &mark.length,
                                         &mark.topRadius, &mark.bottomRadius, mark.transform);
        library.SP3_Release();
        library.SP3_Create(1, 1, 1, 0.6f, 1, 0, 1, width, depth, nullptr);
        library.SP3_AddSupportDataWOMesh(0, mark.kind, mark.contactSize, mark.length,
                                         mark.topRadius, mark.bottomRadius, mark.transform);
        benchmark::DoNotOptimize(library.SP3_GenSupportDataMesh(0, &size, transform));
        library.SP3_Release();
    }
    Outcome outcome;
    outcome.ms = Since(start);
    outcome.cpuMs = 1000.0 * (jov::bench::ProcessCpuSeconds() - cpu);
    outcome.supports = int(records);
    outcome.symbols = points;
    return outcome;
}

void Report(benchmark::State& state, const Outcome& outcome) {
    state.counters["supports"] = outcome.supports;
    state.counters["symbols"] = outcome.symbols;
}

void BM_AutomaticSupportsThroughTheTask(benchmark::State& state) {
    Outcome outcome;
    for (auto _ : state) {
        outcome = RunTask();
        state.SetIterationTime(outcome.ms / 1000.0);
    }
    Report(state, outcome);
}
BENCHMARK(BM_AutomaticSupportsThroughTheTask)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_TheLibrariesAlone(benchmark::State& state) {
    Outcome outcome;
    for (auto _ : state) {
        outcome = RunLibraries();
        state.SetIterationTime(outcome.ms / 1000.0);
    }
    Report(state, outcome);
}
BENCHMARK(BM_TheLibrariesAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Both in turn, so that both see the same load of the machine; the fastest
// run of each and their ratio (the goal: at most 1.10).
void BM_TaskAgainstTheLibraries(benchmark::State& state) {
    double task = 1e300, libraries = 1e300;
    for (auto _ : state) {
        const Outcome a = RunLibraries();
        const Outcome b = RunTask();
        libraries = std::min(libraries, a.ms);
        task = std::min(task, b.ms);
        state.SetIterationTime((a.ms + b.ms) / 1000.0);
    }
    state.counters["task_ms"] = task;
    state.counters["libraries_ms"] = libraries;
    state.counters["ratio"] = task / libraries;
}
BENCHMARK(BM_TaskAgainstTheLibraries)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

// The 1 M-triangle sphere: the task and the libraries in turn, the best
// (wall) run of each with its CPU time, and their ratio (the goal: at most
// 1.10).
void BM_MillionTaskAgainstTheLibraries(benchmark::State& state) {
    Outcome task, libraries;
    task.ms = libraries.ms = 1e300;
    const double load = LoadAverage();
    for (auto _ : state) {
        const Outcome a = RunLibraries(MillionSoup());
        const Outcome b = RunTask(MillionSoup());
        if (a.ms < libraries.ms) libraries = a;
        if (b.ms < task.ms) task = b;
        state.SetIterationTime((a.ms + b.ms) / 1000.0);
    }
    state.counters["task_s"] = task.ms / 1000.0;
    state.counters["task_cpu_s"] = task.cpuMs / 1000.0;
    state.counters["libraries_s"] = libraries.ms / 1000.0;
    state.counters["libraries_cpu_s"] = libraries.cpuMs / 1000.0;
    state.counters["ratio"] = task.ms / libraries.ms;
    state.counters["supports"] = task.supports;
    state.counters["symbols"] = task.symbols;
    state.counters["load_before"] = load;
    state.counters["load_after"] = LoadAverage();
}
BENCHMARK(BM_MillionTaskAgainstTheLibraries)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The model image alone on the 1 M-triangle sphere: the mesh's corners to the
// reduced facets' STL image.
void BM_MillionModelImage(benchmark::State& state) {
    const QVector<float>& soup = MillionSoup();
    QVector<QVector3D> corners;
    corners.reserve(soup.size() / 3);
    for (int i = 0; i + 2 < soup.size(); i += 3)
        corners << QVector3D(soup[i], soup[i + 1], soup[i + 2]);
    const double load = LoadAverage();
    int facets = 0;
    for (auto _ : state) {
        const QByteArray image =
            GenerateTaskBase::ModelImage(corners, SupportReduceWrapper::Instance());
        facets = (image.size() - 84) / 50;
        benchmark::DoNotOptimize(image.constData());
    }
    state.counters["facets"] = facets;
    state.counters["load_before"] = load;
}
BENCHMARK(BM_MillionModelImage)->Unit(benchmark::kMillisecond)->Iterations(15);

struct PrusaFigures {
    double pointsAndTree = 0;  // from its support points to its pad, seconds
    double sliceToTree = 0;    // from its slicing of the model to its pad
    double cpu = 0;            // the whole run's CPU seconds, up to the tree
    int points = 0;
};

// The time stamp of the first log line of step, or a negative value.
double StepTime(const QString& log, const QString& step) {
    static const QRegularExpression line(
        QStringLiteral("^\\[(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+)\\].*\\d% (.*)$"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(2).startsWith(step)) continue;
        const QDateTime at = QDateTime::fromString(m.captured(1).left(23),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return at.toMSecsSinceEpoch() / 1000.0;
    }
    return -1;
}

// PrusaSlicer's SLA steps on the sphere with supports and no pad, stopped
// once its support tree is done. 0 without prusa-slicer, -1 when it failed.
int PrusaSupports(const QVector<float>& soup, PrusaFigures& f, QString& error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("prusa-slicer"));
    if (program.isEmpty()) return 0;
    jov::testing::TempFolder dir("prusa-support-bench");
    const std::string stl = dir.File("sphere.stl");
    jov::testing::Soup sphere;
    sphere.corners.assign(soup.begin(), soup.end());
    if (!jov::testing::WriteBinaryStl(stl, sphere)) {
        error = QStringLiteral("cannot write the sphere");
        return -1;
    }
    const QStringList args = {QStringLiteral("--export-sla"),
                              QStringLiteral("--printer-technology"),
                              QStringLiteral("SLA"),
                              QStringLiteral("--supports-enable"),
                              QStringLiteral("--no-pad-enable"),
                              QStringLiteral("--layer-height"),
                              QStringLiteral("0.1"),
                              QStringLiteral("--loglevel"),
                              QStringLiteral("4"),
                              QStringLiteral("--output"),
                              QString::fromStdString(dir.File("sphere.sl1")),
                              QString::fromStdString(stl)};
    QProcess slicer;
    slicer.setProcessChannelMode(QProcess::MergedChannels);
    slicer.start(program, args);
    QString log;
    const auto treeDone = [&] { return log.contains(QStringLiteral("% Generating pad")); };
    QElapsedTimer clock;
    clock.start();
    while (!treeDone() && slicer.state() != QProcess::NotRunning &&
           clock.elapsed() < 30 * 60 * 1000) {
        slicer.waitForReadyRead(50);
        log += QString::fromLocal8Bit(slicer.readAll());
    }
    // The CPU time so far, then the rest of the export is not waited for.
    std::ifstream stat("/proc/" + std::to_string(slicer.processId()) + "/stat");
    std::string field;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15) f.cpu += std::stod(field) / double(sysconf(_SC_CLK_TCK));
    slicer.kill();
    slicer.waitForFinished(10000);
    log += QString::fromLocal8Bit(slicer.readAll());
    const double slicing = StepTime(log, QStringLiteral("Slicing model"));
    const double points = StepTime(log, QStringLiteral("Generating support points"));
    const double pad = StepTime(log, QStringLiteral("Generating pad"));
    if (slicing < 0 || points < 0 || pad < 0) {
        error = QStringLiteral("prusa-slicer gave no support steps: ") + log.right(300);
        return -1;
    }
    f.pointsAndTree = pad - points;
    f.sliceToTree = pad - slicing;
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Automatic support points: (\\d+)")).match(log);
    f.points = count.hasMatch() ? count.captured(1).toInt() : -1;
    return 1;
}

// Ours (the task and the libraries) and PrusaSlicer's support points and
// tree on the 1 M-triangle sphere in turn; the best of each and the ratios
// (the goal: the task at most 1.5 times PrusaSlicer's points and tree).
void BM_MillionAgainstPrusaSlicer(benchmark::State& state) {
    Outcome task, libraries;
    task.ms = libraries.ms = 1e300;
    PrusaFigures prusa;
    prusa.pointsAndTree = 1e300;
    const double load = LoadAverage();
    for (auto _ : state) {
        PrusaFigures p;
        QString error;
        const int ran = PrusaSupports(MillionSoup(), p, error);
        if (ran == 0) {
            state.SkipWithError("skipped: prusa-slicer is not installed");
            return;
        }
        if (ran < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const Outcome a = RunLibraries(MillionSoup());
        const Outcome b = RunTask(MillionSoup());
        if (a.ms < libraries.ms) libraries = a;
        if (b.ms < task.ms) task = b;
        if (p.pointsAndTree < prusa.pointsAndTree) prusa = p;
        state.SetIterationTime((a.ms + b.ms) / 1000.0 + p.sliceToTree);
    }
    state.counters["task_s"] = task.ms / 1000.0;
    state.counters["task_cpu_s"] = task.cpuMs / 1000.0;
    state.counters["libraries_s"] = libraries.ms / 1000.0;
    state.counters["libraries_cpu_s"] = libraries.cpuMs / 1000.0;
    state.counters["supports"] = task.supports;
    state.counters["symbols"] = task.symbols;
    state.counters["prusa_points_tree_s"] = prusa.pointsAndTree;
    state.counters["prusa_slice_points_tree_s"] = prusa.sliceToTree;
    state.counters["prusa_run_cpu_s"] = prusa.cpu;
    state.counters["prusa_points"] = prusa.points;
    state.counters["task_per_prusa"] = task.ms / 1000.0 / prusa.pointsAndTree;
    state.counters["task_per_prusa_with_slicing"] = task.ms / 1000.0 / prusa.sliceToTree;
    state.counters["libraries_per_prusa"] = libraries.ms / 1000.0 / prusa.pointsAndTree;
    state.counters["task_per_libraries"] = task.ms / libraries.ms;
    state.counters["load_before"] = load;
    state.counters["load_after"] = LoadAverage();
}
BENCHMARK(BM_MillionAgainstPrusaSlicer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return supportbench::Main(argc, argv);
}
