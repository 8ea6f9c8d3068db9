#pragma once
// The random reduction of a plain float soup straight to positions, without
// the indexed mesh and its incidence lists.
#include <cstddef>
#include <functional>
#include <memory>

namespace jovmesh {

/// What buildFromSoup (no colours, texture or materials), Reduce(ratio) and
/// ExportPositions hand out: the same triangles in the same order with the
/// same floats, and the same lines printed. built runs once the soup is
/// welded. out gets 9 floats per triangle (new[]); returns the triangle count.
std::size_t reduceSoupPositions(std::size_t n, const float* coords, double ratio,
                                std::unique_ptr<float[]>& out, const std::function<void()>& built);

}  // namespace jovmesh
