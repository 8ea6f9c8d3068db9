#pragma once
// The text header in front of a layer image ("P4", row bits, row count).
#include <cstddef>
#include <optional>

namespace jovcompressor {

struct LayerImageHeader {
    unsigned long widthBits = 0;
    unsigned long rows = 0;
    std::size_t headerBytes = 0;  // offset of the first row
    std::size_t RowBytes() const { return widthBits / 8; }
};

/// Parses the header without reading past its 64-byte limit; empty on any
/// deviation from the documented form or limits.
std::optional<LayerImageHeader> ParseLayerImageHeader(const unsigned char* image);

/// The header of an image handed to an encoder: sets *size to 0 first; empty
/// when size is null or the header does not parse.
std::optional<LayerImageHeader> EncoderInput(const unsigned char* image, unsigned int* size);

}  // namespace jovcompressor
