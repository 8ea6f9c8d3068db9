// jbigkit's headers declare C functions without extern "C".
extern "C" {
#include <jbig.h>
#include <jbig85.h>
}

#include "JbigDecoders.h"

// Gives a result only when the decoder reports a complete image; data that ends early leaves the
// optional empty.
std::optional<DecodedBitmap> DecodeT82(const unsigned char* data, unsigned int size) {
    jbg_dec_state d;
    jbg_dec_init(&d);
    size_t used = 0;
    const int result = jbg_dec_in(&d, const_cast<unsigned char*>(data), size, &used);
    std::optional<DecodedBitmap> out;
    if (result == JBG_EOK) {
        DecodedBitmap b;
        b.widthBits = jbg_dec_getwidth(&d);
        b.rows = jbg_dec_getheight(&d);
        const unsigned char* image = jbg_dec_getimage(&d, 0);
        // The image belongs to the decoder state, so it is copied before jbg_dec_free.
        b.bits.assign(image, image + jbg_dec_getsize(&d));
        out = std::move(b);
    }
    jbg_dec_free(&d);
    return out;
}

namespace {
int CollectLine(const jbg85_dec_state*, unsigned char* start, size_t len, unsigned long,
                void* file) {
    auto* b = static_cast<DecodedBitmap*>(file);
    b->bits.insert(b->bits.end(), start, start + len);
    // Rows are counted as they arrive, not taken from the stream's header.
    ++b->rows;
    // A nonzero return would interrupt the decoding.
    return 0;
}
}  // namespace

std::optional<DecodedBitmap> DecodeT85(const unsigned char* data, unsigned int size,
                                       unsigned long widthBits) {
    DecodedBitmap b;
    b.widthBits = widthBits;
    // Working space for three lines, the most the template spans: 1024 pixels need 3 * 128 = 384
    // bytes.
    std::vector<unsigned char> buffer(3 * ((widthBits + 7) / 8));
    jbg85_dec_state d;
    jbg85_dec_init(&d, buffer.data(), buffer.size(), &CollectLine, &b);
    size_t used = 0;
    int result = jbg85_dec_in(&d, const_cast<unsigned char*>(data), size, &used);
    // A T.85 stream may still change its height after the last stripe, so the decoder can ask for
    // more input until jbg85_dec_end tells it that none follows.
    if (result == JBG_EAGAIN) result = jbg85_dec_end(&d);
    if (result != JBG_EOK) return std::nullopt;
    return b;
}
