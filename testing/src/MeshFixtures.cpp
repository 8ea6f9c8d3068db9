#include "testing/MeshFixtures.h"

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
