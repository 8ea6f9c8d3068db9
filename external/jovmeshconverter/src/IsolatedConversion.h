#pragma once
// Runs one conversion in a child process, so that a damaged file that makes
// the toolkit crash costs the conversion and not the calling program.
#include <string>
#include <vector>

#include "CadFileConverter.h"

namespace jovmeshconverter {

class IsolatedConversion {
  public:
    /// CadFileConverter::Convert of path in a forked child; the soup comes
    /// back through a pipe. Empty when the child dies, is killed or hands back
    /// anything short of a complete soup. When no child can be started the
    /// conversion runs in this process. Never throws. The caller serialises calls (the child runs
    /// the toolkit with no other thread of ours inside it).
    static std::vector<float> Run(const std::string& path, CadFormat format);
};

}  // namespace jovmeshconverter
