// Automatic supports for a 100 mm sphere of about 200 k triangles, 5 mm over
// a 200 x 120 mm plate, at the default settings. First through the program's
// own task: from its construction to the last record and mesh handed to the
// GUI thread's slots, which make the support and symbol objects and attach
// their meshes as the automatic mode does. Then the libraries alone doing
// the same work: the reduction in jovmesh and every jovsupport call the task
// makes (the generation run, one short run per element mesh, the built-in
// base meshes, the mark of every point). The goal: under 10 s at 8 threads,
// and the task no slower than the libraries alone plus 10 %.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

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

namespace {

constexpr std::size_t kTriangles = 200000;

const QVector<float>& SphereSoup() {
    static const QVector<float> soup = supportbench::SphereSoup(kTriangles);
    return soup;
}

MeshData* BuildMesh(const QVector<float>& soup, const QString& name) {
    auto* mesh = new MeshData(name);
    MeshBuilder().Build(soup, mesh);
    return mesh;
}

// A registered model over the sphere with its support data.
ModelObject* AddModel() {
    return supportbench::AddModel(SphereSoup());
}

void Clear() {
    supportbench::Clear(false);
}

// The automatic mode's slots: objects from the records, meshes attached.
void ConnectSlots(SupportAutoTask& task, SupportData* data, QObject* context, int* supports,
                  int* symbols) {
    const auto blocking = Qt::BlockingQueuedConnection;
    QObject::connect(
        &task, &GenerateTaskBase::signalGenSupportObjectTask, context,
        [=](QString modelId, Support_VXS record, QString& id) {
            SupportObject* support = ObjectFactory::NewSupportObject(modelId);
            support->SetSupportType(AUTO);
            support->SetSupportInfo(record);
            data->AddSupportObject(support, AUTO, support->GetId());
            id = support->GetId();
            ++*supports;
        },
        blocking);
    QObject::connect(
        &task, &GenerateTaskBase::signalGenSymbolObjectTask, context,
        [=](QString modelId, Support_VXS record, QVector3D normal, QString& id) {
            SymbolObject* symbol = ObjectFactory::NewSymbolObject(modelId, 1);
            symbol->SetSymbolInfo(record);
            symbol->SetDirection(normal);
            data->AddSymbolObject(symbol, AUTO, symbol->GetId());
            id = symbol->GetId();
            ++*symbols;
        },
        blocking);
    QObject::connect(
        &task, &GenerateTaskBase::signalGenSupportMeshTask, context,
        [=](QString, QString id, QVector<float>* vertices) {
            data->AttachMesh(id, BuildMesh(*vertices, QStringLiteral("Support")));
        },
        blocking);
}

struct Outcome {
    double ms = 0;
    int supports = 0;
    int symbols = 0;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One run through the task, timed from its construction to its end; the
// model is made and the scene emptied outside the timing.
Outcome RunTask() {
    Clear();
    ModelObject* model = AddModel();
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
    QObject context;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    {
        SupportAutoTask task(model->GetId());
        ConnectSlots(task, data, &context, &outcome.supports, &outcome.symbols);
        task.start();
        while (!task.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        task.wait();
    }
    outcome.ms = Since(start);
    Clear();
    return outcome;
}

bool IsBasePiece(int kind) {
    return kind == 15 || kind == 16 || kind == 18;
}

// The same library work alone; supports counts the elements and symbols the
// points.
Outcome RunLibraries() {
    static const QVector<QVector3D> corners = [] {
        QVector<QVector3D> list;
        for (int i = 0; i + 2 < SphereSoup().size(); i += 3)
            list << QVector3D(SphereSoup()[i], SphereSoup()[i + 1], SphereSoup()[i + 2]);
        return list;
    }();
    SupportWrapper& library = SupportWrapper::Instance();
    const SupportAutoParameter settings;
    const SceneSetting* scene = SceneSetting::Instance();
    const float width = float(scene->PlatformWidth()), depth = float(scene->PlatformDepth());
    int thresholds[4];
    SupportAutoTask::Thresholds(PrinterSetting::Instance().GetPrinterType(), settings.densityLevel,
                                thresholds);
    const QString folder = GetApplicationDirPath();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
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

}  // namespace

int main(int argc, char** argv) {
    return supportbench::Main(argc, argv);
}
