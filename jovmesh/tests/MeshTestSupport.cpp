/*
 * Builds meshes from soups, turns live facets back into a soup, and damages soups by triangle
 * number. Triangle t owns the nine floats from 9 * t, three per corner.
 */
#include "MeshTestSupport.h"

#include <algorithm>

namespace jovmesh::test {

MeshModel Build(const jov::testing::Soup& soup) {
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    return mesh;
}

void FlipTriangle(jov::testing::Soup& soup, std::size_t t) {
    // Exchanging two corners reverses the facing; a second call restores the soup.
    for (int a = 0; a < 3; ++a) std::swap(soup.corners[9 * t + a], soup.corners[9 * t + 3 + a]);
}

void RemoveTriangle(jov::testing::Soup& soup, std::size_t t) {
    // Later triangles move down by one number.
    soup.corners.erase(soup.corners.begin() + 9 * t, soup.corners.begin() + 9 * t + 9);
}

jov::testing::Soup LiveSoup(const MeshModel& mesh) {
    jov::testing::Soup soup;
    for (const MeshFacet& f : mesh.facets) {
        if (f.deleted) continue;
        float c[3][3];
        for (int k = 0; k < 3; ++k) {
            c[k][0] = mesh.vertices[f.v[k]].x;
            c[k][1] = mesh.vertices[f.v[k]].y;
            c[k][2] = mesh.vertices[f.v[k]].z;
        }
        soup.AddTriangle(c[0], c[1], c[2]);
    }
    return soup;
}

}  // namespace jovmesh::test
