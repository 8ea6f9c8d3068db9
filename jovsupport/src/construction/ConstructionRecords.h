#pragma once
// Value records that the cylinder construction passes between its stages.
#include <cstdint>
#include <vector>

#include "core/RHVector3.h"
#include "core/SupportData.h"

namespace JovSupport {

/// One decision of the path search: a merge into a neighbouring column
/// (upper (0, 0, 0), lower the target's centre, done false), a side step
/// (upper the landing cube's centre, lower its plate cube's centre, done true)
/// or a plain column (all zero, done true). Also a cross-branch record.
struct PathNode {
    RHVector3 upper;
    RHVector3 lower;
    std::int32_t x = 0, y = 0, z = 0;
    bool done = false;
};

/// A path node prefixed by the support point it belongs to.
struct SubBodyStartEnd {
    RHVector3 point;
    RHVector3 upper;
    RHVector3 lower;
    std::int32_t x = 0, y = 0, z = 0;
};

struct CellPos {
    RHVector3 center;
    std::int32_t x = 0, y = 0, z = 0;
};

/// A cube where a support must continue: a merge target or the cube above
/// the model where a support comes to stand.
struct SupportSeed {
    RHVector3 center;
    std::int32_t x = 0, y = 0, z = 0;
    bool longColumn = false;
    double radius = 0.0;
};

/// A foot on the plate; radius 0 means the tail builder's default.
struct TailEntry {
    RHVector3 point;
    double radius = 0.0;
};

/// The straight run of path cubes below a cube.
struct BodyRun {
    RHVector3 top;
    RHVector3 bottom;
    bool stopped = false;
};

struct RayHit {
    double distance = 0.0;  ///< along the unit direction
    RHVector3 normal;
};

/// Where a support's body begins below its head; all zero when no step exists.
struct BodyStart {
    RHVector3 contact;
    RHVector3 firstStep;
    std::int32_t cellX = 0, cellY = 0, cellZ = 0;
};

/// Top and bottom of a body that ends above the plate.
struct OverhangPair {
    Vector3f top;
    Vector3f bottom;
};

struct LandingPoint {
    RHVector3 point;
    RHVector3 normal;
};

/// A leg standing on the model, waiting to be appended.
struct SupTailStartEnd {
    RHVector3 start;
    RHVector3 end;
    SupportDataPtr record;
};

/// Three pieces of an inner-support body beside another support.
struct InnerSupBody {
    RHVector3 cellCentre;
    RHVector3 start;
    RHVector3 landing;
    std::int32_t x = 0, y = 0, z = 0;
};

/// A neighbour column reserved beside a support standing on the model.
struct NeighbourColumn {
    RHVector3 from;
    RHVector3 to;
    std::int32_t cellX = 0, cellY = 0;
    std::int32_t layer = 0;
    std::uint8_t used = 1;
    double radius = 0.0;
};

}  // namespace JovSupport
