#pragma once
// Our own geometry of the built-in templates, generated once as binary STL
// images with the facet counts the generators rely on.
#include <cstdint>
#include <vector>

namespace JovSupport {

std::vector<std::uint8_t> MakePinImage(int size);  ///< 0 large, 1 medium, 2 small
std::vector<std::uint8_t> MakeDiscImage();
std::vector<std::uint8_t> MakeBallImage();
std::vector<std::uint8_t> MakeHexRingImage(double innerCircumradius);
std::vector<std::uint8_t> MakeHexCellClosedImage();
std::vector<std::uint8_t> MakePostImage();
std::vector<std::uint8_t> MakeTabImage();

}  // namespace JovSupport
