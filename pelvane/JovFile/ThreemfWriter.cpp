/*
 * Builds one package in memory and checks it as it arrives; nothing reaches a device before
 * WriteFile or WriteTo. Objects refer to one another by their index in objects_, and a name is
 * turned into that index when the call is made, so a parent and its child must be added before
 * AddComponent, and an object before its build item. The add and write calls test error_ first, so
 * one refused mesh blocks all that follows. WriteFile opens the path and leaves the writing to
 * WriteTo, which hands both tables to ThreemfPackageWriter.
 */
#include "JovFile/ThreemfWriter.h"

#include <QFile>
#include <QIODevice>

#include <cmath>
#include <iostream>
#include <utility>

#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfPackageWriter.h"

namespace JovCore {

namespace {

// lib3mf's result codes for what it refuses.
constexpr int kInvalidParameter = int(0x80070057u);
constexpr int kFailure = int(0x80004005u);
/// lib3mf refuses coordinates of a larger magnitude (not-a-number passes).
constexpr float kMostCoordinate = 1e9f;

/// The error lib3mf gives for the geometry, 0 when it takes it.
int CheckGeometry(const std::vector<float>& vertices, const std::vector<std::uint32_t>& triangles) {
    // Both arrays empty passes, as a mesh without geometry. AddMesh has already dropped triangles
    // that have no vertices, so from there only vertices without triangles end here.
    if (vertices.empty() != triangles.empty()) return kFailure;
    for (const float value : vertices) {
        // Exactly 1e9 still passes; infinity is refused.
        if (std::fabs(value) > kMostCoordinate) return kInvalidParameter;
    }
    // Indices count vertices, not floats: nine floats make three vertices, so the triangle 0, 1, 3
    // is refused because 3 >= 3.
    const std::size_t count = vertices.size() / 3;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= count || b >= count || c >= count || a == b || b == c || a == c)
            return kInvalidParameter;
    }
    return 0;
}

}  // namespace

ThreemfWriter::ThreemfWriter() {
    std::cout << "[MEMORY] - ThreemfWriter created..." << std::endl;
}

ThreemfWriter::~ThreemfWriter() {
    std::cout << "[MEMORY] - ThreemfWriter disposed..." << std::endl;
}

// Returns false so that a caller can record the code and leave in one statement. AddMesh stops
// early once error_ is set, so the first code is the one that stays.
bool ThreemfWriter::Fail(int code) {
    error_ |= code;
    return false;
}

QString ThreemfWriter::MakePartNumber(const PartNumberEntries& entries) {
    return MakePartNumberText(entries);
}

// The index is the size before the push, and the name is read before the object is moved away, so
// these two lines must keep their order. emplace leaves an existing entry alone: a second object
// of the same name is stored but cannot be reached by name.
void ThreemfWriter::KeepObject(ThreemfWriterObject object) {
    objectsByName_.emplace(object.name, objects_.size());
    objects_.push_back(std::move(object));
}

long ThreemfWriter::FindObjectByName(const std::string& name) const {
    const auto found = objectsByName_.find(name);
    return found == objectsByName_.end() ? -1 : long(found->second);
}

// The arrays come by value so that the copying and the moving overloads share one path.
bool ThreemfWriter::AddMesh(const std::string& name, int type, std::vector<float> vertices,
                            std::vector<std::uint32_t> triangles) {
    if (error_ != 0) return false;
    // Whole vertices and triangles only; without vertices the object stays
    // a mesh without geometry, its triangles left out.
    vertices.resize(vertices.size() - vertices.size() % 3);
    // Seven indices become six; two floats leave no vertex, so the triangles go too.
    triangles.resize(vertices.empty() ? 0 : triangles.size() - triangles.size() % 3);
    // Checked after the trimming and before the object is built, so a refused mesh leaves the
    // tables as they were.
    if (const int refused = CheckGeometry(vertices, triangles)) return Fail(refused);
    ThreemfWriterObject object;
    object.name = name;
    object.type = type;
    object.vertices = std::move(vertices);
    object.triangles = std::move(triangles);
    KeepObject(std::move(object));
    return true;
}

bool ThreemfWriter::AddModelMeshObject(const std::string& name, const std::vector<float>& vertices,
                                       const std::vector<std::uint32_t>& triangles) {
    return AddMesh(name, THREEMF_MODEL, vertices, triangles);
}

// The caller's arrays are given up even when the mesh is refused.
bool ThreemfWriter::AddModelMeshObject(const std::string& name, std::vector<float>&& vertices,
                                       std::vector<std::uint32_t>&& triangles) {
    return AddMesh(name, THREEMF_MODEL, std::move(vertices), std::move(triangles));
}

bool ThreemfWriter::AddMeshObject(const std::string& name, const std::vector<float>& vertices,
                                  const std::vector<std::uint32_t>& triangles) {
    return AddMesh(name, THREEMF_OTHER, vertices, triangles);
}

bool ThreemfWriter::AddMeshObject(const std::string& name, std::vector<float>&& vertices,
                                  std::vector<std::uint32_t>&& triangles) {
    return AddMesh(name, THREEMF_OTHER, std::move(vertices), std::move(triangles));
}

bool ThreemfWriter::AddSupportObject(const std::string& name, const PartNumberEntries& entries) {
    if (error_ != 0) return false;
    // A later AddComponent naming this support then finds no child, unless another object bears
    // the name.
    if (entries.isEmpty()) return true;
    ThreemfWriterObject object;
    object.name = name;
    object.type = THREEMF_SUPPORT;
    object.partNumber = MakePartNumber(entries).toStdString();
    KeepObject(std::move(object));
    return true;
}

// Unlike a support, the object is added even with no entries, because AddComponent needs it as a
// parent.
bool ThreemfWriter::AddComponentsObject(const std::string& name, const PartNumberEntries& entries) {
    if (error_ != 0) return false;
    ThreemfWriterObject object;
    object.name = name;
    object.isComponents = true;
    object.partNumber = MakePartNumber(entries).toStdString();
    KeepObject(std::move(object));
    return true;
}

bool ThreemfWriter::AddComponent(const std::string& parentName, const std::string& childName,
                                 const ThreemfTransform& transform) {
    if (error_ != 0) return false;
    const long parent = FindObjectByName(parentName);
    const long child = FindObjectByName(childName);
    if (parent < 0 || child < 0 || !objects_[std::size_t(parent)].isComponents) return false;
    // Stored as an index, which stays right when objects_ grows and moves its elements.
    objects_[std::size_t(parent)].components.push_back({std::size_t(child), transform});
    return true;
}

bool ThreemfWriter::AddBuildItem(const std::string& objectName, const ThreemfTransform& transform) {
    if (error_ != 0) return false;
    const long object = FindObjectByName(objectName);
    if (object < 0) return false;
    items_.push_back({std::size_t(object), transform});
    return true;
}

// Opening empties whatever stood at the path and a failure removes it, so a caller that wants to
// keep an old file has to write to another path.
bool ThreemfWriter::WriteFile(const std::string& pathUtf8, const ThreemfProgress& progress) {
    if (error_ != 0) return false;
    QFile file(QString::fromStdString(pathUtf8));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool written = WriteTo(file, progress);
    // flush stands on the left so that it runs even after a failed write, while the earlier
    // failure is still kept.
    written = file.flush() && written;
    file.close();
    // The error is read after close so that a failure while closing counts as well.
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

bool ThreemfWriter::WriteTo(QIODevice& device, const ThreemfProgress& progress, QString* why) {
    // Cleared before the first return, so no text from an earlier call is taken for this one's
    // reason.
    if (why) why->clear();
    if (error_ != 0) return false;
    ThreemfPackageWriter writer(objects_, items_);
    const ThreemfPackageWriter::Result result = writer.Write(device, progress);
    if (result == ThreemfPackageWriter::Result::kDeviceFailed && why) *why = device.errorString();
    return result == ThreemfPackageWriter::Result::kWritten;
}

}  // namespace JovCore
