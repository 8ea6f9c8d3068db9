#pragma once
// One lib3mf model that the project writer fills and writes: mesh objects,
// support objects, components objects, components and build items, all
// found again by their UTF-8 names. Every lib3mf result is ORed into a
// sticky error; once it is set, every operation returns false and
// WriteFile writes nothing. Construction and destruction print
// "[MEMORY] - " lines to standard output.
//
// lib3mf's own file writer ends the process when a write fails (its package
// writer throws from a destructor), so the package always goes through a
// write callback of ours, which keeps the first failure and tells lib3mf
// nothing of it: a full disk is a false result, never an abort.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "JovFile/ThreemfProgressSlot.h"
#include "JovFile/ThreemfTypes.h"

class QIODevice;

namespace JovCore {

class ThreemfWriter {
  public:
    ThreemfWriter();
    ~ThreemfWriter();
    ThreemfWriter(const ThreemfWriter&) = delete;
    ThreemfWriter& operator=(const ThreemfWriter&) = delete;

    /// vertices: three floats a vertex; triangles: three indices each.
    /// The object keeps lib3mf's default type, model.
    bool AddModelMeshObject(const std::string& name, const std::vector<float>& vertices,
                            const std::vector<std::uint32_t>& triangles);
    /// As AddModelMeshObject with type other (floor meshes).
    bool AddMeshObject(const std::string& name, const std::vector<float>& vertices,
                       const std::vector<std::uint32_t>& triangles);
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
    /// sticky error set. progress goes through the writing slot; false aborts.
    /// A file that could not be written whole is removed.
    bool WriteFile(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// Writes the package to an open, seekable device. False when lib3mf
    /// refused, progress aborted or the device failed; why (when given) then
    /// holds the device's reason, empty for the others.
    bool WriteTo(QIODevice& device, const ThreemfProgress& progress, QString* why = nullptr);

    static QString MakePartNumber(const PartNumberEntries& entries);

    int GetError() const { return error_; }

  private:
    bool AddMesh(const std::string& name, int type, const std::vector<float>& vertices,
                 const std::vector<std::uint32_t>& triangles);
    /// The first object added under exactly this name, or null; borrowed.
    void** FindObjectByName(const std::string& name) const;
    /// Keeps the handle of a named object for the look-ups by name, so that
    /// a project of thousands of supports is not walked once per component.
    void KeepObject(const std::string& name, void** object);
    bool Check(int result);

    std::string format_ = "3mf";
    void** model_ = nullptr;  // lib3mf handle
    int error_ = 0;
    bool ownsModel_ = false;
    std::unordered_map<std::string, void**> objectsByName_;
};

}  // namespace JovCore
