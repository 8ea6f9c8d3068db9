// The exported encoders: the header read, the BIE made by the one encoder
// in the profile each names.
#include "jovcompressor/JovCompressor.h"
#include "BieEncoder.h"
#include "LayerImageHeader.h"

#include <cstdlib>

namespace {

unsigned char* Encode(const unsigned char* image, unsigned int* size,
                      jovcompressor::BieProfile profile) {
    try {
        const auto header = jovcompressor::EncoderInput(image, size);
        if (!header) return nullptr;
        return jovcompressor::EncodeBie(*header, image + header->headerBytes, profile, size);
    } catch (...) {
        *size = 0;
        return nullptr;
    }
}

}  // namespace

JOV_API unsigned char* encode_jbig(const unsigned char* image, unsigned int* size) {
    return Encode(image, size, jovcompressor::BieProfile::T82);
}

JOV_API unsigned char* encode_jbig85(const unsigned char* image, unsigned int* size) {
    return Encode(image, size, jovcompressor::BieProfile::T85);
}

JOV_API void free_memory(unsigned char* buffer) {
    std::free(buffer);
}
