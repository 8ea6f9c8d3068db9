#pragma once
// The program's own read of a project package: its one model part streamed
// through the strict XML scanner into plain tables, with no per-object
// search, so that a project of many thousand supports reads in linear time.
// Only the layout the project writer produces is taken, its elements in the
// core namespace under whatever prefix the root declares, and only in XML
// that lib3mf reads to the same scene: any element, attribute or reference
// outside it (another namespace, another model part, properties, references
// into other parts, malformed tags or numbers, references lib3mf does not
// decode, a repeated attribute or UUID, object ids other than 1, 2, 3... in
// file order as lib3mf numbers them, indices out of range, a reference to
// an object not yet defined) makes the scan give up, and the package is
// then read by lib3mf as before, which also gives its verdict on a damaged
// file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "JovFile/ThreemfTypes.h"

struct ThreemfScannedObject {
    int type = THREEMF_MODEL;
    bool isComponents = false;
    /// The decoded part number text.
    std::string partNumber;
    /// Three floats a vertex; three vertex indices a triangle.
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    ThreemfItemEntries components;
};

struct ThreemfScannedModel {
    /// By the object's id in the file.
    std::unordered_map<int, ThreemfScannedObject> objects;
    ThreemfItemEntries build;
};

class ThreemfProjectScan {
  public:
    enum class Result {
        kRead,
        /// Not in the writer's layout, or not readable by the scan: lib3mf's turn.
        kNotProjectLayout,
        kCancelled,
    };
    /// progress gets 0 to 100 as the part is read; false cancels.
    static Result Read(const std::string& pathUtf8, ThreemfScannedModel& model,
                       const std::function<bool(int)>& progress);
    /// The same over the model part's text, fed in any split (for tests).
    static Result ReadModelText(const std::vector<std::string_view>& pieces,
                                ThreemfScannedModel& model);
};
