#pragma once
// Groups of shells that overlap in space, decided by the exact
// triangle-triangle test on sampled facets behind box filters.
#include <utility>
#include <vector>

#include "MeshModel.h"
#include "RTree.h"

namespace jovmesh {

/// Sampled facets of one shell (about 10,000 at most) with their boxes.
struct ShellSample {
    std::vector<Box3> boxes;
    Box3 shellBox;
    std::vector<int> facets;
};

using ShellGroup = std::vector<int>;  ///< ascending shell indices

ShellSample sampleShell(const MeshModel& mesh, const Shell& shell);
/// For each box of b (in order) that intersects boxes of a: (its position,
/// the positions in a of those boxes).
std::vector<std::pair<int, std::vector<int>>> boxOverlapPairs(const ShellSample& a,
                                                              const ShellSample& b);
/// Needs mesh.shells; groups in the order of their lowest shell index.
std::vector<ShellGroup> groupOverlappingShells(const MeshModel& mesh);

}  // namespace jovmesh
