/*
 * Builds test images of four bytes per pixel by asking a callback for the first byte of each
 * pixel, row by row, and draws a black disc on white through it.
 */
#include "LayerFixtures.h"

namespace JovFormatting::test {

std::vector<unsigned char> LayerPixels(int width, int height,
                                       const std::function<unsigned char(int, int)>& grey) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t(y) * width + x) * 4;
            pixels[i] = grey(x, y);
            pixels[i + 3] = 255;
        }
    }
    return pixels;
}

std::vector<unsigned char> DiscLayer(int width, int height, int radius) {
    const long cx = width / 2, cy = height / 2, r2 = long(radius) * radius;
    return LayerPixels(width, height, [&](int x, int y) -> unsigned char {
        const long dx = x - cx, dy = y - cy;
        // Comparing squares needs no root. The edge is included, so radius 0 still blackens the
        // centre pixel.
        return dx * dx + dy * dy <= r2 ? 0 : 255;
    });
}

}  // namespace JovFormatting::test
