#pragma once
// jbigkit's own decoders, to check the encoders' output bit for bit.
#include <optional>
#include <vector>

struct DecodedBitmap {
    unsigned long widthBits = 0, rows = 0;
    std::vector<unsigned char> bits;  // rows of widthBits / 8 bytes
};

std::optional<DecodedBitmap> DecodeT82(const unsigned char* data, unsigned int size);
std::optional<DecodedBitmap> DecodeT85(const unsigned char* data, unsigned int size,
                                       unsigned long widthBits);
