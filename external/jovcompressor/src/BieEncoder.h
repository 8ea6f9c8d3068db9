#pragma once
// One bi-level image entity (BIE) of a layer image: a single plane and
// resolution layer, stripes of 128 lines, the three-line template with the
// adaptive pixel in its default place (no moves), typical prediction
// (TPBON). The two profiles share every coded byte; they differ in how a
// stripe's PSCD ends.
#include "LayerImageHeader.h"

namespace jovcompressor {

enum class BieProfile {
    T82,  // trailing 0x00 bytes of each PSCD dropped (a decoder pads them)
    T85,  // each PSCD as the coder's flush leaves it
};

/// The BIE of rows (header.rows rows of header.RowBytes() bytes): a new
/// malloc buffer and its byte count in *size; null and 0 when memory runs
/// out.
unsigned char* EncodeBie(const LayerImageHeader& header, const unsigned char* rows,
                         BieProfile profile, unsigned int* size);

}  // namespace jovcompressor
