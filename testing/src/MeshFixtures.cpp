#include "testing/MeshFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace jov::testing {
namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void Soup::AddTriangle(const float a[3], const float b[3], const float c[3]) {
    corners.insert(corners.end(), a, a + 3);
    corners.insert(corners.end(), b, b + 3);
    corners.insert(corners.end(), c, c + 3);
}

void Soup::Append(const Soup& other) {
    corners.insert(corners.end(), other.corners.begin(), other.corners.end());
}

namespace {

// Rotates about x, then y, then z by the angles of the given cosines and
// sines, then shifts.
void Rotate(std::vector<float>& corners, const double (&cs)[3][2], float dx, float dy, float dz) {
    const double cx = cs[0][0], sx = cs[0][1];
    const double cy = cs[1][0], sy = cs[1][1];
    const double cz = cs[2][0], sz = cs[2][1];
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        double x = corners[i], y = corners[i + 1], z = corners[i + 2];
        double y1 = cx * y - sx * z, z1 = sx * y + cx * z;
        double x2 = cy * x + sy * z1, z2 = -sy * x + cy * z1;
        double x3 = cz * x2 - sz * y1, y3 = sz * x2 + cz * y1;
        corners[i] = static_cast<float>(x3 + dx);
        corners[i + 1] = static_cast<float>(y3 + dy);
        corners[i + 2] = static_cast<float>(z2 + dz);
    }
}

// pi/2 as the sum of three doubles; the first two have at most 33 bits, so
// that k times them is exact for |k| < 2^20.
constexpr double kHalfPiHi = 0x1.921fb544p+0;
constexpr double kHalfPiMid = 0x1.0b4611a6p-34;
constexpr double kHalfPiLo = 0x1.3198a2e037p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr float kPortableLimit = 0x1p20f;

// Taylor coefficients (-1)^n / (2n + first)! for n = 1..10.
struct Taylor {
    double c[10];
    constexpr explicit Taylor(int first) : c{} {
        double term = 1;
        for (int n = 1; n <= 10; ++n) {
            term /= -static_cast<double>((2 * n + first - 1) * (2 * n + first));
            c[n - 1] = term;
        }
    }
};
constexpr Taylor kSinTerms(1), kCosTerms(0);

// Sine and cosine of x on the quadrant k nearest x / (pi/2), returned as
// k mod 4; the reduced angle lies within about pi/4 of zero, where the series
// to the 21st and 20th power are good to the last bit of a double. Basic
// operations only (the build turns contraction off): the same on every
// machine.
int SinCosOfQuadrant(float x, double& s, double& c) {
    const double t = static_cast<double>(x) * kTwoOverPi;
    const auto quadrant = static_cast<long long>(t < 0 ? t - 0.5 : t + 0.5);
    const auto k = static_cast<double>(quadrant);
    const double r = ((static_cast<double>(x) - k * kHalfPiHi) - k * kHalfPiMid) - k * kHalfPiLo;
    const double z = r * r;
    double ps = kSinTerms.c[9], pc = kCosTerms.c[9];
    for (int n = 8; n >= 0; --n) {
        ps = kSinTerms.c[n] + z * ps;
        pc = kCosTerms.c[n] + z * pc;
    }
    s = r + r * (z * ps);
    c = 1 + z * pc;
    return static_cast<int>(quadrant & 3);
}

}  // namespace

float PortableSin(float x) {
    if (!(std::fabs(x) < kPortableLimit)) return std::numeric_limits<float>::quiet_NaN();
    double s, c;
    const int q = SinCosOfQuadrant(x, s, c);
    return static_cast<float>(q == 0 ? s : q == 1 ? c : q == 2 ? -s : -c);
}

float PortableCos(float x) {
    if (!(std::fabs(x) < kPortableLimit)) return std::numeric_limits<float>::quiet_NaN();
    double s, c;
    const int q = SinCosOfQuadrant(x, s, c);
    return static_cast<float>(q == 0 ? c : q == 1 ? -s : q == 2 ? -c : s);
}

void Soup::Transform(float rx, float ry, float rz, float dx, float dy, float dz) {
    const double cs[3][2] = {
        {std::cos(rx), std::sin(rx)}, {std::cos(ry), std::sin(ry)}, {std::cos(rz), std::sin(rz)}};
    Rotate(corners, cs, dx, dy, dz);
}

void Soup::PortableTransform(float rx, float ry, float rz, float dx, float dy, float dz) {
    const double cs[3][2] = {{PortableCos(rx), PortableSin(rx)},
                             {PortableCos(ry), PortableSin(ry)},
                             {PortableCos(rz), PortableSin(rz)}};
    Rotate(corners, cs, dx, dy, dz);
}

namespace {

// Adds the quad a-b-c-d (counter-clockwise seen from outside) as two triangles.
void Quad(Soup& s, const float a[3], const float b[3], const float c[3], const float d[3]) {
    s.AddTriangle(a, b, c);
    s.AddTriangle(a, c, d);
}

}  // namespace

Soup Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    Soup s;
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    Quad(s, p[0], p[3], p[2], p[1]);  // bottom, normal -z
    Quad(s, p[4], p[5], p[6], p[7]);  // top, +z
    Quad(s, p[0], p[1], p[5], p[4]);  // front, -y
    Quad(s, p[2], p[3], p[7], p[6]);  // back, +y
    Quad(s, p[1], p[2], p[6], p[5]);  // right, +x
    Quad(s, p[3], p[0], p[4], p[7]);  // left, -x
    return s;
}

Soup SubdividedBox(float sx, float sy, float sz, int n) {
    Soup s;
    if (n < 1) n = 1;
    // Each face: origin o, edge vectors u and v with u x v pointing outward.
    struct Face {
        float o[3], u[3], v[3];
    } faces[6] = {
        {{0, 0, 0}, {0, sy, 0}, {sx, 0, 0}},   // -z
        {{0, 0, sz}, {sx, 0, 0}, {0, sy, 0}},  // +z
        {{0, 0, 0}, {sx, 0, 0}, {0, 0, sz}},   // -y
        {{0, sy, 0}, {0, 0, sz}, {sx, 0, 0}},  // +y
        {{0, 0, 0}, {0, 0, sz}, {0, sy, 0}},   // -x
        {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}},  // +x
    };
    for (const Face& f : faces) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                float c[4][3];
                const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    float a = float(i + di[k]) / n, b = float(j + dj[k]) / n;
                    for (int d = 0; d < 3; ++d) c[k][d] = f.o[d] + a * f.u[d] + b * f.v[d];
                }
                Quad(s, c[0], c[1], c[2], c[3]);
            }
        }
    }
    return s;
}

namespace {

// Triangles of a slices x stacks grid of points on a closed body of
// revolution, point(i, j, out) giving the corner at slice i of ring j; the
// rings 0 and stacks are the poles, so their fans have no second triangle.
template <class Point>
void AddLatitudeGrid(Soup& s, int slices, int stacks, Point point) {
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            float a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i, j + 1, b);
            point(i + 1, j + 1, c);
            point(i + 1, j, d);
            if (j != 0) s.AddTriangle(a, b, d);
            if (j != stacks - 1) s.AddTriangle(b, c, d);
        }
    }
}

template <class Sin, class Cos>
Soup SphereOf(float r, int slices, int stacks, Sin sinOf, Cos cosOf) {
    Soup s;
    if (slices < 3) slices = 3;
    if (stacks < 2) stacks = 2;
    auto point = [&](int i, int j, float out[3]) {
        if (j == 0 || j == stacks) {  // exact poles so the mesh closes
            out[0] = 0;
            out[1] = 0;
            out[2] = j == 0 ? r : -r;
            return;
        }
        float theta = kPi * j / stacks;
        float phi = 2 * kPi * (i % slices) / slices;
        out[0] = r * sinOf(theta) * cosOf(phi);
        out[1] = r * sinOf(theta) * sinOf(phi);
        out[2] = r * cosOf(theta);
    };
    AddLatitudeGrid(s, slices, stacks, point);
    return s;
}

// 2 * slices * (stacks - 1) triangles with slices = 2 * stacks.
int StacksFor(std::size_t triangles) {
    const int stacks = static_cast<int>(std::ceil(std::sqrt(triangles / 4.0))) + 1;
    return stacks < 3 ? 3 : stacks;
}

}  // namespace

Soup Sphere(float r, int slices, int stacks) {
    return SphereOf(
        r, slices, stacks, [](float a) { return std::sin(a); },
        [](float a) { return std::cos(a); });
}

Soup SphereWithTriangles(float r, std::size_t triangles) {
    const int stacks = StacksFor(triangles);
    return Sphere(r, 2 * stacks, stacks);
}

Soup PortableSphereWithTriangles(float r, std::size_t triangles) {
    const int stacks = StacksFor(triangles);
    return SphereOf(r, 2 * stacks, stacks, PortableSin, PortableCos);
}

Soup Torus(float R, float r, int n, int m) {
    Soup s;
    auto point = [&](int i, int j, float out[3]) {
        float u = 2 * kPi * (i % n) / n, v = 2 * kPi * (j % m) / m;
        out[0] = (R + r * std::cos(v)) * std::cos(u);
        out[1] = (R + r * std::cos(v)) * std::sin(u);
        out[2] = r * std::sin(v);
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            float a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i + 1, j, b);
            point(i + 1, j + 1, c);
            point(i, j + 1, d);
            Quad(s, a, b, c, d);
        }
    }
    return s;
}

Soup LShape(float a, float h) {
    // Profile in x-z: a 2a-wide foot a high with an a-wide upright on its
    // left end, extruded by h along y. The outline carries every corner of the
    // three a x a cap squares so that no edge has a T-junction.
    const float px[8] = {0, a, 2 * a, 2 * a, a, a, 0, 0};
    const float pz[8] = {0, 0, 0, a, a, 2 * a, 2 * a, a};
    Soup s;
    for (int i = 0; i < 8; ++i) {
        int k = (i + 1) % 8;
        float p0[3] = {px[i], 0, pz[i]}, p1[3] = {px[k], 0, pz[k]};
        float p2[3] = {px[k], h, pz[k]}, p3[3] = {px[i], h, pz[i]};
        Quad(s, p0, p3, p2, p1);
    }
    // Caps at y = 0 (normal -y) and y = h (normal +y).
    const float squares[3][2] = {{0, 0}, {a, 0}, {0, a}};
    for (const auto& q : squares) {
        const float x0 = q[0], z0 = q[1], x1 = q[0] + a, z1 = q[1] + a;
        float a0[3] = {x0, 0, z0}, a1[3] = {x1, 0, z0}, a2[3] = {x1, 0, z1}, a3[3] = {x0, 0, z1};
        Quad(s, a0, a1, a2, a3);
        float b0[3] = {x0, h, z0}, b1[3] = {x0, h, z1}, b2[3] = {x1, h, z1}, b3[3] = {x1, h, z0};
        Quad(s, b0, b1, b2, b3);
    }
    return s;
}

Soup Tetrahedron(float e) {
    const float h = e * std::sqrt(3.0f) / 2;
    const float H = e * std::sqrt(2.0f / 3.0f);
    const float a[3] = {0, 0, 0}, b[3] = {e, 0, 0}, c[3] = {e / 2, h, 0};
    const float d[3] = {e / 2, h / 3, H};
    Soup s;
    s.AddTriangle(a, c, b);  // bottom, -z
    s.AddTriangle(a, b, d);
    s.AddTriangle(b, c, d);
    s.AddTriangle(c, a, d);
    return s;
}

Soup Cone(float r, float h, int n) {
    Soup s;
    if (n < 3) n = 3;
    auto rim = [&](int i, float out[3]) {
        const float a = 2 * kPi * (i % n) / n;
        out[0] = r * std::cos(a);
        out[1] = r * std::sin(a);
        out[2] = 0;
    };
    const float centre[3] = {0, 0, 0}, apex[3] = {0, 0, h};
    for (int i = 0; i < n; ++i) {
        float a[3], b[3];
        rim(i, a);
        rim(i + 1, b);
        s.AddTriangle(centre, b, a);  // base, -z
        s.AddTriangle(a, b, apex);
    }
    return s;
}

Soup HexNut(float acrossFlats, float thickness, float holeRadius, int k) {
    Soup s;
    if (k < 1) k = 1;
    const int n = 6 * k;
    const float corner = acrossFlats / std::sqrt(3.0f);
    // Outer point i lies on the side from corner i / k to the next, inner
    // point i at the same turn on the hole.
    auto outer = [&](int i, float z, float out[3]) {
        i %= n;
        const int side = i / k;
        const float t = float(i % k) / k;
        const float a0 = kPi / 3 * side, a1 = kPi / 3 * (side + 1);
        out[0] = corner * ((1 - t) * std::cos(a0) + t * std::cos(a1));
        out[1] = corner * ((1 - t) * std::sin(a0) + t * std::sin(a1));
        out[2] = z;
    };
    auto inner = [&](int i, float z, float out[3]) {
        const float a = 2 * kPi * (i % n) / n;
        out[0] = holeRadius * std::cos(a);
        out[1] = holeRadius * std::sin(a);
        out[2] = z;
    };
    for (int i = 0; i < n; ++i) {
        float o0[3], o1[3], i0[3], i1[3], O0[3], O1[3], I0[3], I1[3];
        outer(i, 0, o0);
        outer(i + 1, 0, o1);
        inner(i, 0, i0);
        inner(i + 1, 0, i1);
        outer(i, thickness, O0);
        outer(i + 1, thickness, O1);
        inner(i, thickness, I0);
        inner(i + 1, thickness, I1);
        Quad(s, O0, O1, I1, I0);  // top, +z
        Quad(s, o0, i0, i1, o1);  // bottom, -z
        Quad(s, o0, o1, O1, O0);  // flat, outward
        Quad(s, i0, I0, I1, i1);  // hole wall, towards the axis
    }
    return s;
}

namespace {

// A surface of revolution-like tube of rows around the z axis, closed by a
// fan at each end: row j has n points at the turns 2 pi i / n, at height
// heightOf(j) and radius radiusOf(j, i).
template <class Height, class Radius>
Soup Rows(int rows, int n, Height heightOf, Radius radiusOf) {
    Soup s;
    auto point = [&](int j, int i, float out[3]) {
        i %= n;
        const float a = 2 * kPi * i / n, r = radiusOf(j, i);
        out[0] = r * std::cos(a);
        out[1] = r * std::sin(a);
        out[2] = heightOf(j);
    };
    const float bottom[3] = {0, 0, heightOf(0)}, top[3] = {0, 0, heightOf(rows - 1)};
    for (int i = 0; i < n; ++i) {
        float a[3], b[3];
        point(0, i, a);
        point(0, i + 1, b);
        s.AddTriangle(bottom, b, a);
        point(rows - 1, i, a);
        point(rows - 1, i + 1, b);
        s.AddTriangle(top, a, b);
        for (int j = 0; j + 1 < rows; ++j) {
            float p0[3], p1[3], q0[3], q1[3];
            point(j, i, p0);
            point(j, i + 1, p1);
            point(j + 1, i, q0);
            point(j + 1, i + 1, q1);
            Quad(s, p0, p1, q1, q0);
        }
    }
    return s;
}

}  // namespace

Soup Screw(float diameter, float length, float pitch, float threadDepth, float headDiameter,
           float headHeight, int n) {
    if (n < 3) n = 3;
    // Eight rows a turn of the thread along the shaft, then the underside
    // and the top of the head.
    const int shaftRows = std::max(2, static_cast<int>(std::ceil(8 * length / pitch)) + 1);
    const float major = diameter / 2, minor = major - threadDepth;
    auto height = [&](int j) {
        if (j < shaftRows) return length * j / (shaftRows - 1);
        return j == shaftRows ? length : length + headHeight;
    };
    auto radius = [&](int j, int i) {
        if (j >= shaftRows) return headDiameter / 2;
        // A V thread: the radius runs from the root to the crest and back
        // once a pitch along a helix.
        float t = height(j) / pitch - float(i) / n;
        t -= std::floor(t);
        return minor + threadDepth * (1 - std::fabs(2 * t - 1));
    };
    return Rows(shaftRows + 2, n, height, radius);
}

Soup Bunny(float scale, int slices, int stacks) {
    if (slices < 3) slices = 3;
    if (stacks < 2) stacks = 2;
    struct Bump {
        float x, y, z, height, width;
    };
    // Directions (not yet unit), heights and angular widths of the lumps.
    const Bump bumps[] = {
        {0.8f, 0, 0.65f, 0.4f, 0.05f},         // head
        {0.35f, 0.2f, 1, 0.7f, 0.004f},        // ears
        {0.35f, -0.2f, 1, 0.7f, 0.004f},       //
        {-1, 0, 0.15f, 0.12f, 0.015f},         // tail
        {0.55f, 0.45f, -0.7f, 0.12f, 0.03f},   // feet
        {0.55f, -0.45f, -0.7f, 0.12f, 0.03f},  //
    };
    auto radius = [&](float dx, float dy, float dz) {
        // An egg-shaped body: an ellipsoid, fuller behind.
        const float a = dx < 0 ? 0.85f : 0.75f;
        float r = 1 / std::sqrt((dx / a) * (dx / a) + (dy / 0.7f) * (dy / 0.7f) +
                                (dz / 0.75f) * (dz / 0.75f));
        for (const Bump& b : bumps) {
            const float len = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
            const float cosine = (dx * b.x + dy * b.y + dz * b.z) / len;
            r += b.height * std::exp(-(1 - cosine) / b.width);
        }
        return r * scale;
    };
    Soup s;
    auto point = [&](int i, int j, float out[3]) {
        float d[3];
        if (j == 0 || j == stacks) {  // exact poles so the mesh closes
            d[0] = 0;
            d[1] = 0;
            d[2] = j == 0 ? 1 : -1;
        } else {
            const float theta = kPi * j / stacks, phi = 2 * kPi * (i % slices) / slices;
            d[0] = std::sin(theta) * std::cos(phi);
            d[1] = std::sin(theta) * std::sin(phi);
            d[2] = std::cos(theta);
        }
        const float r = radius(d[0], d[1], d[2]);
        for (int k = 0; k < 3; ++k) out[k] = r * d[k];
    };
    AddLatitudeGrid(s, slices, stacks, point);
    return s;
}

Soup Plate(const Soup& model, int rows, int cols, float pitch) {
    Soup s;
    s.corners.reserve(model.corners.size() * rows * cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            for (std::size_t i = 0; i < model.corners.size(); i += 3) {
                s.corners.push_back(model.corners[i] + c * pitch);
                s.corners.push_back(model.corners[i + 1] + r * pitch);
                s.corners.push_back(model.corners[i + 2]);
            }
        }
    }
    return s;
}

bool WriteBinaryStl(const std::string& path, const Soup& soup) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    char header[80] = {};
    std::fwrite(header, 1, sizeof header, f);
    const auto n = static_cast<std::uint32_t>(soup.TriangleCount());
    std::fwrite(&n, 4, 1, f);
    char record[50] = {};
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        std::memcpy(record + 12, &soup.corners[9 * t], 36);
        std::fwrite(record, 1, sizeof record, f);
    }
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

bool WriteAsciiStl(const std::string& path, const Soup& soup) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "solid fixture\n");
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        const float* c = &soup.corners[9 * t];
        std::fprintf(f, " facet normal 0 0 0\n  outer loop\n");
        for (int k = 0; k < 3; ++k)
            std::fprintf(f, "   vertex %.7g %.7g %.7g\n", c[3 * k], c[3 * k + 1], c[3 * k + 2]);
        std::fprintf(f, "  endloop\n endfacet\n");
    }
    std::fprintf(f, "endsolid fixture\n");
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

}  // namespace jov::testing
