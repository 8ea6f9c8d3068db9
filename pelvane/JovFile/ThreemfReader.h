#pragma once
// One 3MF package read into an in-memory model, through lib3mf's version 1
// C interface or, for a project package, the project scan; and the queries
// the parsers make of it. Every lib3mf result is ORed into a sticky error;
// once it is set, every query returns false or an empty result. Construction and destruction print
// "[MEMORY] - " lines to standard output.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "JovFile/ThreemfPackageCheck.h"
#include "JovFile/ThreemfProgressSlot.h"
#include "JovFile/ThreemfProjectScan.h"
#include "JovFile/ThreemfTypes.h"

namespace JovCore {

class ThreemfReader {
  public:
    ThreemfReader();
    ~ThreemfReader();
    ThreemfReader(const ThreemfReader&) = delete;
    ThreemfReader& operator=(const ThreemfReader&) = delete;

    /// Parses the whole file (path in UTF-8); call once. progress receives
    /// lib3mf's percentages through the reading slot; false aborts the read.
    /// True when no lib3mf call failed. Before lib3mf sees the file, the
    /// package check weighs it against the limits; a package it refuses is
    /// not read (GetPackageCheck says why), and progress is asked with -1
    /// meanwhile.
    bool ReadFile(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// ReadFile for a project package (the program's own layout): after
    /// the package check, the model part is read by the project scan, which
    /// finds each object by its id at once; a package outside the writer's
    /// layout is read by lib3mf as ReadFile reads it. The questions below
    /// answer the same either way.
    bool ReadProjectFile(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// Whether the last read went through the project scan.
    bool ReadByProjectScan() const { return scanned_ != nullptr; }
    /// Limits for the next ReadFile; ThreemfPackageCheck::DefaultLimits
    /// until set.
    void SetPackageLimits(ThreemfPackageCheck::Limits limits) { limits_ = std::move(limits); }
    /// What the package check of the last ReadFile found.
    ThreemfPackageCheck::Result GetPackageCheck() const { return packageCheck_; }

    /// Build items in file order; false when an item cannot be read (the
    /// items before it stay in items).
    bool GetBuildObjects(ThreemfItemEntries& items);
    /// Components of a components object, in order; false for a mesh object.
    bool GetComponentItems(int objectId, ThreemfItemEntries& items);
    /// type is left as given when lib3mf reports a value outside 0 to 3.
    bool GetObjectType(int objectId, int& type, bool& isComponents);
    /// vertices: three floats a vertex; triangles: three vertex indices each.
    /// False for an object that is not a mesh object.
    bool GetModelObject(int objectId, std::vector<float>& vertices,
                        std::vector<std::uint32_t>& triangles);
    bool GetPartNumber(int objectId, PartNumberEntries& entries);
    /// False for an object that is not a mesh object.
    bool GetTriangleCount(int objectId, int& count);

    int GetError() const { return error_; }
    bool HasModel() const { return model_ != nullptr || scanned_ != nullptr; }

  private:
    /// Releases the model and its objects and clears the error.
    void Reset();
    /// The package check of a read; false (with the error set) when it refuses.
    bool CheckPackage(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// The read itself, through lib3mf.
    bool ReadWithLib3mf(const std::string& pathUtf8, const ThreemfProgress& progress);
    /// The scanned object with the resource id, or null.
    const ThreemfScannedObject* FindScanned(int objectId) const;
    /// The object with the resource id, or null; borrowed.
    void** FindObjectById(int objectId);
    void ReleaseObjects();
    /// Whether object is a mesh object (mesh) or a components object; a
    /// wrong kind sets no error, a failing question does.
    bool IsKind(void** object, bool mesh);
    /// ORs result into the sticky error; true when result is success.
    bool Check(int result);

    std::string format_ = "3mf";
    void** model_ = nullptr;  // lib3mf handle
    int error_ = 0;
    bool objectsListed_ = false;
    ThreemfPackageCheck::Limits limits_ = ThreemfPackageCheck::DefaultLimits();
    ThreemfPackageCheck::Result packageCheck_ = ThreemfPackageCheck::Result::kFits;
    std::unordered_map<int, void**> objectsById_;
    /// The model as the project scan read it; null after a lib3mf read.
    std::unique_ptr<ThreemfScannedModel> scanned_;
};

}  // namespace JovCore
