/*
 * Turns support records into triangle meshes, and points, cones and tree parts into records, by
 * driving the support library's process-wide generator. The building methods open it with Create,
 * add their items, read records or mesh images by index, and close it with Release; a second
 * Create before that would disturb the first. BuildBasicMesh alone needs no generator, so it can
 * run inside or outside such a bracket. Mesh images come back as binary STL in library memory and
 * pass through ReadImage into vectors, before the generator is released. The batch methods save
 * work by sharing one generator, and BuildMeshes and RegenerateMeshes also share equal meshes.
 */
#include "Controller/Support/SupportBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/StlLoader.h"

namespace {
// Settings every single-item generator is made with.
constexpr unsigned char kInnerSupport = 1;
constexpr unsigned char kEasyReleaseTab = 1;
constexpr int kBaseType = 0;
constexpr int kHaveBrim = 1;
// Used wherever the caller has no say in the scale; BuildMesh and BuildMeshes pass their own
// argument instead.
constexpr float kBaseZScale = 0.6f;

// Tells the kinds whose mesh comes from BuildBasicMesh instead of from the generator.
// RegenerateMeshes also relies on it before calling slot.
bool IsBasePiece(int kind) {
    return kind == JOVSUPPORT_KIND_BASE_CELL || kind == JOVSUPPORT_KIND_CUBOID_CELL ||
           kind == JOVSUPPORT_KIND_TAB_CELL;
}

// The library's exports, through its binding: a missing library or export
// makes the call do nothing.
SupportWrapper& Library() {
    return SupportWrapper::Instance();
}

// Opens the generator; every call needs a Release on the same path. The platform size is read from
// the scene each time, so a changed platform takes effect with the next generator. progress may be
// null.
void Create(int editMode, int typeCode, float newBaseZScale, SupportProgressCallback progress) {
    const SceneSetting* scene = SceneSetting::Instance();
    Library().SP3_Create(editMode, typeCode, kInnerSupport, newBaseZScale, kEasyReleaseTab,
                         kBaseType, kHaveBrim, float(scene->PlatformWidth()),
                         float(scene->PlatformDepth()), progress);
}

void Release() {
    Library().SP3_Release();
}

void AddRecord(int index, const Support_VXS& record) {
    Library().SP3_AddSupportDataWOMesh(index, record.kind, record.contactSize, record.length,
                                       record.topRadius, record.bottomRadius, record.transform);
}

// The count is dropped because the single-item callers read index 0 in any case; an item that was
// not generated shows up as a cleared record.
void Generate() {
    unsigned count = 0;
    Library().SP3_GenSupportDataWOMesh(&count);
}

// Clears record, then reads record index of the generator into it.
void ReadRecord(int index, Support_VXS* record) {
    *record = Support_VXS();
    // Zeroes whatever the constructor set, so a read that does nothing leaves kind 0 and an
    // all-zero transform, not an identity.
    std::memset(static_cast<void*>(record), 0, sizeof(Support_VXS));
    Library().SP3_GetSupportDataWOMesh(index, &record->kind, &record->contactSize, &record->length,
                                       &record->topRadius, &record->bottomRadius,
                                       record->transform);
}

void ReadFirstRecord(Support_VXS* record) {
    ReadRecord(0, record);
}

// The mesh image of record index; null (size 0) when there is none.
QByteArray MeshImage(int index, float* finalTransform) {
    int size = 0;
    const unsigned char* image = Library().SP3_GenSupportDataMesh(index, &size, finalTransform);
    if (!image || size <= 0) return QByteArray();
    // Wraps the library's memory without copying it, so the array must be parsed before the
    // generator is released or the memory is reused.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image), size);
}

// Generates the one symbol added, reads it into record with the sizes it was
// asked for, and releases the generator.
void FinishSymbolRecord(Support_VXS* record, double contactSize, double topRadius,
                        double bottomRadius) {
    Generate();
    ReadFirstRecord(record);
    // Written over what was read back, so the record carries the exact sizes asked for even if the
    // library adjusted them.
    record->topRadius = topRadius;
    record->bottomRadius = bottomRadius;
    record->contactSize = contactSize;
    Release();
}

// Never returns null: an empty image gives an empty vector, so callers can dereference and delete
// the result unchecked.
QVector<float>* ReadImage(const QByteArray& image) {
    auto* mesh = new QVector<float>;
    if (image.isEmpty()) return mesh;
    // QBuffer wants a non-const array; this copy shares the image's data and is only read.
    QByteArray bytes = image;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    SupportBuilder::ReadStlMesh(stream, *mesh);
    return mesh;
}
}  // namespace

SupportBuilder::SupportBuilder(QObject* parent) : QObject(parent) {}

void SupportBuilder::ReadStlMesh(QDataStream& stream, QVector<float>& mesh) {
    // A failed load may have stored some corners already; clearing keeps a partial mesh from
    // passing as a whole one.
    if (StlLoader::LoadBinary(&stream, &mesh, false, {}) != 0) mesh.clear();
}

QVector<float>* SupportBuilder::BuildBasicMesh(int kind) const {
    int size = 0;
    const unsigned char* image = Library().SP3_GenBasicMesh(kind, &size);
    if (!image || size <= 0) return new QVector<float>;
    return ReadImage(QByteArray::fromRawData(reinterpret_cast<const char*>(image), size));
}

QVector<float>* SupportBuilder::BuildMesh(int editMode, int typeCode, Support_VXS* record,
                                          SupportProgressCallback progress,
                                          float newBaseZScale) const {
    Create(editMode, typeCode, newBaseZScale, progress);
    AddRecord(0, *record);
    // The transform is passed in by AddRecord first and overwritten here, so the caller's record
    // changes even when no image comes back.
    QVector<float>* mesh = ReadImage(MeshImage(0, record->transform));
    Release();
    return mesh;
}

QVector<float>* SupportBuilder::BuildRecordMesh(const Support_VXS* record, int editMode,
                                                int typeCode,
                                                SupportProgressCallback progress) const {
    Create(editMode, typeCode, kBaseZScale, progress);
    AddRecord(0, *record);
    // MeshImage writes a final transform; the scratch copy takes it so that the caller's record
    // stays as it was.
    Support_VXS scratch = *record;
    QVector<float>* mesh = ReadImage(MeshImage(0, scratch.transform));
    Release();
    // For a base piece the generator's mesh is thrown away and replaced by the built-in one.
    if (IsBasePiece(record->kind)) {
        delete mesh;
        mesh = BuildBasicMesh(record->kind);
    }
    return mesh;
}

void SupportBuilder::BuildPointSymbolRecord(Support_VXS* record, const QVector3D* position,
                                            const QVector3D* direction, double radius,
                                            SupportProgressCallback progress) const {
    const double at[3] = {position->x(), position->y(), position->z()};
    const double along[3] = {direction->x(), direction->y(), direction->z()};
    // Mode 2 and type 1 must match those in BuildPointSymbolRecords, or the single and the batch
    // path could give different marks for one point.
    Create(2, 1, kBaseZScale, progress);
    Library().SP3_AddSupportPointManual(at, along, radius);
    Generate();
    ReadFirstRecord(record);
    Release();
}

QList<Support_VXS> SupportBuilder::BuildPointSymbolRecords(const QList<QVector3D>& positions,
                                                           const QList<QVector3D>& directions,
                                                           const QList<double>& radii) const {
    // Uses only the points that have all three values: 5 positions, 5 directions and 4 radii give
    // 4 records.
    const int n = std::min({positions.size(), directions.size(), radii.size()});
    QList<Support_VXS> records;
    if (n <= 0) return records;
    records.reserve(n);
    // A point mark depends on its point alone; with every point kept, mark
    // k is point k's.
    Create(2, 1, kBaseZScale, nullptr);
    for (int i = 0; i < n; ++i) {
        const double at[3] = {positions[i].x(), positions[i].y(), positions[i].z()};
        const double along[3] = {directions[i].x(), directions[i].y(), directions[i].z()};
        Library().SP3_AddSupportPointManual(at, along, radii[i]);
    }
    unsigned count = 0;
    Library().SP3_GenSupportDataWOMesh(&count);
    // Equal counts mean that no point was dropped and the indices still match. If 10 points gave 9
    // records, record 4 might belong to point 5, so none of them is used.
    if (count == unsigned(n)) {
        for (int i = 0; i < n; ++i) {
            Support_VXS record;
            ReadRecord(i, &record);
            records.append(record);
        }
    }
    // Must come before the fallback below, where each point opens a generator of its own.
    Release();
    if (records.size() == n) return records;
    records.clear();
    for (int i = 0; i < n; ++i) {
        Support_VXS record;
        // A dropped point still adds its cleared record, so the list keeps n entries and entry i
        // belongs to point i.
        BuildPointSymbolRecord(&record, &positions[i], &directions[i], radii[i], nullptr);
        records.append(record);
    }
    return records;
}

QList<QVector<float>*> SupportBuilder::BuildMeshes(int editMode, int typeCode,
                                                   const QList<Support_VXS>& records,
                                                   float newBaseZScale) const {
    QList<QVector<float>*> meshes;
    if (records.isEmpty()) return meshes;
    meshes.reserve(records.size());
    // The generator's index of each record: the first record of its key's.
    QHash<QByteArray, int> byKey;
    std::vector<int> index;
    index.reserve(std::size_t(records.size()));
    std::vector<int> firsts;
    Create(editMode, typeCode, newBaseZScale, nullptr);
    // Records with keys A, B, A, C give index 0, 1, 0, 2 and firsts 0, 1, 3: three records enter
    // the generator, and the third result reuses mesh 0. The transform is not part of the key, so
    // equal supports at different places share a mesh.
    for (int k = 0; k < records.size(); ++k) {
        const QByteArray key = MeshKey(records[k]);
        int at = byKey.value(key, -1);
        if (at < 0) {
            at = int(firsts.size());
            byKey.insert(key, at);
            AddRecord(at, records[k]);
            firsts.push_back(k);
        }
        index.push_back(at);
    }
    using MakeMeshesFunction = int (*)(int first, int count);
    // This export is looked up by name and may be absent; the loop below then still asks for the
    // meshes one by one.
    if (const auto makeMeshes = Library().Resolve<MakeMeshesFunction>("SP3_GenSupportDataMeshes"))
        makeMeshes(0, int(firsts.size()));
    std::vector<QVector<float>> made;
    made.reserve(firsts.size());
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        float transform[16];
        std::memcpy(transform, records[firsts[i]].transform, sizeof(transform));
        std::unique_ptr<QVector<float>> mesh(ReadImage(MeshImage(int(i), transform)));
        made.push_back(*mesh);
    }
    Release();
    // Each record gets its own vector, duplicates included, so the caller can delete them
    // independently. The copies share their floats until one is written to.
    for (const int i : index) meshes.append(new QVector<float>(made[std::size_t(i)]));
    return meshes;
}

void SupportBuilder::BuildConeSymbolRecord(Support_VXS* record, int typeCode, double contactSize,
                                           double topRadius, double bottomRadius,
                                           const QVector3D* position,
                                           SupportProgressCallback progress) const {
    const double at[3] = {position->x(), position->y(), position->z()};
    Create(3, typeCode, kBaseZScale, progress);
    Library().SP3_AddSupportSymbolCone(contactSize, at, topRadius, bottomRadius);
    FinishSymbolRecord(record, contactSize, topRadius, bottomRadius);
}

void SupportBuilder::BuildTreeSymbolRecord(Support_VXS* record, int typeCode, bool trunk,
                                           double contactSize, double topRadius,
                                           double bottomRadius, const QVector3D* p1,
                                           const QVector3D* p2,
                                           SupportProgressCallback progress) const {
    const double from[3] = {p1->x(), p1->y(), p1->z()};
    const double to[3] = {p2->x(), p2->y(), p2->z()};
    Create(4, typeCode, kBaseZScale, progress);
    // The last argument is 3 for a trunk and 4 for a branch.
    Library().SP3_AddSupportSymbolTree(contactSize, from, to, topRadius, bottomRadius,
                                       trunk ? 3 : 4);
    FinishSymbolRecord(record, contactSize, topRadius, bottomRadius);
}

void SupportBuilder::RegenerateMeshes(const QString& modelId, int editMode, int typeCode,
                                      SupportMode group, const MeshReady& meshReady,
                                      SupportProgressCallback progress) const {
    Create(editMode, typeCode, kBaseZScale, progress);
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    const QList<SupportObject*> supports =
        data ? data->GetSupportObjects(group) : QList<SupportObject*>();
    // All records go in before any mesh is read, so generator index i stays that of supports[i] in
    // the loop below. Without support data the list is empty and data is never dereferenced.
    for (int i = 0; i < supports.size(); ++i) AddRecord(i, supports[i]->GetSupportInfo());

    // The shared record of each base piece kind met so far.
    MeshData* known[3] = {};
    // Any kind other than the first two lands in slot 2, so callers test IsBasePiece first.
    const auto slot = [](int kind) {
        return kind == JOVSUPPORT_KIND_BASE_CELL ? 0 : kind == JOVSUPPORT_KIND_CUBOID_CELL ? 1 : 2;
    };
    for (int i = 0; i < supports.size(); ++i) {
        const Support_VXS record = supports[i]->GetSupportInfo();
        const QString id = supports[i]->GetId();
        Support_VXS scratch = record;
        const QByteArray image = MeshImage(i, scratch.transform);
        const bool base = IsBasePiece(record.kind);
        if (base && known[slot(record.kind)]) {
            // A later piece of a known kind takes a reference to the filed mesh and skips
            // meshReady. With five base cells, the first is built and the other four attach to it,
            // provided its mesh was found.
            data->AttachMesh(id, known[slot(record.kind)]->AddRef());
            continue;
        }
        QVector<float>* mesh = base ? BuildBasicMesh(record.kind) : ReadImage(image);
        if (meshReady) meshReady(id, *mesh);
        delete mesh;
        SupportObject* support = nullptr;
        MeshData* filed = nullptr;
        // Looked up after meshReady has run, since the callback may have filed the new mesh. If
        // nothing is found the slot stays null and the next piece of that kind is built anew.
        if (base && data->FindSupportObject(id, support) &&
            data->FindSupportMesh(support->GetMeshKey(), filed)) {
            known[slot(record.kind)] = filed;
        }
    }
    Release();
}

QByteArray SupportBuilder::MeshKey(const Support_VXS& record) {
    struct {
        std::int32_t kind;
        double values[4];
    } key;
    // Clears the padding between the integer and the doubles too; stray bytes there would make
    // equal records differ. Comparison is by bits, so 0.0 and -0.0 give different keys, which
    // costs only an extra mesh.
    std::memset(static_cast<void*>(&key), 0, sizeof key);
    key.kind = record.kind;
    key.values[0] = record.contactSize;
    key.values[1] = record.length;
    key.values[2] = record.topRadius;
    key.values[3] = record.bottomRadius;
    return QByteArray(reinterpret_cast<const char*>(&key), int(sizeof key));
}

void SupportBuilder::CopyRecordTransposed(Support_VXS* out, const Support_VXS* in) {
    *out = *in;
    // Visits only the cells above the diagonal, swapping 1 with 4, 2 with 8 and so on; visiting
    // all cells would swap each pair back.
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c)
            std::swap(out->transform[r * 4 + c], out->transform[c * 4 + r]);
    }
}
