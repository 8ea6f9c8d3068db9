#pragma once
// jovcompressor: JBIG encoding of layer images.
//
// Input: a layer image in memory, a raw bitmap with a text header:
//   "P4", one white-space byte, the row length in bits (decimal), white
//   space, the row count (decimal), then ONE terminating byte (a full stop
//   '.' or a white-space byte), then exactly row count rows of row-length / 8
//   bytes. Each byte holds eight pixels, most significant bit first; a 1 bit
//   is a black (set) pixel in the JBIG image. The buffer carries no length:
//   the caller guarantees that it holds the header and all the rows.
// Limits: the header is at most 64 bytes; the row length is a positive
//   multiple of 8 of at most 1,048,576 bits; the row count is 1 to 1,048,576.
//
// Encoder options (both encoders): one bit plane, a single resolution layer,
// typical prediction on (TPBON), no adaptive-template moves (mx = 0) and
// stripes of 128 rows. encode_jbig writes a complete ITU-T T.82 BIE,
// encode_jbig85 a T.85 BIE (the fax profile); neither uses VLENGTH. Both
// write byte for byte what jbigkit's jbg_enc_* and jbg85_enc_* write with
// these options, and its decoders read them.
//
// Each encoder returns a new buffer that belongs to the library until
// free_memory, and stores its byte count in *size. On a malformed header,
// a null image or size, or out of memory, it returns null and stores 0.
// All three functions may be called from several threads at once.
#include <cstddef>

#include "platform/Export.h"

JOV_API unsigned char* encode_jbig(const unsigned char* image, unsigned int* size);
JOV_API unsigned char* encode_jbig85(const unsigned char* image, unsigned int* size);
/// Releases a buffer of either encoder; null does nothing.
JOV_API void free_memory(unsigned char* buffer);
