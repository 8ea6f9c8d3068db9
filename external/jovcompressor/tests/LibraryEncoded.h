#pragma once
// The library's encoders over a PBM image, as bytes the tests own.
#include <vector>

#include "jovcompressor/JovCompressor.h"

/// The T.85 (t85) or T.82 BIE the library makes of image; empty when it
/// refuses it.
inline std::vector<unsigned char> Encoded(bool t85, const std::vector<unsigned char>& image) {
    unsigned int size = 0;
    unsigned char* data =
        t85 ? encode_jbig85(image.data(), &size) : encode_jbig(image.data(), &size);
    if (data == nullptr) return {};
    std::vector<unsigned char> out(data, data + size);
    free_memory(data);
    return out;
}
