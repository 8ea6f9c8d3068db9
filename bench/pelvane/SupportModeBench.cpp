// Automatic supports for a 100 mm sphere of about 200 k triangles, 5 mm over
// a 200 x 120 mm plate, at the default settings, through the support
// control: from its Generate call (the model export already reported) to the
// support and symbol objects in the model's support data with their meshes
// and the "Generate" step on the undo stack, all made by the automatic
// mode's own slots. Compare with the libraries-alone figure of the task
// benchmark: the goal is under 10 s at 8 threads and no slower than the
// libraries alone plus 10 %.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "SupportSphere.h"

namespace {

constexpr std::size_t kTriangles = 200000;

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

void BM_AutomaticSupportsThroughTheControl(benchmark::State& state) {
    QObject owner;
    SupportControl control(&owner);
    int supports = 0, symbols = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        ModelObject* model = AddModel();
        const QString id = model->GetId();
        control.SetExportDone();
        state.ResumeTiming();
        if (!supportbench::GenerateAndWait(control, AUTO, id))
            state.SkipWithError("the generation was not recorded");
        state.PauseTiming();
        const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
        supports = data ? data->GetSupportObjects(AUTO).size() : 0;
        symbols = data ? data->GetSymbolObjects(AUTO).size() : 0;
        state.ResumeTiming();
    }
    Clear();
    state.counters["supports"] = supports;
    state.counters["symbols"] = symbols;
}
BENCHMARK(BM_AutomaticSupportsThroughTheControl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return supportbench::Main(argc, argv);
}
