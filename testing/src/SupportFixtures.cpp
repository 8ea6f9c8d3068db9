/*
 * Builds small test solids with overhangs, hanging pieces and floating pieces, all as triangles in
 * a Soup whose lowest point is at z = 0. Each builder appends boxes, upright or slanted cylinders,
 * a sphere or hand-wound faces, and SupportFixtureModels gathers the results under their names.
 * Appended bodies are not merged: they are placed to touch, and each keeps its own closed surface.
 * Every face has to be wound counter-clockwise as seen from outside, since the volume of a model
 * is judged by that sign.
 */
#include "testing/SupportFixtures.h"

#include <array>
#include <cmath>

namespace jov::testing {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Splits the quad along a-c. Corners given counter-clockwise as seen from outside give two
// triangles that both face outward, so the order of the arguments decides which way the face
// looks.
void Quad(Soup& s, const float a[3], const float b[3], const float c[3], const float d[3]) {
    s.AddTriangle(a, b, c);
    s.AddTriangle(a, c, d);
}

// Unit directions of a circle of n sides (n a multiple of 8), counter-
// clockwise from +x, built from one quadrant by symmetry so that opposite and
// mirrored directions are exact negatives of each other and the diagonals
// have equal components.
std::vector<std::array<float, 2>> CircleDirections(int n) {
    // With n = 16, q is 4 and the quadrant holds 0, 22.5, 45, 67.5 and 90 degrees, both ends
    // included.
    const int q = n / 4;
    std::vector<std::array<float, 2>> quarter(static_cast<std::size_t>(q) + 1);
    for (int k = 0; k <= q; ++k) {
        const float a = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(q);
        quarter[k] = {PortableCos(a), PortableSin(a)};
    }
    // kPi is rounded, so the cosine at a quarter turn would come out tiny instead of zero; the two
    // axis directions are set exactly.
    quarter[0] = {1.0f, 0.0f};
    quarter[q] = {0.0f, 1.0f};
    // The upper half of the quadrant is overwritten with the lower half, components swapped, so
    // that mirroring at the diagonal is exact and does not depend on rounding.
    for (int k = 0; k <= q / 2; ++k) quarter[q - k] = {quarter[k][1], quarter[k][0]};
    std::vector<std::array<float, 2>> out(static_cast<std::size_t>(n));
    // Each entry is turned by 0, 90, 180 and 270 degrees through swaps and signs alone. The loop
    // stops before q because that direction is already entry 0 turned by 90 degrees.
    for (int k = 0; k < q; ++k) {
        const float c = quarter[k][0], s = quarter[k][1];
        out[k] = {c, s};
        out[k + q] = {-s, c};
        out[k + 2 * q] = {-c, -s};
        out[k + 3 * q] = {s, -c};
    }
    return out;
}

// Emits a face only where a filled cell meets an empty one, so cells that share a side leave no
// wall inside the solid. The cells are indexed with x running fastest, then y, then z, and the
// caller must fill the vector in that order.
Soup Voxels(const std::vector<bool>& filled, int nx, int ny, int nz, float edge) {
    // Cells outside the grid count as empty, which closes the surface at the grid's border.
    const auto at = [&](int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return false;
        return static_cast<bool>(filled[(static_cast<std::size_t>(z) * ny + y) * nx + x]);
    };
    Soup s;
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                if (!at(x, y, z)) continue;
                // Both bounds are an integer times the edge, so neighbouring cells compute the
                // same floats for the corners they share.
                const float x0 = x * edge, x1 = (x + 1) * edge;
                const float y0 = y * edge, y1 = (y + 1) * edge;
                const float z0 = z * edge, z1 = (z + 1) * edge;
                const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                       {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
                // Corners 0 to 3 run counter-clockwise around the bottom as seen from above, and 4
                // to 7 lie over them. The bottom face therefore takes them backwards to look down.
                if (!at(x, y, z - 1)) Quad(s, p[0], p[3], p[2], p[1]);
                if (!at(x, y, z + 1)) Quad(s, p[4], p[5], p[6], p[7]);
                if (!at(x, y - 1, z)) Quad(s, p[0], p[1], p[5], p[4]);
                if (!at(x, y + 1, z)) Quad(s, p[2], p[3], p[7], p[6]);
                if (!at(x + 1, y, z)) Quad(s, p[1], p[2], p[6], p[5]);
                if (!at(x - 1, y, z)) Quad(s, p[3], p[0], p[4], p[7]);
            }
        }
    }
    return s;
}

// Puts a cube with its bottom centred on (cx, cy, z), then four slanted branches from its top,
// each ending at the bottom centre of a cube half as large. The recursion ends with the cubes of
// level 0, which carry no branches.
void CubeTreeLevel(Soup& s, float cx, float cy, float z, float size, int levels) {
    const float h = size * 0.5f;
    s.Append(Box(cx - h, cy - h, z, cx + h, cy + h, z + size));
    if (levels == 0) return;
    const float top = z + size;
    const float child = size * 0.5f;
    const float rise = size * 1.2f;
    const float reach = size * 1.0f;
    for (const auto& d : {std::array<float, 2>{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}) {
        // A branch starts a quarter of the size off the axis with a radius of 0.18 sizes, so it
        // covers 0.07 to 0.43 and stays within the cube's half width of 0.5. At its upper end the
        // child's half width is 0.25 sizes, which again holds the radius.
        const float bx = cx + d[0] * size * 0.25f, by = cy + d[1] * size * 0.25f;
        const float ex = cx + d[0] * reach, ey = cy + d[1] * reach;
        s.Append(ShearedCylinder(bx, by, top, ex, ey, top + rise, size * 0.18f, 16));
        CubeTreeLevel(s, ex, ey, top + rise, child, levels - 1);
    }
}

}  // namespace

// Joins two equal horizontal circles, so a slanted cylinder keeps its radius in every horizontal
// cut and both ends are flat in z. The faces look outward only if z1 is above z0.
Soup ShearedCylinder(float x0, float y0, float z0, float x1, float y1, float z1, float r,
                     int sides) {
    // CircleDirections needs a multiple of 8, so the count is rounded down, with 8 as the least:
    // 20 becomes 16 and 3 becomes 8.
    sides = sides < 8 ? 8 : sides / 8 * 8;
    const auto dirs = CircleDirections(sides);
    Soup s;
    const float cb[3] = {x0, y0, z0}, ct[3] = {x1, y1, z1};
    for (int k = 0; k < sides; ++k) {
        const auto& u = dirs[k];
        const auto& v = dirs[(k + 1) % sides];
        const float b0[3] = {x0 + r * u[0], y0 + r * u[1], z0};
        const float b1[3] = {x0 + r * v[0], y0 + r * v[1], z0};
        const float t0[3] = {x1 + r * u[0], y1 + r * u[1], z1};
        const float t1[3] = {x1 + r * v[0], y1 + r * v[1], z1};
        // The bottom cap runs against the circle's direction to face down, the top cap runs along
        // it to face up.
        s.AddTriangle(cb, b1, b0);
        s.AddTriangle(ct, t0, t1);
        Quad(s, b0, b1, t1, t0);
    }
    return s;
}

Soup Comb() {
    Soup s = Box(0, 0, 0, 1.5f, 2, 8);
    s.Append(Box(22.5f, 0, 0, 24, 2, 8));
    s.Append(Box(0, 0, 8, 24, 2, 10));
    for (int i = 0; i < 21; ++i) {
        // The teeth are 0.5 wide with gaps of 0.5 and hang from the bridge at z = 8 down to z = 3.
        // The last one spans 22 to 22.5 and so meets the right leg.
        const float x = 2.0f + static_cast<float>(i);
        s.Append(Box(x, 0.75f, 3, x + 0.5f, 1.25f, 8));
    }
    return s;
}

Soup SquarePins() {
    Soup s;
    const float widths[3] = {0.4f, 0.5f, 0.6f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Pins next to each other along x or y differ in width, because i + j changes by one
            // between them.
            const float w = widths[(i + j) % 3];
            const float x = 1.0f + 2.0f * static_cast<float>(i),
                        y = 1.0f + 2.0f * static_cast<float>(j);
            s.Append(Box(x - w / 2, y - w / 2, 0, x + w / 2, y + w / 2, 4));
        }
    }
    s.Append(Box(0, 0, 4, 8, 8, 5));
    return s;
}

Soup RoundPins() {
    Soup s;
    for (const auto& c : {std::array<float, 2>{0, 0}, {6, 0}, {6, 6}, {0, 6}})
        s.Append(Box(c[0], c[1], 0, c[0] + 1.5f, c[1] + 1.5f, 4));
    s.Append(Box(0, 0, 4, 7.5f, 7.5f, 5));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The pins hang from the plate and end at z = 2. Centres 0.9 apart with a radius of
            // 0.3 leave gaps of 0.3 between them.
            const float x = 2.4f + 0.9f * static_cast<float>(i);
            const float y = 2.4f + 0.9f * static_cast<float>(j);
            s.Append(ShearedCylinder(x, y, 2, x, y, 4, 0.3f, 16));
        }
    }
    return s;
}

Soup BallOverSlab() {
    Soup s = Box(0, 0, 0, 20, 20, 1);
    Soup ball = PortableSphereWithTriangles(5.0f, 4000);
    // With its centre at z = 8 and a radius of 5, the ball's lowest point is near z = 3, about 2
    // above the slab.
    ball.PortableTransform(0, 0, 0, 10, 10, 8);
    s.Append(ball);
    return s;
}

Soup LowIslands() {
    Soup s;
    for (const auto& c : {std::array<float, 2>{0, 0}, {38, 0}, {38, 28}, {0, 28}})
        s.Append(Box(c[0], c[1], 0, c[0] + 2, c[1] + 2, 9));
    s.Append(Box(0, 0, 9, 40, 30, 10));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            // The cubes start at x = 4, 15 and 26 and at y = 4 and 16, leaving gaps of 3 and 4.
            // They hang from the plate with their undersides at z = 1.
            const float x = 4.0f + 11.0f * static_cast<float>(i),
                        y = 4.0f + 12.0f * static_cast<float>(j);
            s.Append(Box(x, y, 1, x + 8, y + 8, 9));
        }
    }
    // A pad on a thin stem between the cubes.
    s.Append(Box(17, 13, 1, 23, 15, 1.5f));
    s.Append(Box(19.5f, 13.5f, 1.5f, 20.5f, 14.5f, 9));
    return s;
}

Soup IntersectedLetters() {
    // 5 x 5 cells of 3 mm; row 0 of a letter is its top (or, seen from
    // above, its far side). The intersection has a bar that floats 3 mm
    // over the rest.
    static const char* const kO[5] = {"#####", "#...#", "#...#", "#...#", "#####"};
    static const char* const kE[5] = {"#####", "#....", "####.", "#....", "#####"};
    static const char* const kP[5] = {"#####", "#...#", "#####", "#....", "#...."};
    constexpr int kCell = 3, kN = 5 * kCell;
    const auto on = [](const char* const* letter, int column, int row) {
        return letter[row / kCell][column / kCell] == '#';
    };
    std::vector<bool> filled(static_cast<std::size_t>(kN) * kN * kN);
    for (int z = 0; z < kN; ++z) {
        for (int y = 0; y < kN; ++y) {
            for (int x = 0; x < kN; ++x) {
                // Row 0 is a letter's top, so z counts down into rows: z = 14 falls in row 0 and z
                // = 0 in row 14, the last cell.
                const int row = kN - 1 - z;
                const bool front = on(kO, x, row);       // seen along y
                const bool side = on(kE, y, row);        // seen along x
                const bool top = on(kP, x, kN - 1 - y);  // seen along z
                // A voxel stays only if all three letters cover it. The floating bar comes out at
                // x 12 to 15, y 6 to 12, z 6 to 9: the right stroke of the O crosses the middle
                // bar of the E there, while the row below it is empty at that x.
                filled[(static_cast<std::size_t>(z) * kN + y) * kN + x] = front && side && top;
            }
        }
    }
    return Voxels(filled, kN, kN, kN, 1.0f);
}

Soup RoofOverSlab() {
    Soup s = Box(0, 0, 0, 34, 34, 1);
    for (const auto& c : {std::array<float, 2>{2, 2}, {30, 2}, {30, 30}, {2, 30}})
        s.Append(Box(c[0], c[1], 1, c[0] + 2, c[1] + 2, 3));
    // The roof's underside is 2 above the slab, and only the four corner posts join them.
    s.Append(Box(2, 2, 3, 32, 32, 4));
    return s;
}

Soup CubeTree() {
    Soup s = ShearedCylinder(0, 0, 0, 0, 0, 6, 1.2f, 24);
    // Three levels below the first give cubes of 5, 2.5, 1.25 and 0.625, in numbers 1, 4, 16 and
    // 64. The first one rests on the trunk's top at z = 6.
    CubeTreeLevel(s, 0, 0, 6, 5.0f, 3);
    return s;
}

// Nine tiles of 10 x 10, each with a round hole, form one plate from z = 3 to 5 that rests on a
// separate ring. The holes begin 2.5 from the plate's edge, so the ring, 2 wide, leaves them open.
Soup HolePlateOnRim() {
    constexpr int kSides = 32;
    constexpr float kHalf = 5.0f, kHole = 2.5f, kBottom = 3.0f, kTop = 5.0f;
    const auto dirs = CircleDirections(kSides);
    Soup s;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float cx = 5.0f + 10.0f * static_cast<float>(i);
            const float cy = 5.0f + 10.0f * static_cast<float>(j);
            // The tile's outline: each direction carried out to the square.
            std::vector<std::array<float, 2>> edge(kSides);
            for (int k = 0; k < kSides; ++k) {
                // Dividing by the larger component makes that one exactly 1 or -1, so the point
                // lands on exactly 5 or -5. The comparisons with kHalf below rely on this.
                const float m = std::max(std::fabs(dirs[k][0]), std::fabs(dirs[k][1]));
                edge[k] = {dirs[k][0] / m * kHalf, dirs[k][1] / m * kHalf};
            }
            for (int k = 0; k < kSides; ++k) {
                const int n = (k + 1) % kSides;
                float c0b[3] = {cx + kHole * dirs[k][0], cy + kHole * dirs[k][1], kBottom};
                float c1b[3] = {cx + kHole * dirs[n][0], cy + kHole * dirs[n][1], kBottom};
                float s0b[3] = {cx + edge[k][0], cy + edge[k][1], kBottom};
                float s1b[3] = {cx + edge[n][0], cy + edge[n][1], kBottom};
                float c0t[3] = {c0b[0], c0b[1], kTop}, c1t[3] = {c1b[0], c1b[1], kTop};
                float s0t[3] = {s0b[0], s0b[1], kTop}, s1t[3] = {s1b[0], s1b[1], kTop};
                Quad(s, c0t, s0t, s1t, c1t);  // top
                Quad(s, c0b, c1b, s1b, s0b);  // bottom
                Quad(s, c0b, c0t, c1t, c1b);  // hole wall, facing the hole's axis
                // The plate's outer walls, where the tile's side is the plate's.
                const bool right = i == 2 && edge[k][0] == kHalf && edge[n][0] == kHalf;
                const bool left = i == 0 && edge[k][0] == -kHalf && edge[n][0] == -kHalf;
                const bool back = j == 2 && edge[k][1] == kHalf && edge[n][1] == kHalf;
                const bool front = j == 0 && edge[k][1] == -kHalf && edge[n][1] == -kHalf;
                // Tiles get no wall where they meet, since their points coincide there: 5 + 5 and
                // 15 - 5 both give x = 10, and mirrored directions have equal y. A leftover wall
                // would lie inside the plate.
                if (right || left || back || front) Quad(s, s0b, s1b, s1t, s0t);
            }
        }
    }
    // The rim: a square ring 2 mm wide under the plate's edge.
    const float outer[4][2] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    const float inner[4][2] = {{2, 2}, {28, 2}, {28, 28}, {2, 28}};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        float o0b[3] = {outer[k][0], outer[k][1], 0}, o1b[3] = {outer[n][0], outer[n][1], 0};
        float i0b[3] = {inner[k][0], inner[k][1], 0}, i1b[3] = {inner[n][0], inner[n][1], 0};
        float o0t[3] = {o0b[0], o0b[1], kBottom}, o1t[3] = {o1b[0], o1b[1], kBottom};
        float i0t[3] = {i0b[0], i0b[1], kBottom}, i1t[3] = {i1b[0], i1b[1], kBottom};
        // The four quads of a side are its top, bottom, outer wall and inner wall; the inner wall
        // is wound the other way round to face the opening.
        Quad(s, i0t, o0t, o1t, i1t);
        Quad(s, i0b, i1b, o1b, o0b);
        Quad(s, o0b, o1b, o1t, o0t);
        Quad(s, i0b, i0t, i1t, i1b);
    }
    return s;
}

std::vector<NamedSoup> SupportFixtureModels() {
    return {{"comb", Comb()},
            {"square pins", SquarePins()},
            {"round pins", RoundPins()},
            {"ball over slab", BallOverSlab()},
            {"low islands", LowIslands()},
            {"intersected letters", IntersectedLetters()},
            {"roof over slab", RoofOverSlab()},
            {"cube tree", CubeTree()},
            {"hole plate on rim", HolePlateOnRim()}};
}

}  // namespace jov::testing
