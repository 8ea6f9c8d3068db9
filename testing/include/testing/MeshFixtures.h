#pragma once
// Generated meshes for tests and benchmarks, as triangle soups: nine floats
// per triangle (three corners), outward (counter-clockwise) winding.
#include <cstddef>
#include <string>
#include <vector>

namespace jov::testing {

struct Soup {
    std::vector<float> corners;  // 9 per triangle
    std::size_t TriangleCount() const { return corners.size() / 9; }
    void AddTriangle(const float a[3], const float b[3], const float c[3]);
    void Append(const Soup& other);
    /// Applies a rotation by angles (radians) about x, then y, then z, then a shift.
    void Transform(float rx, float ry, float rz, float dx, float dy, float dz);
    /// Transform with the angles' sines and cosines from PortableSin and
    /// PortableCos: the same corners on every machine.
    void PortableTransform(float rx, float ry, float rz, float dx, float dy, float dz);
};

/// Sine and cosine of a float from basic double arithmetic only, without the
/// C library, whose results may differ in the last bit from one processor to
/// the next: the same bits on every machine. For |x| < 2^20 the result is the
/// float nearest the exact value unless that lies within about 1e-8 of its
/// unit in the last place from halfway between two floats; it is NaN for
/// larger and non-finite x.
float PortableSin(float x);
float PortableCos(float x);

/// Axis-aligned box from min to max corner: 12 triangles.
Soup Box(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
/// A box whose faces are split into n x n quads each (12 n^2 triangles).
Soup SubdividedBox(float sizeX, float sizeY, float sizeZ, int n);
/// UV sphere of radius r at the origin; 2 * slices * (stacks - 1) triangles.
Soup Sphere(float r, int slices, int stacks);
/// A sphere with about the given number of triangles.
Soup SphereWithTriangles(float r, std::size_t triangles);
/// SphereWithTriangles with PortableSin and PortableCos: the same corners on
/// every machine.
Soup PortableSphereWithTriangles(float r, std::size_t triangles);
/// Torus around z: major radius R, minor r, 2 * n * m triangles.
Soup Torus(float R, float r, int n, int m);
/// L-shaped prism: a 2a x a x h block with an a x a x h block on top of one end.
Soup LShape(float a, float h);
/// Regular tetrahedron with edge length e, one face on z = 0.
Soup Tetrahedron(float e);
/// Cone of base radius r on z = 0 around the z axis with its apex at height
/// h; n segments around, 2 n triangles.
Soup Cone(float r, float h, int n);
/// Hexagonal nut on z = 0: a prism acrossFlats wide between opposite flats
/// (its corners on the x axis) and thickness high, with a round hole of
/// radius holeRadius along z; k segments a side, 6 k around the hole.
Soup HexNut(float acrossFlats, float thickness, float holeRadius, int k);
/// Screw standing on its tip at the origin: a shaft of the given major
/// diameter and length with a helical V thread of the given pitch and depth,
/// under a round head of diameter headDiameter and height headHeight; n
/// segments around.
Soup Screw(float diameter, float length, float pitch, float threadDepth, float headDiameter,
           float headHeight, int n);
/// A bunny-like blob about 1.9 x 1.4 x 2.1 times scale around the origin: a
/// displaced sphere with an egg-shaped body, a head towards +x and up, two
/// long ears, a tail towards -x and two feet below. Lopsided on purpose: the
/// middle of its box is not the origin.
Soup Bunny(float scale, int slices, int stacks);
/// rows x cols copies of a mesh laid out on a plate with the given pitch.
Soup Plate(const Soup& model, int rows, int cols, float pitch);

/// Writes a soup as a binary STL file (zero header and normals); false on a failed write.
bool WriteBinaryStl(const std::string& path, const Soup& soup);
/// Writes a soup as an ASCII STL file, corners as "%.7g"; false on a failed write.
bool WriteAsciiStl(const std::string& path, const Soup& soup);

}  // namespace jov::testing
