/*
 * Turns the build items of a project package into models and support records. The item list is
 * read once, at construction, and the methods that take an index look up an object id there and
 * ask the reader about it. FindMesh, which resolves an item to its mesh and placement, serves the
 * model, the mesh test and the triangle counts, while the supports come from the direct components
 * of the item's own object.
 */
#include "JovFile/ThreemfReaderParser.h"

#include <algorithm>
#include <climits>

#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfReader.h"

// Without a reader the list stays empty, so the index checks turn away every index before the
// reader is used.
ThreemfReaderParser::ThreemfReaderParser(JovCore::ThreemfReader* reader) : reader_(reader) {
    if (reader_) reader_->GetBuildObjects(items_);
}

bool ThreemfReaderParser::FindMesh(int index, int& meshObjectId, QMatrix4x4& transform) {
    if (index < 0 || index >= GetBuildItemCount()) return false;
    const ThreemfItemEntry& item = items_[std::size_t(index)];
    int type = THREEMF_MODEL;
    bool isComponents = false;
    if (!reader_->GetObjectType(item.objectId, type, isComponents)) return false;
    // An item that is itself a mesh is placed by its own build transform. The outputs are written
    // only on success, here and below.
    if (!isComponents) {
        meshObjectId = item.objectId;
        transform = ModelTransformToMatrix(item.transform);
        return true;
    }
    // The writer's model is a components object whose first component is
    // its mesh. Another file may hold a components object there: the first
    // components are followed down to a mesh, their transforms multiplied
    // outermost on the left. A components object without components, or a
    // chain deeper than the standard parser takes, has no model.
    QMatrix4x4 placement;
    int objectId = item.objectId;
    // The level limit also ends a chain that leads back to itself. Because of the <=, up to
    // kMostLevels + 1 components objects are opened.
    for (int level = 0; level <= ThreemfObjectParser::kMostLevels; ++level) {
        ThreemfItemEntries components;
        if (!reader_->GetComponentItems(objectId, components) || components.empty()) return false;
        // With A on the outer component and B on the inner one this gives A * B, so a point is
        // moved by B first and then by A.
        placement = placement * ModelTransformToMatrix(components.front().transform);
        objectId = components.front().objectId;
        if (!reader_->GetObjectType(objectId, type, isComponents)) return false;
        if (!isComponents) {
            meshObjectId = objectId;
            transform = placement;
            return true;
        }
    }
    return false;
}

bool ThreemfReaderParser::HasMesh(int index) {
    int mesh = 0;
    QMatrix4x4 transform;
    return FindMesh(index, mesh, transform);
}

QMatrix4x4 ThreemfReaderParser::GetRotationMatrix(int objectId) {
    PartNumberEntries entries;
    // The result needs no test: a failed read leaves no entries, and the identity at the end is
    // returned.
    reader_->GetPartNumber(objectId, entries);
    for (const PartNumberEntry& entry : entries) {
        if (entry.first == QLatin1String("transformR")) return MatrixFromText(entry.second);
    }
    return QMatrix4x4();
}

bool ThreemfReaderParser::GetModel(int index, QVector<float>& vertices, QMatrix4x4& transform,
                                   QMatrix4x4& rotation, int& meshObjectId) {
    vertices.clear();
    if (index < 0 || index >= GetBuildItemCount()) return false;
    transform = QMatrix4x4();
    rotation = QMatrix4x4();
    int mesh = 0;
    if (!FindMesh(index, mesh, transform)) return false;
    meshObjectId = mesh;
    // The rotation is recorded in the part number of the build item's object, not in that of the
    // mesh, which may lie several components down.
    rotation = GetRotationMatrix(items_[std::size_t(index)].objectId);
    std::vector<float> points;
    std::vector<std::uint32_t> triangles;
    if (!reader_->GetModelObject(mesh, points, triangles)) return false;
    // Shared vertices are written out per triangle: a cube of 8 vertices and 12 triangles grows
    // from 24 floats to 108.
    ThreemfObjectParser::ConvertStl(points, triangles, vertices);
    return true;
}

// Zero stands both for an empty mesh and for an item that leads to no readable one.
int ThreemfReaderParser::GetTriangleCount(int index) {
    int mesh = 0;
    QMatrix4x4 transform;
    int count = 0;
    if (!FindMesh(index, mesh, transform) || !reader_->GetTriangleCount(mesh, count)) return 0;
    return count;
}

int ThreemfReaderParser::GetTotalTriangleCount() {
    // Summed in 64 bits and held at INT_MAX, as the standard parser does.
    qint64 total = 0;
    // A count above INT_MAX may come back negative from the reader's cast and then adds nothing.
    // Two items of 1,500,000,000 triangles sum to 3,000,000,000 and are reported as 2,147,483,647.
    for (int i = 0; i < GetBuildItemCount(); ++i) total += std::max(0, GetTriangleCount(i));
    return int(std::min<qint64>(total, INT_MAX));
}

QList<ProjectSupportRecord> ThreemfReaderParser::GetSupports(int index) {
    QList<ProjectSupportRecord> supports;
    if (index < 0 || index >= GetBuildItemCount()) return supports;
    const int objectId = items_[std::size_t(index)].objectId;
    int type = THREEMF_MODEL;
    bool isComponents = false;
    if (!reader_->GetObjectType(objectId, type, isComponents) || !isComponents) return supports;
    ThreemfItemEntries components;
    // A failure needs no test: either the list is empty, or the reader's sticky error makes
    // GetObjectType refuse each component below.
    reader_->GetComponentItems(objectId, components);
    for (const ThreemfItemEntry& component : components) {
        // Declared anew for each component, because GetObjectType leaves an unknown type as given;
        // a support's type would otherwise carry over to the next component.
        int componentType = THREEMF_MODEL;
        bool nested = false;
        if (!reader_->GetObjectType(component.objectId, componentType, nested) ||
            componentType != THREEMF_SUPPORT) {
            continue;
        }
        PartNumberEntries entries;
        reader_->GetPartNumber(component.objectId, entries);
        ProjectSupportRecord record;
        if (!SupportRecordFromEntries(entries, record)) continue;
        const QMatrix4x4 matrix = ModelTransformToMatrix(component.transform);
        // QMatrix4x4 stores its values column by column, so the translation lands in elements 12
        // to 14 of the record.
        std::copy(matrix.constData(), matrix.constData() + 16, record.transform.begin());
        supports.append(record);
    }
    return supports;
}

bool ThreemfReaderParser::IsFloorObject(int objectId) {
    int type = THREEMF_MODEL;
    bool isComponents = false;
    return reader_->GetObjectType(objectId, type, isComponents) && type == THREEMF_OTHER;
}
