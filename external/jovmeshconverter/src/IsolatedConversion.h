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
    /// back through a pipe. Empty when the child dies, is killed, runs past
    /// the time-out or hands back anything short of a complete soup. Buffered
    /// standard output is flushed before the child is made. When no child can be started the
    /// conversion runs in this process. Never throws. The caller serialises calls (the child runs
    /// the toolkit with no other thread of ours inside it).
    static std::vector<float> Run(const std::string& path, CadFormat format);

    /// The time a conversion in a child may take, in seconds: the setting
    /// JOV_MESHCONVERTER_TIMEOUT (a positive decimal number), else 120. A
    /// child still busy then is killed; the conversion gives an empty soup
    /// and a "[QMT]" debug line.
    static double TimeOutSeconds();
    static constexpr double kDefaultTimeOutSeconds = 120;
};

}  // namespace jovmeshconverter
