/*
 * Checks the meshes that GenMarkMesh builds for hand-made marks, by triangle counts and by how
 * many triangles share an edge. Mark fills a SupportData, GenMarkMesh writes mesh, matrix and box
 * back into it, and EdgeUse then counts edges by vertex index, so the checks rely on neighbouring
 * triangles sharing welded vertices.
 */
#include "mesh/MarkMeshing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace JovSupport {
namespace {

SupportData Mark(int type, double length, double top, double bottom) {
    SupportData r;
    r.type = type;
    r.position = {1, 2, 3};
    r.values[1] = length;
    r.values[2] = top;
    r.values[3] = bottom;
    return r;
}

// Number of triangles per undirected edge.
std::map<std::pair<int, int>, int> EdgeUse(const TopoModel& m) {
    std::map<std::pair<int, int>, int> edges;
    for (const TopoTriangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.corners[k].index, b = t.corners[(k + 1) % 3].index;
            // The smaller index goes first, so 3-7 and 7-3 count as one edge; a closed surface
            // gives 2 for it.
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    return edges;
}

TEST(MarkMeshing, TreeMarksAndSpheres) {
    SupportData eleven = Mark(11, 4, 0.5, 0.5);
    GenMarkMesh(eleven);
    // With twelve segments this is 132 for a half-sphere, 24 for the side and 12 for the end disc.
    EXPECT_EQ(eleven.mesh.triangles.size(), 168u);
    for (const auto& [edge, uses] : EdgeUse(eleven.mesh)) EXPECT_EQ(uses, 2);
    EXPECT_EQ(eleven.transMatrix.m[3], 1.0f);
    EXPECT_TRUE(eleven.boundingBox.IsSet());

    SupportData thirteen = Mark(13, 4, 0.2, 0.3);
    GenMarkMesh(thirteen);
    // The disc at z = 0 lies inside the lower half-sphere: the ring edges
    // there belong to three triangles.
    int ringEdges = 0;
    for (const auto& [edge, uses] : EdgeUse(thirteen.mesh)) {
        const RHVector3& a = thirteen.mesh.vertices[static_cast<std::size_t>(edge.first)].position;
        const RHVector3& b = thirteen.mesh.vertices[static_cast<std::size_t>(edge.second)].position;
        // Both ends must lie near the bottom radius of 0.3, which leaves out the disc's spokes,
        // since they run to its centre.
        const bool onRing = std::abs(a.z) < 1e-9 && std::abs(b.z) < 1e-9 &&
                            std::hypot(a.x, a.y) > 0.29 && std::hypot(b.x, b.y) > 0.29;
        if (!onRing) continue;
        ++ringEdges;
        EXPECT_EQ(uses, 3);
    }
    EXPECT_EQ(ringEdges, 12);

    for (int type : {2, 8, 10}) {
        SupportData sphere = Mark(type, 0, 0.5, 0);
        GenMarkMesh(sphere);
        // Two half-spheres of 132 triangles that share the equator.
        EXPECT_EQ(sphere.mesh.triangles.size(), 264u) << type;
        for (const auto& [edge, uses] : EdgeUse(sphere.mesh)) EXPECT_EQ(uses, 2) << type;
    }
}

TEST(MarkMeshing, OtherKindsGetNothing) {
    for (int type : {3, 4, 6, 19}) {
        SupportData r = Mark(type, 4, 0.5, 0.5);
        GenMarkMesh(r);
        EXPECT_TRUE(r.mesh.triangles.empty()) << type;
        EXPECT_EQ(r.transMatrix, Matrix4()) << type;
        EXPECT_FALSE(r.boundingBox.IsSet()) << type;
    }
}

}  // namespace
}  // namespace JovSupport
