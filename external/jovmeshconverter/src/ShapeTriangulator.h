#pragma once
// Meshes an OpenCASCADE shape into an outward-wound triangle soup.
#include <vector>

class TopoDS_Shape;

namespace jovmeshconverter {

class ShapeTriangulator {
  public:
    /// Chord deflection for a shape: 0.1 % of its bounding-box diagonal, at
    /// least 1e-4; 0 for a shape without extent (nothing to mesh).
    static double ChooseDeflection(const TopoDS_Shape& shape);
    /// Meshes every face and returns 9 floats per triangle; faces that are
    /// reversed in the shape have their triangles turned over so that every
    /// triangle faces out of the solid. Empty when nothing can be meshed.
    static std::vector<float> Triangulate(const TopoDS_Shape& shape);
};

}  // namespace jovmeshconverter
