// The reduction's parallel loops against the forms they replaced: the
// pairwise ring test, the breadth-first walk with one visited flag per facet
// and the vertex quadrics summed over each incidence list. Exact agreement,
// with 1 and 8 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "MeshTestSupport.h"
#include "ParallelLoops.h"
#include "QuadricError.h"
#include "ReductionLoops.h"
#include "ThreadTeam.h"

namespace jovmesh {
namespace {

using jov::testing::Soup;

// Tests each unordered pair once, as f stays below e. Sets of zero or one normal have no pair and
// give false. The comparison is strict, so a dot product equal to the limit does not count, and
// neither does NaN, which compares false.
bool ReferencePairBelow(const std::vector<Vec3d>& normals, double limit) {
    for (std::size_t e = 1; e < normals.size(); ++e)
        for (std::size_t f = 0; f < e; ++f)
            if (Dot(normals[e], normals[f]) < limit) return true;
    return false;
}

std::vector<bool> ReferenceFeatureFreeze(const MeshModel& mesh,
                                         const std::vector<Vec3d>& vertexNormals,
                                         std::vector<bool> frozen) {
    // Flags are set in this loop but never cleared, so the returned copy keeps whatever the caller
    // had already frozen.
    for (std::size_t d = 0; d < mesh.facets.size(); ++d) {
        if (frozen[d]) continue;
        const std::vector<std::int32_t> ring =
            facetVertexNeighbourhood(mesh, static_cast<std::int32_t>(d));
        std::vector<Vec3d> normals;
        for (std::int32_t v : ring) normals.push_back(vertexNormals[v]);
        // 0.6f widened to double is slightly more than 0.6, so writing 0.6 here would move the
        // limit for pairs between the two values.
        if (ReferencePairBelow(normals, double(0.6f))) frozen[d] = true;
    }
    return frozen;
}

// Walks outwards from each facet p and freezes it when a facet met early has a normal turned more
// than about 60 degrees from that of p. The neighbours of facet f sit at 3f to 3f + 2 and serve as
// indices unchecked, so they must be valid facet numbers.
std::vector<bool> ReferenceBentNeighbourhood(const std::vector<Vec3d>& normals,
                                             const std::vector<std::int64_t>& neighbours) {
    const std::size_t count = normals.size();
    std::vector<bool> frozen(count, false);
    std::vector<char> visited(count, 0);
    std::vector<std::int64_t> marked;
    std::deque<std::int64_t> queue;
    for (std::size_t p = 0; p < count; ++p) {
        queue.assign(1, std::int64_t(p));
        visited[p] = 1;
        marked.assign(1, std::int64_t(p));
        int counter = 0;
        std::size_t listed = 0;
        // This limit counts facets taken from the queue. Ten of them can test up to 30 neighbours,
        // of which only the first 15 can freeze p.
        while (!queue.empty() && listed < 10) {
            const std::int64_t f = queue.front();
            queue.pop_front();
            ++listed;
            for (int e = 0; e < 3; ++e) {
                const std::int64_t q = neighbours[3 * f + e];
                if (visited[q]) continue;
                visited[q] = 1;
                marked.push_back(q);
                ++counter;
                // Narrowing before the comparison decides values close to the limit: 0.5 - 1e-11
                // rounds to 0.5f and so counts as not below.
                const float dot = float(Dot(normals[p], normals[q]));
                if (dot < 0.5f && counter <= 15) frozen[p] = true;
                if (dot >= 0.5f) queue.push_back(q);
            }
        }
        // Undoing just the marks of this walk avoids clearing the whole array for every facet.
        for (std::int64_t m : marked) visited[m] = 0;
    }
    return frozen;
}

std::vector<bool> Bits(const FacetBits& bits, std::size_t count) {
    std::vector<bool> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = bits.Test(i);
    return out;
}

/// A sphere with fans of 400 facets at its poles, a noisy torus, a box
/// with sharp edges and a flat grid with a border.
std::vector<Soup> Meshes() {
    Soup noisy = jov::testing::Torus(20, 6, 80, 40);
    // The factors run from 1 to just under 1.04: i = 1 gives 761 and so 1.03044.
    for (std::size_t i = 0; i < noisy.corners.size(); ++i)
        noisy.corners[i] *= 1.0f + float((i * 2654435761u) % 1000) * 4e-5f;
    Soup grid;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const float a[3] = {float(i), float(j), 0}, b[3] = {float(i + 1), float(j), 0};
            const float c[3] = {float(i + 1), float(j + 1), 0}, d[3] = {float(i), float(j + 1), 0};
            grid.AddTriangle(a, b, c);
            grid.AddTriangle(a, c, d);
        }
    return {jov::testing::Sphere(10, 400, 101), noisy, jov::testing::SubdividedBox(10, 20, 5, 12),
            grid};
}

class ReductionLoopsSameness : public jovmesh::test::TeamSizeTest {};

TEST_P(ReductionLoopsSameness, FreezesTheFacetsOfTheReferenceLoops) {
    for (const Soup& soup : Meshes()) {
        const MeshModel mesh = test::Build(soup);
        const std::size_t count = mesh.facets.size();
        std::vector<Vec3d> normals, vertexNormals;
        std::vector<std::int64_t> neighbours;
        FacetNormalLoop(mesh, normals);
        FacetAdjacencyLoop(mesh, neighbours);
        VertexNormalLoop(mesh, normals, vertexNormals);
        FacetBits frozen(count);
        BentNeighbourhoodLoop(normals, neighbours, frozen);
        const std::vector<bool> bent = ReferenceBentNeighbourhood(normals, neighbours);
        // The second loop adds to the bits the first one left, and its reference starts from bent.
        // A difference here would make the later comparison meaningless, hence ASSERT.
        ASSERT_EQ(Bits(frozen, count), bent);
        FeatureFreezeLoop(mesh, vertexNormals, frozen);
        EXPECT_EQ(Bits(frozen, count), ReferenceFeatureFreeze(mesh, vertexNormals, bent));
    }
}

TEST(ReductionLoopsSameness, PairBoundAgreesWithEveryPair) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double limit = double(0.6f);
    std::vector<std::vector<Vec3d>> sets = {
        {},
        {{0, 0, 1}},
        {{0, 0, 1}, {0, 0, 1}},
        {{0, 0, 1}, {0, 0, 0}},
        {{0, 0, 1}, {nan, 0, 1}},
        {{1, 0, 0}, {limit, 0.8, 0}},  // exactly at the limit: not below
        {{1, 0, 0}, {std::nextafter(limit, 0.0), 0.8, 0}},
    };
    // Cones of every width around random axes, some just either side of the limit.
    std::uint64_t state = 7;
    // The state wraps modulo 2^64, and its top 53 bits fit a double exactly, giving values from 0
    // up to but not including 1. The fixed seed repeats the same sets in every run.
    const auto uniform = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    for (int s = 0; s < 3000; ++s) {
        const double spread = uniform() * 1.2;
        const Vec3d axis{uniform() - 0.5, uniform() - 0.5, uniform() - 0.5};
        std::vector<Vec3d> set;
        const int n = 2 + int(uniform() * 40);
        for (int i = 0; i < n; ++i)
            set.push_back(
                normalize({axis.x + spread * (uniform() - 0.5), axis.y + spread * (uniform() - 0.5),
                           axis.z + spread * (uniform() - 0.5)}));
        sets.push_back(set);
    }
    // Counts the sets with a pair below the limit. Of the 3007 sets, between 101 and 2906 must
    // have one, so a function that gives the same answer for nearly everything cannot pass.
    int below = 0;
    for (const std::vector<Vec3d>& set : sets) {
        const bool expected = ReferencePairBelow(set, limit);
        below += expected;
        ASSERT_EQ(hasPairBelow(set, limit), expected);
    }
    EXPECT_GT(below, 100);
    EXPECT_LT(below, int(sets.size()) - 100);
}

TEST_P(ReductionLoopsSameness, VertexQuadricsAreTheSumsOverEachIncidenceList) {
    for (const Soup& soup : Meshes()) {
        MeshModel mesh;
        std::vector<float> colours(soup.corners.size());
        for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = float(i % 97) / 96.0f;
        mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), colours.data(), nullptr,
                           nullptr);
        for (std::size_t f = 0; f < mesh.facets.size(); f += 11) mesh.facets[f].deleted = 1;
        for (const bool disturbed : {false, true}) {
            // Lists out of facet order take the per-vertex form.
            if (disturbed) {
                // The reversal stays in the mesh, so the undisturbed pass has to come first.
                auto& list = mesh.vertices[mesh.vertices.size() / 2].incidence;
                std::reverse(list.begin(), list.end());
            }
            std::vector<Quadric> quadrics;
            VertexQuadricLoop(mesh, quadrics);
            ASSERT_EQ(quadrics.size(), mesh.vertices.size());
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
                const Quadric expected = buildVertexQuadric(mesh, std::int32_t(v));
                // Comparing bytes also tells 0.0 from -0.0. Floating-point sums depend on the
                // order of the additions, so the loop has to add in the order of the incidence
                // list. Any padding in Quadric would be compared too.
                ASSERT_EQ(std::memcmp(&quadrics[v], &expected, sizeof(Quadric)), 0) << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ReductionLoopsSameness, ::testing::Values(1, 8));

}  // namespace
}  // namespace jovmesh
