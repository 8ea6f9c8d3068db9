// Decoding one job layer's image on arbitrary bytes, as tools/job-info
// --layers does: the first bytes pick the grid and the layer's rows, the
// rest is the encoded data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "JobLayerImages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    JovFormatting::LayerGrid grid;
    grid.width = 8 * (1 + data[0] % 64);
    grid.stride = grid.width + data[1] % 3;
    grid.rows = 1 + data[2] % 128;
    grid.t85 = (data[3] & 1) != 0;
    grid.calibrated = (data[3] & 2) != 0;
    const int first = (data[3] >> 2) % grid.rows;
    const int last = first + (size > 4 ? data[4] : 0) % (grid.rows - first);
    const std::vector<unsigned char> encoded(data + (size > 4 ? 5 : 4), data + size);
    const std::vector<unsigned char> pixels =
        JovFormatting::DecodeLayer(grid, encoded, first, last);
    if (!pixels.empty() && pixels.size() != std::size_t(grid.width) * std::size_t(grid.rows)) {
        std::abort();
    }
    return 0;
}
