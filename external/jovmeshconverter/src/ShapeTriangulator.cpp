/*
 * Turns a shape into a flat list of triangle corners. The bounding box sets how far the mesh may
 * stray from the true surface, and a box with no extent stops the work before meshing. The mesher
 * leaves its triangles on the faces of the shape, which are then visited one by one and copied out
 * in the coordinates of the whole shape.
 */
#include "ShapeTriangulator.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace jovmeshconverter {
namespace {

constexpr double kRelativeDeflection = 0.001;
constexpr double kMinimumDeflection = 1e-4;
constexpr double kAngularDeflection = 0.2;

}  // namespace

double ShapeTriangulator::ChooseDeflection(const TopoDS_Shape& shape) {
    Bnd_Box box;
    // The last argument keeps any existing triangulation out of the box, so the result rests on
    // the geometry alone.
    BRepBndLib::Add(shape, box, false);
    if (box.IsVoid()) return 0;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double diagonal =
        std::sqrt((xmax - xmin) * (xmax - xmin) + (ymax - ymin) * (ymax - ymin) +
                  (zmax - zmin) * (zmax - zmin));
    if (!std::isfinite(diagonal) || diagonal <= 0) return 0;
    // A 10 x 20 x 30 box has a diagonal of about 37.4 and gets 0.037; below a diagonal of 0.1 the
    // minimum takes over.
    return std::max(diagonal * kRelativeDeflection, kMinimumDeflection);
}

std::vector<float> ShapeTriangulator::Triangulate(const TopoDS_Shape& shape) {
    std::vector<float> soup;
    if (shape.IsNull()) return soup;
    const double deflection = ChooseDeflection(shape);
    if (deflection <= 0) return soup;
    // The first false makes the deflection an absolute length rather than a share of each edge;
    // the second keeps meshing on one thread.
    BRepMesh_IncrementalMesh mesher(shape, deflection, false, kAngularDeflection, false);
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face& face = TopoDS::Face(explorer.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) continue;
        // Nodes are stored in the face's own frame; without this move, placed parts would collapse
        // onto their local origins.
        const gp_Trsf transform = location.Transformation();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        const int nodes = triangulation->NbNodes();
        for (int i = 1; i <= triangulation->NbTriangles(); ++i) {
            int n[3];
            triangulation->Triangle(i).Get(n[0], n[1], n[2]);
            // Exchanging two corners reverses the winding and keeps the same triangle.
            if (reversed) std::swap(n[1], n[2]);
            // Node indexes start at 1. A triangle with one bad index is dropped whole, so the soup
            // stays a multiple of 9 floats.
            if (std::any_of(n, n + 3, [nodes](int k) { return k < 1 || k > nodes; })) continue;
            for (int k : n) {
                const gp_Pnt p = triangulation->Node(k).Transformed(transform);
                soup.push_back(static_cast<float>(p.X()));
                soup.push_back(static_cast<float>(p.Y()));
                soup.push_back(static_cast<float>(p.Z()));
            }
        }
    }
    return soup;
}

}  // namespace jovmeshconverter
