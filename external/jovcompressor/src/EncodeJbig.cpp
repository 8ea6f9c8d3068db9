// T.82 encoding (jbigkit's jbg_enc_*); kept apart from the T.85 encoder,
// whose header declares the same option names.

// jbigkit's headers declare C functions without extern "C".
extern "C" {
#include <jbig.h>
}

#include "LayerImageHeader.h"
#include "OutputBuffer.h"
#include "jovcompressor/JovCompressor.h"

JOV_API unsigned char* encode_jbig(const unsigned char* image, unsigned int* size) {
    const auto header = jovcompressor::EncoderInput(image, size);
    if (!header) return nullptr;
    jovcompressor::OutputBuffer out;
    // jbigkit only reads the highest-resolution plane when no lower
    // resolution layers are requested; its interface is not const.
    unsigned char* plane = const_cast<unsigned char*>(image + header->headerBytes);
    jbg_enc_state state;
    jbg_enc_init(&state, header->widthBits, header->rows, 1, &plane,
                 &jovcompressor::OutputBuffer::Append, &out);
    jbg_enc_layers(&state, 0);
    jbg_enc_options(&state, 0, JBG_TPBON, 128, 0, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    return out.Release(size);
}

JOV_API void free_memory(unsigned char* buffer) {
    std::free(buffer);
}
