/*
 * Holds what the support generation tasks share: packing a model's corners into the image the
 * support library reads, passing library progress and stop requests across, and handing finished
 * records to the GUI thread. The hand-over has two paths, chosen once by whether a batch signal is
 * connected, and both end in the same finishing step, which sets the mapping id and lets base
 * pieces of a kind share one mesh record. The stop flag ties it together: the hand-over loops test
 * it between calls, and GUI-thread work tests it again just before it runs.
 */
#include "Controller/Support/GenerateTaskBase.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSet>
#include <QVector3D>
#include <QtGlobal>

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "platform/HugePages.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the STL image is written in host order");
static_assert(sizeof(QVector3D) == 3 * sizeof(float) && std::is_standard_layout_v<QVector3D>,
              "a list of corners is a float array");

namespace {
// A binary STL starts with 80 header bytes and a 4-byte facet count. Each facet then takes 12
// bytes of normal, 36 of corners and 2 of attribute, so 1000 facets make 84 + 50 * 1000 = 50084
// bytes.
constexpr int kHeaderSize = 84;
constexpr int kFacetSize = 50;
constexpr float kReduceRatio = 0.5f;

bool IsBasePiece(int kind) {
    return kind == JOVSUPPORT_KIND_BASE_CELL || kind == JOVSUPPORT_KIND_CUBOID_CELL ||
           kind == JOVSUPPORT_KIND_TAB_CELL;
}
}  // namespace

GenerateTaskBase::GenerateTaskBase()
    : GenerateTaskBase(SupportWrapper::Instance(), SupportReduceWrapper::Instance()) {}

// Only the addresses of the bindings are kept, so both must outlive the task. The thread has no
// parent, so whoever makes the task deletes it.
GenerateTaskBase::GenerateTaskBase(SupportWrapper& library, SupportReduceWrapper& reducer)
    : QThread(nullptr), library_(&library), reducer_(&reducer) {}

void GenerateTaskBase::Stop() {
    stopRequested.store(true);
}

// The cancel answer is written before the emit, because a blocking connection can hold the emit
// until the GUI thread has answered. A stop made during that wait reaches the library with the
// next callback. A percent of 99.9 is reported as 99, while 100.0 is held back, since the end of a
// library stage is not the end of the task.
void GenerateTaskBase::ReportLibraryProgress(GenerateTaskBase* task, float percent, char* cancel) {
    if (!task) return;
    if (cancel) *cancel = task->stopRequested.load() ? 1 : 0;
    const int whole = int(std::trunc(percent));
    if (whole != 100) emit task->signalGenPercentageTask(float(whole));
}

float GenerateTaskBase::BaseZScale(int type) {
    return PrinterModelOf(type).baseZScale;
}

QByteArray GenerateTaskBase::ModelImage(const QVector<QVector3D>& corners,
                                        SupportReduceWrapper& reducer) {
    // Corners that do not fill a triangle are dropped: 7 corners give 6, so two facets.
    const int cornerCount = corners.size() - corners.size() % 3;
    // The corners are handed over as they lie: three floats each, which the
    // library only reads.
    const float* input = reinterpret_cast<const float*>(corners.constData());
    float* in = const_cast<float*>(input);
    unsigned inCount = unsigned(cornerCount / 3);
    float* out = nullptr;
    unsigned outCount = 0;
    int progress = 0;
    reducer.meshReduceFromData(kReduceRatio, &in, &inCount, &out, &outCount, &progress);
    // Without the reduction the library gets the full mesh.
    const bool reduced = out != nullptr;
    const char* triangles = reinterpret_cast<const char*>(reduced ? out : input);
    unsigned facets = reduced ? outCount : unsigned(cornerCount / 3);
    // The image size is an int, so at most (INT_MAX - 84) / 50 = 42949671 facets fit. A larger
    // count falls back to zero facets, which leaves an image of the header alone.
    if (facets > unsigned((INT_MAX - kHeaderSize) / kFacetSize)) facets = 0;

    // Every byte is written below: the array is sized, not cleared, after
    // huge pages are asked for its first touch.
    const int size = kHeaderSize + kFacetSize * int(facets);
    QByteArray image(size, Qt::Uninitialized);
    jov::platform::AdviseHugePages(image.constData(), std::size_t(size));
    char header[kHeaderSize] = {};
    // The count goes to byte 80 of the header in host order, which is the little-endian order STL
    // asks for.
    const quint32 count = facets;
    std::memcpy(header + 80, &count, 4);
    char* to = image.data();
    std::memcpy(to, header, kHeaderSize);
    to += kHeaderSize;
    for (unsigned i = 0; i < facets; ++i, to += kFacetSize) {
        std::memset(to, 0, 12);
        // Source triangles lie 36 bytes apart and target facets 50. Facet 2 is read from byte 72
        // and its corners are written to byte 84 + 2 * 50 + 12 = 196.
        std::memcpy(to + 12, triangles + 36 * std::size_t(i), 36);
        std::memset(to + 48, 0, 2);
    }
    // The reduced corners are the reducer's memory, so they are given back only after the loop has
    // copied them. Without a reduction there is nothing to free.
    if (reduced) reducer.freeVertexArray();
    return image;
}

void GenerateTaskBase::TakeModelCorners(const ModelData* model) {
    const MeshData* mesh = model ? model->GetMesh() : nullptr;
    // The vector is implicitly shared: a later change to the model's mesh detaches the model's
    // copy, and the worker goes on reading the corners as they were. Without a model or mesh the
    // list is empty and the image holds no facets.
    modelCorners_ = mesh && mesh->Vertices() ? *mesh->Vertices() : QVector<QVector3D>();
}

void GenerateTaskBase::RunInGuiThread(const std::function<void()>& work) const {
    // A stop may come from the scene's end: the objects work would touch go
    // before the call queued here runs.
    const auto guarded = [this, &work] {
        if (!stopRequested.load()) work();
    };
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would wait for itself for ever, so work
    // runs directly there.
    if (!app || QThread::currentThread() == app->thread()) {
        guarded();
        return;
    }
    // Blocking keeps the caller's stack alive until work is done, which is why callers may capture
    // locals by reference. The GUI thread must keep its event loop turning while a task runs, else
    // the task waits here.
    QMetaObject::invokeMethod(app, guarded, Qt::BlockingQueuedConnection);
}

bool GenerateTaskBase::HandsOverElementsAtOnce() const {
    return isSignalConnected(
        QMetaMethod::fromSignal(&GenerateTaskBase::signalGenSupportObjectsTask));
}

bool GenerateTaskBase::HandsOverMarksAtOnce() const {
    return isSignalConnected(
        QMetaMethod::fromSignal(&GenerateTaskBase::signalGenSymbolObjectsTask));
}

void GenerateTaskBase::HandOverRecords(const QList<Support_VXS>& records,
                                       const QList<QVector<float>*>& meshes,
                                       const QString& mappingId) {
    const bool atOnce = HandsOverElementsAtOnce();
    SupportData* data = nullptr;
    if (!atOnce) RunInGuiThread([&] { data = ObjectIdList::Find(SupportDataRegistry(), modelId); });
    // Base kind to the key of the mesh record its first piece got.
    QHash<int, QString> sharedKeys;
    // Objects whose mapping id (and shared mesh) is set in one call at the
    // end: every object but the base pieces that may give their kind's key.
    struct Later {
        QString objectId;
        int kind;
        bool shared;
    };
    std::vector<Later> later;
    later.reserve(std::size_t(records.size()));
    // Runs in the GUI thread only, as it looks up scene objects. An empty id, or an object no
    // longer found, is passed over. For a base piece it either attaches the kind's known mesh
    // record or, for the first piece that has one, notes that record's key for the rest.
    const auto finish = [&](const QString& objectId, int kind, bool shared) {
        SupportObject* support = nullptr;
        if (!data || objectId.isEmpty() || !data->FindSupportObject(objectId, support)) return;
        support->SetMappingId(mappingId);
        if (!IsBasePiece(kind)) return;
        MeshData* mesh = nullptr;
        if (shared) {
            if (data->FindSupportMesh(sharedKeys.value(kind), mesh))
                data->AttachMesh(objectId, mesh->AddRef());
        } else if (data->FindSupportMesh(support->GetMeshKey(), mesh)) {
            sharedKeys.insert(kind, support->GetMeshKey());
        }
    };
    if (atOnce) {
        // Of each base kind, only the first piece with a mesh gets one.
        QList<QVector<float>*> given;
        given.reserve(records.size());
        QSet<int> meshed;
        for (int k = 0; k < records.size(); ++k) {
            QVector<float>* mesh = meshes.value(k);
            const int kind = records[k].kind;
            if (mesh && IsBasePiece(kind)) {
                // A kind counts as meshed only once a piece really brought a mesh, so a piece
                // without one does not use up the turn. Kinds 15, 15, 16 with meshes a, b, c are
                // handed over with a, null, c.
                if (meshed.contains(kind)) mesh = nullptr;
                meshed.insert(kind);
            }
            given.append(mesh);
        }
        // 1300 records go in calls of 512, 512 and 276. The shared keys outlive the batches, so a
        // piece in the last can use a mesh from the first.
        for (int from = 0; from < records.size() && !stopRequested.load(); from += kHandOverBatch) {
            const QList<Support_VXS> chunk = records.mid(from, kHandOverBatch);
            QList<QString> objectIds;
            emit signalGenSupportObjectsTask(modelId, chunk, given.mid(from, kHandOverBatch),
                                             objectIds);
            RunInGuiThread([&] {
                data = ObjectIdList::Find(SupportDataRegistry(), modelId);
                for (int k = 0; k < chunk.size(); ++k) {
                    const int kind = chunk[k].kind;
                    // An id the slot did not append reads as empty here, and the record is
                    // skipped.
                    finish(objectIds.value(k), kind,
                           IsBasePiece(kind) && sharedKeys.contains(kind));
                }
            });
        }
        return;
    }
    for (int k = 0; k < records.size(); ++k) {
        // The mode discards what a stopped run handed over.
        if (stopRequested.load()) break;
        const int kind = records[k].kind;
        QString objectId;
        emit signalGenSupportObjectTask(modelId, records[k], objectId);
        const bool shared = IsBasePiece(kind) && sharedKeys.contains(kind);
        if (!shared && meshes.value(k))
            emit signalGenSupportMeshTask(modelId, objectId, meshes.value(k));
        // The first piece of a kind is finished at once, because the next piece needs its key to
        // know that it can share. The others can wait for one call at the end, which saves a
        // thread switch per object.
        if (IsBasePiece(kind) && !shared)
            RunInGuiThread([&] { finish(objectId, kind, shared); });
        else
            later.push_back({objectId, kind, shared});
    }
    if (!later.empty())
        RunInGuiThread([&] {
            for (const Later& l : later) finish(l.objectId, l.kind, l.shared);
        });
}
