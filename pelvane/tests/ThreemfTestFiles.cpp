/*
 * Gives the tests 3MF files and readings that come from lib3mf's C interface rather than from the
 * program's own writer and reader. Lib3mfFileBuilder fills one lib3mf model: objects are added
 * children first, each such call returns an id, later calls find the object again by that id, and
 * Write saves the model. WriteWithLib3mf puts the content of a ThreemfWriter through lib3mf, and
 * ReadLib3mfFile lists the objects and build items lib3mf finds in a file. Handles from lib3mf are
 * references to release after use; the model keeps the object itself. Smaller helpers place, move
 * and compare corners.
 */
#include "ThreemfTestFiles.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <tuple>

#include "JovFile/ThreemfPackageParts.h"
#include "JovFile/ThreemfWriter.h"

using namespace NMR;

namespace {

// MODELTRANSFORM holds three rows of four, with the translation in column 3. The matrix's fourth
// row is not passed on, so it has to be 0 0 0 1.
MODELTRANSFORM ToTransform(const QMatrix4x4& matrix) {
    MODELTRANSFORM transform;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) transform.m_fFields[r][c] = matrix(r, c);
    }
    return transform;
}

// The PLib3MF types used here are plain void pointers, so one function serves meshes and
// components alike, and the compiler does not notice a wrong kind of handle.
int IdOf(void** resource) {
    DWORD id = 0;
    lib3mf_resource_getresourceid(resource, &id);
    return int(id);
}

MODELTRANSFORM ToLib3mf(const ThreemfTransform& from) {
    MODELTRANSFORM transform;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) transform.m_fFields[r][c] = from.m[r][c];
    }
    return transform;
}

}  // namespace

bool WriteWithLib3mf(const JovCore::ThreemfWriter& writer, const std::string& path) {
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK) return false;
    // Results are or-ed together, so one failure anywhere keeps this non-zero. The steps go on
    // regardless, so that the releases at the end are reached.
    int error = 0;
    std::vector<PLib3MFModelObjectResource*> objects;
    for (const JovCore::ThreemfWriterObject& object : writer.Objects()) {
        PLib3MFModelObjectResource* made = nullptr;
        if (object.isComponents) {
            error |= lib3mf_model_addcomponentsobject(model, &made);
        } else {
            error |= lib3mf_model_addmeshobject(model, &made);
        }
        error |= lib3mf_object_setnameutf8(made, object.name.c_str());
        if (!object.isComponents && object.type != THREEMF_MODEL)
            error |= lib3mf_object_settype(made, DWORD(object.type));
        if (object.isComponents || !object.partNumber.empty())
            error |= lib3mf_object_setpartnumberutf8(made, object.partNumber.c_str());
        if (!object.vertices.empty()) {
            // Both casts rest on the layout: a vertex is three floats, a triangle three 32-bit
            // indices, so the flat arrays pass without a copy.
            error |= lib3mf_meshobject_setgeometry(
                made,
                reinterpret_cast<MODELMESHVERTEX*>(const_cast<float*>(object.vertices.data())),
                DWORD(object.vertices.size() / 3),
                reinterpret_cast<MODELMESHTRIANGLE*>(
                    const_cast<std::uint32_t*>(object.triangles.data())),
                DWORD(object.triangles.size() / 3));
        }
        for (const JovCore::ThreemfWriterComponent& component : object.components) {
            MODELTRANSFORM transform = ToLib3mf(component.transform);
            PLib3MFModelComponent* added = nullptr;
            // component.object is an index into the handles made so far, so the writer has to list
            // a child before the object that uses it.
            error |= lib3mf_componentsobject_addcomponent(made, objects[component.object],
                                                          &transform, &added);
            if (added) lib3mf_release(added);
        }
        objects.push_back(made);
    }
    for (const JovCore::ThreemfWriterComponent& item : writer.Items()) {
        MODELTRANSFORM transform = ToLib3mf(item.transform);
        PLib3MFModelBuildItem* added = nullptr;
        error |= lib3mf_model_addbuilditem(model, objects[item.object], &transform, &added);
        if (added) lib3mf_release(added);
    }
    PLib3MFModelWriter* fileWriter = nullptr;
    error |= lib3mf_model_querywriter(model, "3mf", &fileWriter);
    if (error == 0) error |= lib3mf_writer_writetofileutf8(fileWriter, path.c_str());
    if (fileWriter) lib3mf_release(fileWriter);
    for (PLib3MFModelObjectResource* object : objects) lib3mf_release(object);
    lib3mf_release(model);
    return error == 0;
}

std::string ModelPartWithoutUuids(const std::string& path) {
    namespace Parts = ThreemfPackageParts;
    const Parts::Archive archive = Parts::Open(path);
    if (!archive) return {};
    zip_int64_t root = -1;
    Parts::ModelParts(archive.get(), &root);
    std::uint64_t size = 0;
    if (root < 0 || !Parts::EntrySize(archive.get(), zip_uint64_t(root), size)) return {};
    std::string text;
    const auto streamed = Parts::Stream(
        archive.get(), zip_uint64_t(root), size,
        [&](const char* data, std::size_t bytes) {
            text.append(data, bytes);
            return true;
        },
        nullptr);
    // A part that was cut short gives no text at all. Since empty stands for failure, a caller
    // comparing two files has to check for it too.
    if (streamed != Parts::Streamed::kWhole) return {};
    // A UUID can differ between files of equal content, so each becomes 0 before comparing. 36
    // characters are 32 lower-case hex digits and 4 hyphens.
    static const std::regex uuid("p:UUID=\"[0-9a-f-]{36}\"");
    return std::regex_replace(text, uuid, "p:UUID=\"0\"");
}

Lib3mfFileBuilder::Lib3mfFileBuilder() {
    lib3mf_createmodel(&model_);
}

Lib3mfFileBuilder::~Lib3mfFileBuilder() {
    if (model_) lib3mf_release(model_);
}

int Lib3mfFileBuilder::AddMesh(const jov::testing::Soup& soup, int type) {
    std::vector<MODELMESHVERTEX> vertices;
    std::vector<MODELMESHTRIANGLE> triangles;
    // Only corners with exactly equal coordinates share a vertex, so expanding the indices gives
    // back the same corners in the same order. A box's 36 corners become 8 vertices.
    std::map<std::tuple<float, float, float>, DWORD> known;
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        MODELMESHTRIANGLE triangle;
        for (int c = 0; c < 3; ++c) {
            const float* p = soup.corners.data() + t * 9 + c * 3;
            const auto key = std::make_tuple(p[0], p[1], p[2]);
            auto found = known.find(key);
            if (found == known.end()) {
                found = known.emplace(key, DWORD(vertices.size())).first;
                vertices.push_back({{p[0], p[1], p[2]}});
            }
            triangle.m_nIndices[c] = found->second;
        }
        triangles.push_back(triangle);
    }
    PLib3MFModelMeshObject* mesh = nullptr;
    lib3mf_model_addmeshobject(model_, &mesh);
    lib3mf_meshobject_setgeometry(mesh, vertices.data(), DWORD(vertices.size()), triangles.data(),
                                  DWORD(triangles.size()));
    if (type != 1) lib3mf_object_settype(mesh, DWORD(type));
    const int id = IdOf(mesh);
    lib3mf_release(mesh);
    return id;
}

// The caller owns the returned handle and has to release it. It comes back as void* to be cast to
// the kind the next call wants.
void* Lib3mfFileBuilder::Find(int objectId) {
    PLib3MFModelResource* resource = nullptr;
    lib3mf_model_getresourcebyid(model_, DWORD(objectId), &resource);
    return resource;
}

// Children are found by id in the model, so they must have been added before. That rules out
// cycles, and an empty list gives an empty components object.
int Lib3mfFileBuilder::AddComponents(const std::vector<std::pair<int, QMatrix4x4>>& components) {
    PLib3MFModelComponentsObject* object = nullptr;
    lib3mf_model_addcomponentsobject(model_, &object);
    for (const auto& [id, matrix] : components) {
        auto** child = static_cast<PLib3MFModelObjectResource*>(Find(id));
        MODELTRANSFORM transform = ToTransform(matrix);
        PLib3MFModelComponent* component = nullptr;
        lib3mf_componentsobject_addcomponent(object, child, &transform, &component);
        if (component) lib3mf_release(component);
        lib3mf_release(child);
    }
    const int id = IdOf(object);
    lib3mf_release(object);
    return id;
}

void Lib3mfFileBuilder::AddBuildItem(int objectId, const QMatrix4x4& matrix) {
    auto** object = static_cast<PLib3MFModelObjectResource*>(Find(objectId));
    MODELTRANSFORM transform = ToTransform(matrix);
    PLib3MFModelBuildItem* item = nullptr;
    lib3mf_model_addbuilditem(model_, object, &transform, &item);
    if (item) lib3mf_release(item);
    lib3mf_release(object);
}

// Passes no transform at all, unlike the overload above with an identity matrix, so that both
// kinds of item can be made.
void Lib3mfFileBuilder::AddBuildItem(int objectId) {
    auto** object = static_cast<PLib3MFModelObjectResource*>(Find(objectId));
    PLib3MFModelBuildItem* item = nullptr;
    lib3mf_model_addbuilditem(model_, object, nullptr, &item);
    if (item) lib3mf_release(item);
    lib3mf_release(object);
}

bool Lib3mfFileBuilder::Write(const std::string& path) {
    PLib3MFModelWriter* writer = nullptr;
    if (lib3mf_model_querywriter(model_, "3mf", &writer) != LIB3MF_OK) return false;
    const bool ok = lib3mf_writer_writetofileutf8(writer, path.c_str()) == LIB3MF_OK;
    lib3mf_release(writer);
    return ok;
}

QVector<float> ToQVector(const jov::testing::Soup& soup) {
    return QVector<float>(soup.corners.begin(), soup.corners.end());
}

QVector<float> Transformed(const jov::testing::Soup& soup, const QMatrix4x4& matrix) {
    QVector<float> out;
    // An incomplete corner at the end is left out. Corners are mapped as points, so the
    // translation applies.
    for (std::size_t i = 0; i + 2 < soup.corners.size(); i += 3) {
        const QVector3D p =
            matrix.map(QVector3D(soup.corners[i], soup.corners[i + 1], soup.corners[i + 2]));
        out << p.x() << p.y() << p.z();
    }
    return out;
}

float MaxDifference(const QVector<float>& a, const QVector<float>& b) {
    // Lists of different length count as infinitely far apart, so a comparison with a tolerance
    // fails instead of reading past the shorter one.
    if (a.size() != b.size()) return std::numeric_limits<float>::infinity();
    float most = 0;
    for (int i = 0; i < a.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

// Each Qt call multiplies on the right, so a point is turned about z first, then y, then x, and
// moved last. Placement(0, 0, 90, 1, 2, 3) takes (1, 0, 0) to (0, 1, 0) and then to (1, 3, 3).
QMatrix4x4 Placement(float ax, float ay, float az, float dx, float dy, float dz) {
    QMatrix4x4 matrix;
    matrix.translate(dx, dy, dz);
    matrix.rotate(ax, 1, 0, 0);
    matrix.rotate(ay, 0, 1, 0);
    matrix.rotate(az, 0, 0, 1);
    return matrix;
}

Lib3mfFileInfo ReadLib3mfFile(const std::string& path) {
    Lib3mfFileInfo info;
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK) return info;
    PLib3MFModelReader* reader = nullptr;
    lib3mf_model_queryreader(model, "3mf", &reader);
    info.read = lib3mf_reader_readfromfileutf8(reader, path.c_str()) == LIB3MF_OK;
    lib3mf_release(reader);
    PLib3MFModelResourceIterator* objects = nullptr;
    lib3mf_model_getobjects(model, &objects);
    BOOL next = false;
    // The iterator starts before the first object, so it moves on before each read. After a failed
    // read the loop is skipped and the lists stay empty.
    while (info.read && lib3mf_resourceiterator_movenext(objects, &next) == LIB3MF_OK && next) {
        PLib3MFModelResource* object = nullptr;
        lib3mf_resourceiterator_getcurrent(objects, &object);
        Lib3mfObjectInfo entry;
        entry.id = IdOf(object);
        ULONG needed = 0;
        char buffer[4096] = {};
        lib3mf_object_getnameutf8(object, buffer, sizeof buffer, &needed);
        // Copied at once, because the part number goes into the same buffer.
        entry.name = buffer;
        lib3mf_object_getpartnumberutf8(object, buffer, sizeof buffer, &needed);
        entry.partNumber = buffer;
        DWORD type = 0;
        lib3mf_object_gettype(object, &type);
        entry.type = int(type);
        BOOL components = false;
        lib3mf_object_iscomponentsobject(object, &components);
        entry.isComponents = components;
        if (components) {
            DWORD count = 0;
            lib3mf_componentsobject_getcomponentcount(object, &count);
            for (DWORD i = 0; i < count; ++i) {
                PLib3MFModelComponent* component = nullptr;
                lib3mf_componentsobject_getcomponent(object, i, &component);
                DWORD child = 0;
                lib3mf_component_getobjectresourceid(component, &child);
                entry.children.push_back(int(child));
                lib3mf_release(component);
            }
        } else {
            DWORD count = 0;
            lib3mf_meshobject_gettrianglecount(object, &count);
            entry.triangles = int(count);
        }
        info.objects.push_back(entry);
        lib3mf_release(object);
    }
    if (objects) lib3mf_release(objects);
    PLib3MFModelBuildItemIterator* items = nullptr;
    lib3mf_model_getbuilditems(model, &items);
    while (info.read && lib3mf_builditemiterator_movenext(items, &next) == LIB3MF_OK && next) {
        PLib3MFModelBuildItem* item = nullptr;
        lib3mf_builditemiterator_getcurrent(items, &item);
        DWORD id = 0;
        lib3mf_builditem_getobjectresourceid(item, &id);
        MODELTRANSFORM transform;
        lib3mf_builditem_getobjecttransform(item, &transform);
        const MODELTRANSFORM identity = ToTransform(QMatrix4x4());
        // True for a placed item. The comparison is by bytes, so a -0 in the transform counts as
        // different from the identity's 0.
        info.items.emplace_back(int(id), std::memcmp(&transform, &identity, sizeof transform) != 0);
        lib3mf_release(item);
    }
    if (items) lib3mf_release(items);
    lib3mf_release(model);
    return info;
}
