#pragma once
// Reads STEP and IGES files into shapes and converts them to triangle soups.
#include <string>
#include <vector>

namespace jovmeshconverter {

enum class CadFormat { kIges, kStep };

class CadFileConverter {
  public:
    /// 9 floats per triangle in millimetres; empty for a file that cannot be
    /// read, transfers nothing or holds no surface. Never throws.
    static std::vector<float> Convert(const std::string& path, CadFormat format);
};

}  // namespace jovmeshconverter
