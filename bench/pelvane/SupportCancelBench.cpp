// A cancel of the automatic generation for a 100 mm sphere of about 1 M
// triangles, 5 mm over a 200 x 120 mm plate, at the default settings,
// through the support control: the time from the cancel request to the
// control being idle again (its run ended, the scene as it was
// before the run). One case per phase of the run: the slicing of the point
// search (1 s after the model reached the library), the point search over
// the layers, the support generation, and the hand-over of the objects to
// the GUI thread. The goal: about a second at any phase.
#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "SupportSphere.h"

namespace {

constexpr std::size_t kTriangles = 1000000;

enum Phase { kSlicing, kPointSearch, kGeneration, kHandOver };

const QVector<float>& SphereSoup() {
    static const QVector<float> soup = supportbench::SphereSoup(kTriangles);
    return soup;
}

// A registered model over the sphere with its support data.
ModelObject* AddModel() {
    return supportbench::AddModel(SphereSoup());
}

void Clear() {
    supportbench::Clear(true);
}

// Whether a report of percent (or the first object) starts phase.
bool Reached(Phase phase, int percent) {
    switch (phase) {
        case kSlicing:
            return percent >= 5;
        case kPointSearch:
            return percent > 20 && percent < 50;
        case kGeneration:
            return percent > 50 && percent < 100;
        case kHandOver:
            return false;
    }
    return false;
}

void BM_CancelToIdle(benchmark::State& state) {
    const auto phase = Phase(state.range(0));
    QObject owner;
    SupportControl control(&owner);
    int left = 0;
    bool cancelledAll = true;
    for (auto _ : state) {
        Clear();
        ModelObject* model = AddModel();
        const QString id = model->GetId();
        const QVector3D position = model->GetBehavior()->GetPosition();
        control.SetExportDone();
        bool asked = false;
        std::chrono::steady_clock::time_point cancelAt;
        QObject context;
        auto cancel = [&] {
            if (asked) return;
            asked = true;
            const int delayMs = phase == kSlicing ? 1000 : 0;
            QTimer::singleShot(delayMs, &context, [&] {
                cancelAt = std::chrono::steady_clock::now();
                control.Cancel(AUTO);
            });
        };
        QObject::connect(&control, &SupportControl::signalGeneratePercentage, &context,
                         [&](int percent) {
                             if (Reached(phase, percent)) cancel();
                         });
        QObject::connect(&control, &SupportControl::signalAddObject, &context, [&] {
            if (phase == kHandOver) cancel();
        });
        const bool generated = supportbench::GenerateAndWait(control, AUTO, id);
        const auto idle = std::chrono::steady_clock::now();
        if (!asked || generated) {
            state.SkipWithError("the run ended before the phase was reached");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(idle - cancelAt).count());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
        left = data ? data->GetAllSupportObjects().size() + data->GetSymbolObjects(AUTO).size() : 0;
        cancelledAll = cancelledAll && left == 0 &&
                       UndoManager::Instance()->MainStackIndex() == 0 &&
                       model->GetBehavior()->GetPosition() == position;
    }
    Clear();
    state.counters["objects_left"] = left;
    state.counters["scene_as_before"] = cancelledAll ? 1 : 0;
}
BENCHMARK(BM_CancelToIdle)
    ->ArgName("phase")
    ->DenseRange(kSlicing, kHandOver)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return supportbench::Main(argc, argv);
}
