// Kept apart from the decoders: jbig.h and jbig85.h declare the same names.
extern "C" {
#include <jbig.h>
}

#include <vector>

#include "JbigReference.h"

std::vector<unsigned char> ReferenceT82(const unsigned char* rows, unsigned long widthBits,
                                        unsigned long rowCount) {
    std::vector<unsigned char> out;
    // jbigkit reads the plane without writing it when no lower resolution
    // layer is made and the width is a multiple of 8.
    unsigned char* plane = const_cast<unsigned char*>(rows);
    jbg_enc_state state;
    jbg_enc_init(&state, widthBits, rowCount, 1, &plane, &AppendBytes, &out);
    jbg_enc_layers(&state, 0);
    jbg_enc_options(&state, 0, JBG_TPBON, 128, 0, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    return out;
}
