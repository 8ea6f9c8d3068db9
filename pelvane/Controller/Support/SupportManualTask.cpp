/*
 * Feeds the user's support points to the support library on a worker thread and hands the
 * resulting records and meshes to the GUI thread. The constructor gathers settings, transform and
 * points while still on the GUI thread, then registers the task in an atomic pointer through which
 * the library's callback finds it. The run opens a library session, adds the points, copies the
 * records out and releases the session before it builds meshes. A stop request is checked between
 * these stages, and each early exit frees what the run holds by then.
 */
#include "Controller/Support/SupportManualTask.h"

#include <atomic>
#include <cmath>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SceneFunctions.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Setting/PrinterSetting.h"

namespace {
// Atomic because the GUI thread sets it while the worker and the library's callback read it.
std::atomic<SupportManualTask*> currentManualTask{nullptr};

constexpr int kEditMode = 2;
constexpr int kTypeCode = 0;
constexpr unsigned char kInnerSupport = 1;
constexpr unsigned char kEasyReleaseTab = 1;

// One support point as the library takes it.
struct PointInput {
    double position[3];
    double direction[3];
    double radius;
};
}  // namespace

// The callback receives no context pointer, so the task has to be found through Current.
void ManualTaskProgress(float percent, char* cancel) {
    GenerateTaskBase::ReportLibraryProgress(SupportManualTask::Current(), percent, cancel);
}

SupportManualTask::SupportManualTask(const QString& id) : GenerateTaskBase() {
    // Must be set before Prepare, which looks up the model and its support data by this id.
    modelId = id;
    Prepare();
}

SupportManualTask::SupportManualTask(const QString& id, SupportWrapper& library,
                                     SupportReduceWrapper& reducer)
    : GenerateTaskBase(library, reducer) {
    modelId = id;
    Prepare();
}

SupportManualTask::~SupportManualTask() {
    // A failed exchange overwrites its first argument, hence the local copy. It fails when a newer
    // task has registered, which then stays current.
    SupportManualTask* self = this;
    currentManualTask.compare_exchange_strong(self, nullptr);
}

SupportManualTask* SupportManualTask::Current() {
    return currentManualTask.load();
}

SupportManualTask* SupportManualTask::Instance(const QString& id) {
    SupportManualTask* task = currentManualTask.load();
    return task ? task : new SupportManualTask(id);
}

double SupportManualTask::SnapPointZ(double z) {
    // 5.00005 becomes 5, while 5.0002 stays as it is.
    return std::fabs(z - 5.0) <= 1e-4 ? 5.0 : z;
}

void SupportManualTask::Prepare() {
    modelData = ObjectIdList::Find(ModelDataRegistry(), modelId);
    TakeModelCorners(modelData);
    const int printerType = PrinterSetting::Instance().GetPrinterType();
    baseZScale = BaseZScale(printerType);
    // Without a model the matrix stays the identity it was constructed as.
    if (modelData && modelData->GetModel()) modelTransform = modelData->GetModel()->GetMatrix();
    manualSettings = SupportSetting::Instance().GetManualParameter();
    // Base type 1 sets honeycomb and 2 sets brim, so at most one of the two is on; other types
    // leave both at 0.
    honeycomb = manualSettings.baseType == 1 ? 1 : 0;
    brim = manualSettings.baseType == 2 ? 1 : 0;
    supportPoints.clear();
    if (SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId)) {
        for (SymbolObject* symbol : data->GetSymbolObjects(USER)) {
            if (symbol->IsHidden()) supportPoints.append(symbol);
        }
    }
    // Comes last, so whoever reaches the task through Current finds its fields filled.
    currentManualTask.store(this);
}

void SupportManualTask::run() {
    // The library gets a pointer into this array, so it is kept in a local that outlives the
    // session.
    const QByteArray image = ModelImage(ModelCorners(), Reducer());

    SupportWrapper& library = Library();
    const SceneSetting* scene = SceneSetting::Instance();
    // Opens the session that SP3_Release closes; both the early exit and the normal path below
    // must reach a release.
    library.SP3_Create(kEditMode, kTypeCode, kInnerSupport, baseZScale, kEasyReleaseTab, honeycomb,
                       brim, float(scene->PlatformWidth()), float(scene->PlatformDepth()),
                       &ManualTaskProgress);
    float transform[16];
    // copyDataTo writes row by row, which puts the translation at indices 3, 7 and 11.
    modelTransform.copyDataTo(transform);
    library.SP3_SetModelAndTrans(image.constData(), transform);

    const QString mappingId = CreateUuidString();
    // The symbols are scene objects: they are read and marked in the GUI
    // thread.
    QList<PointInput> inputs;
    // The lambda fills inputs by reference and the list is read right afterwards, so the call has
    // to return after the lambda has run.
    RunInGuiThread([&] {
        for (SymbolObject* symbol : supportPoints) {
            const QVector3D direction = symbol->GetDirection();
            const Support_VXS record = symbol->GetSymbolInfo();
            symbol->AddMappingId(mappingId);
            PointInput input;
            // Elements 3, 7 and 11 are the translation of the record's row-ordered matrix, that
            // is, where the point stands.
            input.position[0] = double(record.transform[3]);
            input.position[1] = double(record.transform[7]);
            input.position[2] = SnapPointZ(double(record.transform[11]));
            input.direction[0] = double(direction.x());
            input.direction[1] = double(direction.y());
            input.direction[2] = double(direction.z());
            input.radius = record.topRadius;
            inputs.append(input);
        }
    });
    // Works on plain copies, so the library calls need no access to scene objects from this
    // thread.
    for (const PointInput& input : inputs) {
        library.SP3_AddSupportPointManual(input.position, input.direction, input.radius);
    }
    if (stopRequested.load()) {
        library.SP3_Release();
        return;
    }

    unsigned count = 0;
    library.SP3_GenSupportDataWOMesh(&count);
    QList<Support_VXS> records;
    for (unsigned i = 0; i < count; ++i) {
        Support_VXS record;
        library.SP3_GetSupportDataWOMesh(int(i), &record.kind, &record.contactSize, &record.length,
                                         &record.topRadius, &record.bottomRadius, record.transform);
        records.append(record);
    }
    // The records are copied out by now and the meshes come from SupportBuilder, so the session
    // can end before the slower loop.
    library.SP3_Release();

    const SupportBuilder builder;
    // Owned by this function and parallel to records: the mesh at index i belongs to the record at
    // index i. Each exit from here on has to delete them.
    QList<QVector<float>*> meshes;
    for (const Support_VXS& record : records) {
        if (stopRequested.load()) {
            qDeleteAll(meshes);
            return;
        }
        meshes.append(builder.BuildRecordMesh(&record, 1, kTypeCode, nullptr));
    }
    HandOverRecords(records, meshes, mappingId);
    qDeleteAll(meshes);
    if (stopRequested.load()) return;

    // The library's callback does not report 100, so the final value is sent here, after the last
    // mesh was handed over.
    SupportManualTask* current = currentManualTask.load();
    if (current) emit current->signalGenPercentageTask(100.0f);
}
