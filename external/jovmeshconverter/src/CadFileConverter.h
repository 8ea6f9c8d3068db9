#pragma once
// Reads STEP and IGES files into shapes and converts them to triangle soups.
#include <string>
#include <vector>

class TopoDS_Shape;

namespace jovmeshconverter {

enum class CadFormat { kIges, kStep };

class CadFileConverter {
  public:
    /// 9 floats per triangle in millimetres; empty for a path that is not a
    /// regular file, a file that cannot be read, transfers nothing or holds no
    /// surface. Faces outside any shell are sewn first. Never throws.
    static std::vector<float> Convert(const std::string& path, CadFormat format);

    /// The shape with its faces that stand in no shell sewn into shells
    /// (closed ones oriented outward as solids); shells already in the shape
    /// are kept as they are. The shape itself when fewer than two faces are
    /// loose or nothing could be sewn. May throw toolkit failures.
    static TopoDS_Shape SewLooseFaces(const TopoDS_Shape& shape);

    /// True for an existing regular file (not a FIFO, device or folder).
    static bool IsRegularFile(const std::string& path);
};

}  // namespace jovmeshconverter
