#pragma once
// One 3MF model that the project writer fills and writes: mesh objects,
// support objects, components objects, components and build items, all
// found again by their UTF-8 names. The model is kept in plain tables and
// written by the program's own package writer (ThreemfPackageWriter) in the
// package layout and number formats lib3mf's writer gives, so that files
// read back the same; each object is found by its name or index at once, so
// thousands of supports cost no search per component. What lib3mf would
// refuse (a triangle past its vertices or with a repeated corner, a
// coordinate beyond 1e9, vertices without triangles) sets a sticky error;
// once it is set, every operation returns false and nothing is written.
// Construction and destruction print "[MEMORY] - " lines to standard output.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "JovFile/ThreemfProgressSlot.h"
#include "JovFile/ThreemfTypes.h"

class QIODevice;

namespace JovCore {

/// What the package writer writes: objects in id order (id = index + 1).
struct ThreemfWriterComponent {
    /// Index into the objects.
    std::size_t object = 0;
    ThreemfTransform transform;
};

struct ThreemfWriterObject {
    std::string name;
    int type = THREEMF_MODEL;
    bool isComponents = false;
    std::string partNumber;
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<ThreemfWriterComponent> components;
};

class ThreemfWriter {
  public:
    ThreemfWriter();
    ~ThreemfWriter();
    ThreemfWriter(const ThreemfWriter&) = delete;
    ThreemfWriter& operator=(const ThreemfWriter&) = delete;

    /// vertices: three floats a vertex; triangles: three indices each.
    /// The object has the type model.
    bool AddModelMeshObject(const std::string& name, const std::vector<float>& vertices,
                            const std::vector<std::uint32_t>& triangles);
    bool AddModelMeshObject(const std::string& name, std::vector<float>&& vertices,
                            std::vector<std::uint32_t>&& triangles);
    /// As AddModelMeshObject with type other (floor meshes).
    bool AddMeshObject(const std::string& name, const std::vector<float>& vertices,
                       const std::vector<std::uint32_t>& triangles);
    bool AddMeshObject(const std::string& name, std::vector<float>&& vertices,
                       std::vector<std::uint32_t>&& triangles);
    /// An empty mesh of type support with the entries as part number; with
    /// no entries nothing is added and the result is true.
    bool AddSupportObject(const std::string& name, const PartNumberEntries& entries);
    bool AddComponentsObject(const std::string& name, const PartNumberEntries& entries);
    /// False without touching the sticky error when either object is
    /// missing or the parent is not a components object.
    bool AddComponent(const std::string& parentName, const std::string& childName,
                      const ThreemfTransform& transform);
    /// False without touching the sticky error when the object is missing.
    bool AddBuildItem(const std::string& objectName, const ThreemfTransform& transform);
    /// Writes the package to the path (UTF-8) as it stands; refuses with the
    /// sticky error set. progress gets 0 to 100; false aborts. A file that
    /// could not be written whole is removed.
    bool WriteFile(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// Writes the package to an open, seekable device. False when the
    /// sticky error is set, progress aborted or the device failed; why (when
    /// given) then holds the device's reason, empty for the others.
    bool WriteTo(QIODevice& device, const ThreemfProgress& progress, QString* why = nullptr);

    static QString MakePartNumber(const PartNumberEntries& entries);

    int GetError() const { return error_; }
    /// The tables the package is written from.
    const std::vector<ThreemfWriterObject>& Objects() const { return objects_; }
    const std::vector<ThreemfWriterComponent>& Items() const { return items_; }

  private:
    bool AddMesh(const std::string& name, int type, std::vector<float> vertices,
                 std::vector<std::uint32_t> triangles);
    /// The index of the first object added under exactly this name, or -1.
    long FindObjectByName(const std::string& name) const;
    /// Adds an object and keeps the first index of its name.
    void KeepObject(ThreemfWriterObject object);
    bool Fail(int code);

    int error_ = 0;
    std::vector<ThreemfWriterObject> objects_;
    std::vector<ThreemfWriterComponent> items_;
    std::unordered_map<std::string, std::size_t> objectsByName_;
};

}  // namespace JovCore
