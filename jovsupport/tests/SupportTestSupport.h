#pragma once
// Helpers shared by the core tests: STL images from soups and log capture.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "testing/MeshFixtures.h"

namespace JovSupport::test {

/// A binary STL image of a soup (header zero, normals zero).
inline std::vector<std::uint8_t> ImageOf(const jov::testing::Soup& soup) {
    const std::uint32_t n = static_cast<std::uint32_t>(soup.TriangleCount());
    std::vector<std::uint8_t> out(84 + 50 * static_cast<std::size_t>(n), 0);
    std::memcpy(out.data() + 80, &n, 4);
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(out.data() + 84 + 50 * static_cast<std::size_t>(i) + 12,
                    soup.corners.data() + 9 * i, 36);
    return out;
}

/// Collects the debug lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        jov::platform::SetDebugCapture([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { jov::platform::SetDebugCapture({}); }
    bool Contains(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

}  // namespace JovSupport::test
