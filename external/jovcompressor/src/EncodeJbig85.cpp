// T.85 encoding (jbigkit's jbg85_enc_*): fed line by line from the image.

// jbigkit's headers declare C functions without extern "C".
extern "C" {
#include <jbig85.h>
}

#include "LayerImageHeader.h"
#include "OutputBuffer.h"
#include "jovcompressor/JovCompressor.h"

JOV_API unsigned char* encode_jbig85(const unsigned char* image, unsigned int* size) {
    const auto header = jovcompressor::EncoderInput(image, size);
    if (!header) return nullptr;
    jovcompressor::OutputBuffer out;
    jbg85_enc_state state;
    jbg85_enc_init(&state, header->widthBits, header->rows, &jovcompressor::OutputBuffer::Append,
                   &out);
    jbg85_enc_options(&state, JBG_TPBON, 128, 0);
    // The encoder reads the lines and keeps no pointer to them.
    unsigned char* rows = const_cast<unsigned char*>(image + header->headerBytes);
    const std::size_t stride = header->RowBytes();
    for (unsigned long y = 0; y < header->rows; ++y) {
        unsigned char* line = rows + y * stride;
        jbg85_enc_lineout(&state, line, y >= 1 ? line - stride : nullptr,
                          y >= 2 ? line - 2 * stride : nullptr);
    }
    return out.Release(size);
}
