#pragma once
// Layer images for the tests and the benchmark: 32-bit pixels whose first
// byte is the grey value (255 background).
#include <functional>
#include <vector>

namespace JovFormatting::test {

/// width x height pixels; grey(x, y) gives the first byte of each pixel.
std::vector<unsigned char> LayerPixels(int width, int height,
                                       const std::function<unsigned char(int, int)>& grey);

/// A filled disc of the given radius in the middle, black inside.
std::vector<unsigned char> DiscLayer(int width, int height, int radius);

}  // namespace JovFormatting::test
