extern "C" {
#include <jbig85.h>
}

#include <vector>

#include "JbigReference.h"

std::vector<unsigned char> ReferenceT85(const unsigned char* rows, unsigned long widthBits,
                                        unsigned long rowCount) {
    std::vector<unsigned char> out;
    jbg85_enc_state state;
    jbg85_enc_init(&state, widthBits, rowCount, &AppendBytes, &out);
    // Set before the first line, since the header that records the options goes out with it.
    jbg85_enc_options(&state, JBG_TPBON, 128, 0);
    const unsigned long stride = widthBits / 8;
    // The encoder reads the lines and keeps no pointer to them.
    unsigned char* lines = const_cast<unsigned char*>(rows);
    for (unsigned long y = 0; y < rowCount; ++y) {
        unsigned char* line = lines + y * stride;
        // Null stands for a line above the image: both at row 0, only the second at row 1. The
        // call for the last row completes the output.
        jbg85_enc_lineout(&state, line, y >= 1 ? line - stride : nullptr,
                          y >= 2 ? line - 2 * stride : nullptr);
    }
    return out;
}
