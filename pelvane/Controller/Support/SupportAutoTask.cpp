/*
 * Generates the automatic supports of one model in a worker thread. The constructor, run in the
 * GUI thread, copies everything the worker needs and may lift the model. run() then has the
 * library find points and build support records, makes the meshes in batches, and hands elements
 * and then marks to the GUI thread under one generation id. The library calls carry no handle, so
 * generators are used one after another, each released before the next is created. A stop is
 * tested between the stages, and each early exit frees what it holds.
 */
#include "Controller/Support/SupportAutoTask.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QHash>

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SceneFunctions.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Setting/PrinterSetting.h"
#include "platform/ThreadsByLoad.h"

namespace {
// The library's progress callback is a plain function without a task argument, so it finds its
// task through this pointer.
std::atomic<SupportAutoTask*> currentAutoTask{nullptr};

// Edit mode and type code of the cylinder generator.
constexpr int kEditMode = 1;
constexpr int kTypeCode = 0;
constexpr unsigned char kEasyReleaseTab = 1;
constexpr float kMarkBaseZScale = 0.6f;

// The settings of SupportBuilder's single-item generators: a batch of
// records in one of them gets the meshes that BuildRecordMesh gives each.
constexpr unsigned char kRecordInnerSupport = 1;
constexpr float kRecordBaseZScale = 0.6f;
constexpr int kRecordBaseType = 0;
constexpr int kRecordHaveBrim = 1;
// Records per generator: bounds the images held at once.
constexpr int kMeshBatch = 512;

using MakeMeshesFunction = int (*)(int first, int count);

// Pieces of these kinds take a ready mesh per kind and are never added to a generator.
bool IsBasePiece(int kind) {
    return kind == JOVSUPPORT_KIND_BASE_CELL || kind == JOVSUPPORT_KIND_CUBOID_CELL ||
           kind == JOVSUPPORT_KIND_TAB_CELL;
}

// The corner array of a mesh image, as SupportBuilder reads one.
QVector<float>* ReadMeshImage(const unsigned char* image, int size) {
    // The caller owns the vector returned, which is empty rather than null when there is no image.
    auto* mesh = new QVector<float>;
    if (!image || size <= 0) return mesh;
    // The bytes are wrapped, not copied, so the image must stay valid until the mesh is read.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(image), size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    SupportBuilder::ReadStlMesh(stream, *mesh);
    return mesh;
}

// Every record's mesh as BuildRecordMesh makes it, in order: per batch, one
// generator holds one record per SupportBuilder::MeshKey, the library makes
// their images on all threads and they are read side by side; the records
// of a key get copies of its mesh, base pieces their kind's built-in mesh.
// Empty when stopped (nothing left over). Without the library's batch
// export, one record after another. The last batch's generator is left for
// the caller to release.
QList<QVector<float>*> BuildRecordMeshes(const QList<Support_VXS>& records,
                                         const std::atomic<bool>& stop) {
    const SupportBuilder builder;
    QList<QVector<float>*> meshes;
    SupportWrapper& library = SupportWrapper::Instance();
    const auto makeMeshes = library.Resolve<MakeMeshesFunction>("SP3_GenSupportDataMeshes");
    if (!makeMeshes) {
        // One library build per record, so the stop flag is tested before each. The meshes made so
        // far are freed, and the caller gets an empty list.
        for (const Support_VXS& record : records) {
            if (stop.load()) {
                qDeleteAll(meshes);
                return {};
            }
            meshes.append(builder.BuildRecordMesh(&record, kEditMode, kTypeCode, nullptr));
        }
        return meshes;
    }
    // The built-in meshes, read once per kind.
    QHash<int, QVector<float>> basic;
    for (const Support_VXS& record : records)
        if (IsBasePiece(record.kind) && !basic.contains(record.kind)) {
            QVector<float>* mesh = builder.BuildBasicMesh(record.kind);
            basic.insert(record.kind, *mesh);
            delete mesh;
        }
    const SceneSetting* scene = SceneSetting::Instance();
    const int total = records.size();
    // Filled by record index, so the result keeps the records' order. Entries of batches that a
    // stop left out stay null, which delete accepts.
    std::vector<QVector<float>*> built(std::size_t(total), nullptr);
    for (int from = 0; from < total && !stop.load(); from += kMeshBatch) {
        const int to = std::min(total, from + kMeshBatch);
        // Generator index of each record of the batch (that of the first
        // record of its key); -1 for base pieces.
        std::vector<int> slot(std::size_t(to - from), -1);
        // No progress callback is given, so this stage reports no percentages and a stop takes
        // effect between batches only.
        library.SP3_Create(kEditMode, kTypeCode, kRecordInnerSupport, kRecordBaseZScale,
                           kEasyReleaseTab, kRecordBaseType, kRecordHaveBrim,
                           float(scene->PlatformWidth()), float(scene->PlatformDepth()), nullptr);
        QHash<QByteArray, int> byKey;
        int added = 0;
        for (int k = from; k < to; ++k) {
            const Support_VXS& r = records[k];
            if (IsBasePiece(r.kind)) continue;
            const QByteArray key = SupportBuilder::MeshKey(r);
            int at = byKey.value(key, -1);
            if (at < 0) {
                // The index is the order in which records are added, and the library is later
                // asked for the images by it. Keys A, base piece, B, A give the slots 0, -1, 1, 0
                // and two records in the generator.
                at = added++;
                byKey.insert(key, at);
                library.SP3_AddSupportDataWOMesh(0, r.kind, r.contactSize, r.length, r.topRadius,
                                                 r.bottomRadius, r.transform);
            }
            slot[std::size_t(k - from)] = at;
        }
        makeMeshes(0, added);
        std::vector<const unsigned char*> images(std::size_t(added), nullptr);
        std::vector<int> sizes(std::size_t(added), 0);
        // The images are fetched one by one in this thread. Only their reading, which makes no
        // library call, is spread over threads.
        for (int i = 0; i < added; ++i)
            images[std::size_t(i)] =
                library.SP3_GenSupportDataMesh(i, &sizes[std::size_t(i)], nullptr);
        // Sized beforehand so that each iteration writes its own element and needs no lock. Meshes
        // differ in size, hence the dynamic schedule in steps of 8.
        std::vector<QVector<float>> made(static_cast<std::size_t>(added));
        {
            const jov::platform::ThreadsByLoad threads;
#pragma omp parallel for schedule(dynamic, 8) if (added > 1)
            for (int i = 0; i < added; ++i) {
                const std::unique_ptr<QVector<float>> mesh(
                    ReadMeshImage(images[std::size_t(i)], sizes[std::size_t(i)]));
                made[std::size_t(i)] = *mesh;
            }
        }
        for (int k = from; k < to; ++k) {
            const int i = slot[std::size_t(k - from)];
            // Each record gets its own vector object, because the caller deletes them one by one.
            // The floats behind equal keys stay shared until one copy is changed.
            built[std::size_t(k)] = i < 0 ? new QVector<float>(basic.value(records[k].kind))
                                          : new QVector<float>(made[std::size_t(i)]);
        }
        // The images belong to the generator, so it goes only after all of the batch's meshes have
        // been read.
        if (to < total) library.SP3_Release();
    }
    if (stop.load()) {
        for (QVector<float>* mesh : built) delete mesh;
        return {};
    }
    for (QVector<float>* mesh : built) meshes.append(mesh);
    return meshes;
}
}  // namespace

SupportAutoTask::SupportAutoTask(const QString& id) : GenerateTaskBase() {
    modelId = id;
    Prepare();
}

SupportAutoTask::SupportAutoTask(const QString& id, SupportWrapper& library,
                                 SupportReduceWrapper& reducer)
    : GenerateTaskBase(library, reducer) {
    modelId = id;
    Prepare();
}

SupportAutoTask::~SupportAutoTask() {
    SupportAutoTask* self = this;
    // Clears the entry only if it still names this task. When a newer task has taken its place,
    // the exchange fails and the newer one stays reachable for the callback.
    currentAutoTask.compare_exchange_strong(self, nullptr);
}

// Null before the first task and after the current one is deleted. A finished task is still
// returned until then.
SupportAutoTask* SupportAutoTask::Current() {
    return currentAutoTask.load();
}

void SupportAutoTask::Thresholds(int printerType, int densityLevel, int out[4]) {
    // By the model's threshold row, then the density.
    static const int kRows[3][3][4] = {
        // the Zerin 1.0 and 1.0A
        {{80000, 80000, 80000, 35000}, {50000, 50000, 50000, 20000}, {20000, 20000, 20000, 5000}},
        // the Zerin Ultrafine, Brisa100 vR and Arvo100 vR
        {{70000, 60000, 65000, 35000}, {40000, 30000, 30000, 25000}, {30000, 22000, 22000, 15000}},
        // every other model
        {{50000, 40000, 45000, 35000}, {40000, 30000, 30000, 25000}, {30000, 22000, 22000, 15000}},
    };
    // The printer picks the row and the density the column, and each level other than 0 and 1 uses
    // the last column. Row 2 with level 1 gives 40000, 30000, 30000, 25000.
    const int row = PrinterModelOf(printerType).supportThresholdRow;
    const int column = densityLevel == 0 ? 0 : densityLevel == 1 ? 1 : 2;
    for (int i = 0; i < 4; ++i) out[i] = kRows[row][column][i];
}

// Called again after a lift, since that changes both the matrix and the box. Without a model the
// fields keep their values.
void SupportAutoTask::CopyModelTransform() {
    ModelObject* model = modelData ? modelData->GetModel() : nullptr;
    if (!model) return;
    model->GetMatrix().copyDataTo(modelTransform);
    boxMinimum = model->GetModelBoundingBox().GetMin();
}

// Must run in the GUI thread, as it reads the scene and the settings and may move the model. run()
// works from these copies, so a setting changed during a run has no effect on it.
void SupportAutoTask::Prepare() {
    newBaseZScale = 0.6f;
    modelData = ObjectIdList::Find(ModelDataRegistry(), modelId);
    TakeModelCorners(modelData);
    CopyModelTransform();
    AutoParameters = SupportSetting::Instance().GetAutoParameter();
    workFolder = SupportSetting::Instance().GetTempFolder();
    printerType = PrinterSetting::Instance().GetPrinterType();
    Thresholds(printerType, AutoParameters.densityLevel, thresholds);
    // The mode splits into two library switches: 1 gives base type 1 without brim, 2 gives base
    // type 0 with brim, and the rest give 0 for both.
    baseType = AutoParameters.baseMode == 1 ? 1 : 0;
    haveBrim = AutoParameters.baseMode == 2 ? 1 : 0;
    const QString folder = GetApplicationDirPath();
    slicerLibraryPath = PathCombine(folder, QStringLiteral("liblayerslicer.so"));
    meshLibraryPath = PathCombine(folder, QStringLiteral("libjovmesh.so"));
    ModelObject* model = modelData ? modelData->GetModel() : nullptr;
    if (AutoParameters.liftModel && model) {
        const float height = PrinterSetting::GetModelLiftHeight(printerType);
        // The model is only ever raised: with a lift height of 5 and its lowest point at 2 it
        // moves up by 3, and at 6 it stays. The corners need not be taken again, because the
        // placement goes to the library separately as modelTransform.
        if (height > boxMinimum.z()) {
            model->Translate(QVector3D(0.0f, 0.0f, height - boxMinimum.z()));
            CopyModelTransform();
        }
    }
    // Stored last, so the callback cannot find a task that is half prepared.
    currentAutoTask.store(this);
}

void SupportAutoTask::ProgressCallback(float percent, char* cancel) {
    ReportLibraryProgress(currentAutoTask.load(), percent, cancel);
}

void SupportAutoTask::run() {
    foundPoints = 0;
    unsupportedPoints = 0;
    newBaseZScale = BaseZScale(printerType);
    // The library is given the address alone, without a size, so the facet count in the header has
    // to match the data. The image is kept in a local to outlive the generator.
    const QByteArray image = ModelImage(ModelCorners(), Reducer());

    SupportWrapper& library = Library();
    const SceneSetting* scene = SceneSetting::Instance();
    library.SP3_Create(kEditMode, kTypeCode, AutoParameters.innerSupport ? 1 : 0, newBaseZScale,
                       kEasyReleaseTab, baseType, haveBrim, float(scene->PlatformWidth()),
                       float(scene->PlatformDepth()), &SupportAutoTask::ProgressCallback);
    library.SP3_SetModelAndTrans(image.constData(), modelTransform);
    // The setting is a diameter and the library takes half of it: 0.8 is passed as 0.4.
    library.SP3_AddSupportPointAuto(AutoParameters.densityLevel,
                                    AutoParameters.contactDiameter * 0.5, thresholds, workFolder,
                                    slicerLibraryPath, meshLibraryPath, nullptr);
    // The callback may have cut the search short, so its points are not used after a stop.
    if (stopRequested.load()) {
        library.SP3_Release();
        return;
    }
    // Read before the build, which lowers the count. A negative answer counts as no points.
    const int found = std::max(0, library.SP3_GetSupportPointsCount());

    unsigned count = 0;
    library.SP3_GenSupportDataWOMesh(&count);
    QList<Support_VXS> records;
    for (unsigned j = 0; j < count; ++j) {
        if (stopRequested.load()) {
            library.SP3_Release();
            return;
        }
        Support_VXS record;
        double firstValue = 0.0;
        library.SP3_GetSupportDataWOMesh(int(j), &record.kind, &firstValue, &record.length,
                                         &record.topRadius, &record.bottomRadius, record.transform);
        records.append(record);
    }

    QList<QVector3D> positions;
    QList<QVector3D> directions;
    QList<double> radii;
    const int points = library.SP3_GetSupportPointsCount();
    // The build drops the points it cannot support: the user hears of them.
    foundPoints = found;
    // With 120 points found and 113 left after the build, 7 are unsupported. The outer maximum
    // keeps the result from going below zero.
    unsupportedPoints = std::max(0, found - std::max(0, points));
    if (unsupportedPoints > 0)
        qWarning().noquote() << QStringLiteral(
                                    "SupportAutoTask: %1 of %2 points left without support")
                                    .arg(unsupportedPoints)
                                    .arg(found);
    // Everything is copied out here, since the release below ends the generator the points come
    // from. The three lists share one index.
    for (int i = 0; i < points; ++i) {
        double position[3] = {};
        double direction[3] = {};
        double radius = 0.0;
        library.SP3_GetSupportPoint(i, position, direction, &radius);
        positions.append(QVector3D(float(position[0]), float(position[1]), float(position[2])));
        directions.append(QVector3D(float(direction[0]), float(direction[1]), float(direction[2])));
        radii.append(radius);
    }
    library.SP3_Release();

    // BuildRecordMeshes works on the program's own binding, which need not be the one given to
    // this task, so its last generator is released there.
    SupportWrapper& meshLibrary = SupportWrapper::Instance();
    const QList<QVector<float>*> meshes = BuildRecordMeshes(records, stopRequested);
    if (stopRequested.load()) {
        meshLibrary.SP3_Release();
        // The list is already empty if the build saw the stop, but the stop may also have come
        // just after it.
        qDeleteAll(meshes);
        return;
    }
    // The last generator goes and the marks are made beside the hand-over
    // of the elements, which waits for the GUI thread (it calls no library).
    struct Marks {
        QList<Support_VXS> records;
        QList<QVector<float>*> meshes;
    };
    // The lambda reads the point lists by reference, and nothing changes them before get(). A
    // future from std::async waits in its destructor, so the thread cannot outlive these locals.
    // The old generator is released before the builder starts on the marks.
    auto marksMade = std::async(std::launch::async, [&] {
        meshLibrary.SP3_Release();
        const SupportBuilder builder;
        Marks made;
        if (!stopRequested.load())
            made.records = builder.BuildPointSymbolRecords(positions, directions, radii);
        if (!stopRequested.load())
            made.meshes = builder.BuildMeshes(kEditMode, 1, made.records, kMarkBaseZScale);
        return made;
    });

    // Elements and marks of a run get the same id, which links them later.
    const QString generationId = CreateUuidString();
    HandOverRecords(records, meshes, generationId);
    // The hand-over has returned and its slots are done with the vectors, so they can go.
    qDeleteAll(meshes);

    // The symbols get the run's mapping id together, in their order, once
    // the last is made (or a stop ends the hand-over).
    QList<QString> symbolIds;
    const Marks made = marksMade.get();
    const QList<Support_VXS>& marks = made.records;
    const QList<QVector<float>*>& markMeshes = made.meshes;
    if (HandsOverMarksAtOnce()) {
        // The loops count meshes, not records: a stop between the two builder steps leaves records
        // without meshes, and then no mark is handed over.
        for (int from = 0; from < markMeshes.size() && !stopRequested.load();
             from += kHandOverBatch)
            emit signalGenSymbolObjectsTask(modelId, marks.mid(from, kHandOverBatch),
                                            directions.mid(from, kHandOverBatch),
                                            markMeshes.mid(from, kHandOverBatch), symbolIds);
    } else {
        for (int i = 0; i < markMeshes.size() && !stopRequested.load(); ++i) {
            QString symbolId;
            emit signalGenSymbolObjectTask(modelId, marks[i], directions[i], symbolId);
            emit signalGenSupportMeshTask(modelId, symbolId, markMeshes[i]);
            symbolIds.append(symbolId);
        }
    }
    qDeleteAll(markMeshes);
    // One GUI call sets the id on all symbols. Marks for which no object was made have an empty id
    // and are skipped, and after a stop the call does nothing.
    if (!symbolIds.isEmpty())
        RunInGuiThread([&] {
            SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
            for (const QString& symbolId : symbolIds) {
                SymbolObject* symbol = nullptr;
                if (data && !symbolId.isEmpty() && data->FindSymbolObject(symbolId, symbol))
                    symbol->AddMappingId(generationId);
            }
        });

    if (stopRequested.load()) return;
    SupportAutoTask* current = currentAutoTask.load();
    // ReportLibraryProgress holds back the library's own 100, so this value is sent only when
    // everything has been handed over.
    if (current) emit current->signalGenPercentageTask(100.0f);
}
