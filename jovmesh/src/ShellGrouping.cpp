/*
 * Breaks a mesh into separate parts and measures volume. SeparateParts splits the mesh into
 * shells, joins shells whose surfaces meet into groups, copies each group into a flat soup that is
 * rebuilt as a part, and drops parts of little volume. Grouping goes from cheap tests to costly
 * ones: shell boxes, then facet boxes through a tree, then the triangle test. Linked shells are
 * finally gathered by a graph walk.
 */
#include "ShellGrouping.h"

#include <algorithm>
#include <set>

#include "MeshGeometry.h"
#include "TriTriIntersect.h"

namespace jovmesh {

namespace {

Vec3d Corner(const MeshModel& mesh, int facet, int k) {
    const MeshVertex& v = mesh.vertices[mesh.facets[facet].v[k]];
    return {v.x, v.y, v.z};
}

// A box holds its three minima, then its three maxima. Touching does not count: ranges 0..1 and
// 1..2 fail because 1 > 1 is false.
bool StrictlyOverlap(const Box3& a, const Box3& b) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(b[axis + 3] > a[axis] && a[axis + 3] > b[axis])) return false;
    return true;
}

}  // namespace

ShellSample sampleShell(const MeshModel& mesh, const Shell& shell) {
    ShellSample sample;
    // Starts inside out so that the first sampled facet replaces every bound, given coordinates
    // within a million of the origin. The finished box spans the sampled facets only.
    sample.shellBox = {1000000, 1000000, 1000000, -1000000, -1000000, -1000000};
    const std::size_t n = shell.size();
    // Small shells are taken whole, larger ones at an even stride. For n = 26000 the step is 2.6 +
    // 0.5 cut to 3, giving 8666 samples; the last index, 8665 * 3 = 25995, stays below n.
    const std::size_t step = n >= 10000 ? std::size_t(double(n) * 0.0001 + 0.5) : 1;
    const std::size_t count = n / step;
    for (std::size_t i = 0; i < count; ++i) {
        const int facet = shell[i * step];
        std::vector<VertexPosition> corners;
        for (int k = 0; k < 3; ++k)
            corners.push_back(PositionOf(mesh.vertices[mesh.facets[facet].v[k]]));
        const VertexBox vb = boundingBox(corners);
        const Box3 box = {vb.min.x, vb.min.y, vb.min.z, vb.max.x, vb.max.y, vb.max.z};
        sample.boxes.push_back(box);
        sample.facets.push_back(facet);
        for (int a = 0; a < 3; ++a) {
            sample.shellBox[a] = std::min(sample.shellBox[a], box[a]);
            sample.shellBox[a + 3] = std::max(sample.shellBox[a + 3], box[a + 3]);
        }
    }
    return sample;
}

// Both numbers in the result are positions within the samples, not facet indices, so callers must
// go through ShellSample::facets. Boxes of b without a hit are left out.
std::vector<std::pair<int, std::vector<int>>> boxOverlapPairs(const ShellSample& a,
                                                              const ShellSample& b) {
    RTree tree;
    for (std::size_t i = 0; i < a.boxes.size(); ++i) tree.Insert(a.boxes[i], int(i));
    std::vector<std::pair<int, std::vector<int>>> result;
    for (std::size_t j = 0; j < b.boxes.size(); ++j) {
        std::vector<int> hits;
        tree.Search(b.boxes[j], [&](int datum) {
            hits.push_back(datum);
            return true;
        });
        if (!hits.empty()) result.emplace_back(int(j), std::move(hits));
    }
    return result;
}

// Grouping is transitive: if shell 0 meets 2 and 2 meets 5, all three form one group even when 0
// and 5 never touch. A shell enclosed by another without meeting its surface stays apart.
std::vector<ShellGroup> groupOverlappingShells(const MeshModel& mesh) {
    const std::size_t shellCount = mesh.shells.size();
    std::vector<ShellSample> samples;
    samples.reserve(shellCount);
    for (const Shell& shell : mesh.shells) samples.push_back(sampleShell(mesh, shell));

    std::vector<std::set<int>> adjacency(shellCount);
    for (std::size_t i = 0; i < shellCount; ++i) {
        for (std::size_t a = i + 1; a < shellCount; ++a) {
            if (!StrictlyOverlap(samples[i].shellBox, samples[a].shellBox)) continue;
            for (const auto& [position, hits] : boxOverlapPairs(samples[i], samples[a])) {
                const int f = samples[a].facets[position];
                const Vec3d p1 = Corner(mesh, f, 0), q1 = Corner(mesh, f, 1),
                            r1 = Corner(mesh, f, 2);
                for (int h : hits) {
                    const int g = samples[i].facets[h];
                    int coplanar = 0;
                    Vec3d source, target;
                    if (triTriIntersect(p1, q1, r1, Corner(mesh, g, 0), Corner(mesh, g, 1),
                                        Corner(mesh, g, 2), &coplanar, &source, &target) == 1) {
                        // Links go both ways because each pair is tested once, with i < a, while
                        // the walk below may reach it from either end. The sets absorb repeated
                        // hits.
                        adjacency[i].insert(int(a));
                        adjacency[a].insert(int(i));
                    }
                }
            }
        }
    }

    std::vector<ShellGroup> groups;
    std::vector<char> visited(shellCount, 0);
    std::vector<int> stack;
    for (std::size_t start = 0; start < shellCount; ++start) {
        if (visited[start]) continue;
        // Marked when pushed, not when popped, so a shell with several neighbours enters the stack
        // once.
        visited[start] = 1;
        stack.push_back(int(start));
        ShellGroup group;
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            group.push_back(s);
            for (int other : adjacency[s])
                if (!visited[other]) {
                    visited[other] = 1;
                    stack.push_back(other);
                }
        }
        // The walk visits shells in stack order; sorting restores the ascending order that
        // ShellGroup promises.
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

// Sums a . (b x c), six times the signed volume of the tetrahedron from each facet to the origin.
// Heights count from the lowest vertex, so facets lying in that plane add nothing. Inward-facing
// meshes sum below zero and give 0, as does a mesh without facets.
double MeshModel::volume() const {
    double z0 = 1000000000.0;
    for (const MeshVertex& v : vertices) z0 = std::min(z0, double(v.z));
    double sum = 0;
    for (const MeshFacet& f : facets) {
        if (f.deleted) continue;
        const MeshVertex& a = vertices[f.v[0]];
        const MeshVertex& b = vertices[f.v[1]];
        const MeshVertex& c = vertices[f.v[2]];
        const double ax = a.x, ay = a.y, az = a.z - z0;
        const double bx = b.x, by = b.y, bz = b.z - z0;
        const double cx = c.x, cy = c.y, cz = c.z - z0;
        sum += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
    }
    return sum > 0 ? sum / 6 : 0.0;
}

void MeshModel::SeparateParts() {
    // Has to run first: the grouping and the copy loops below read the shells.
    splitShells();
    const std::vector<ShellGroup> groups = groupOverlappingShells(*this);
    parts.assign(groups.size(), MeshModel());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::size_t total = 0;
        for (int s : groups[g]) total += shells[s].size();
        std::vector<float> coords(9 * total);
        std::vector<std::uint8_t> colours(9 * total);
        // Zero-filled because corners that fail the index check below are never written.
        std::vector<float> uv(6 * total, 0.0f);
        std::vector<int> materials(total);
        std::size_t t = 0;
        for (int s : groups[g]) {
            for (std::int32_t fi : shells[s]) {
                const MeshFacet& f = facets[fi];
                materials[t] = f.material;
                for (int k = 0; k < 3; ++k) {
                    const MeshVertex& v = vertices[f.v[k]];
                    coords[9 * t + 3 * k] = v.x;
                    coords[9 * t + 3 * k + 1] = v.y;
                    coords[9 * t + 3 * k + 2] = v.z;
                    if (f.material >= 0 && f.uv[k] >= 0 && std::size_t(f.uv[k]) < uvs.size()) {
                        uv[6 * t + 2 * k] = float(uvs[f.uv[k]].u);
                        uv[6 * t + 2 * k + 1] = float(uvs[f.uv[k]].v);
                    }
                }
                std::copy(f.rgb, f.rgb + 9, colours.begin() + 9 * t);
                ++t;
            }
        }
        // A group without facets leaves its part default-built; its volume is 0, so the filter
        // below removes it.
        if (total > 0)
            parts[g].buildFromByteSoup(total, coords.data(), colours.data(), uv.data(),
                                       materials.data());
    }
    // Runs after the rebuild because it measures the finished parts. A 1 x 1 x 0.5 box has volume
    // 0.5 and goes, as does any part facing inward, whose volume counts as 0. The remaining parts
    // keep their order.
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const MeshModel& part) { return part.volume() < 1.0; }),
                parts.end());
}

}  // namespace jovmesh
