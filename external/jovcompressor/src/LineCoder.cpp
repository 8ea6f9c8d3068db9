#include "LineCoder.h"

#include <cstring>

namespace jovcompressor {
namespace {

// Zero bytes around a copied line: enough for the reads of Context at the
// left edge and for whole 64-bit words past the right one.
constexpr std::size_t kBefore = 16, kAfter = 32;

std::uint64_t BigEndian64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// 16 pixels from pixel q on (q may be as low as -8), the first one in the
// top bit.
unsigned Pixels16(const unsigned char* bits, long q) {
    const unsigned char* p = bits + (q >> 3);
    const std::uint32_t v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    return (v >> (8 - (q & 7))) & 0xffff;
}

}  // namespace

LineCoder::LineCoder(std::size_t rowBytes)
    : bytes_(rowBytes), width_(rowBytes * 8), words_((rowBytes + 7) / 8) {
    for (Line* line : {&slots_[0], &slots_[1], &slots_[2], &white_}) {
        line->storage.assign(kBefore + bytes_ + kAfter, 0);
        line->bits = line->storage.data() + kBefore;
        // A zero word in front stands for the edges left of the image.
        line->edges.assign(words_ + 2, 0);
    }
}

void LineCoder::Load(Line& target, const unsigned char* line) {
    unsigned char* bits = target.storage.data() + kBefore;
    std::memcpy(bits, line, bytes_);
    std::uint64_t* edges = target.edges.data() + 1;
    for (std::size_t k = 0; k <= words_; ++k) {
        const std::uint64_t x = BigEndian64(bits + 8 * k);
        const std::uint64_t left = (x >> 1) | (std::uint64_t(bits[8 * k - 1] & 1) << 63);
        edges[k] = x ^ left;
    }
}

// The template's context of pixel x and the pixel: bits 9..7 the line two
// above at x-1..x+1, bits 6..2 the line above at x-2..x+2, bits 1..0 this
// line at x-2 and x-1.
unsigned LineCoder::Context(long x, unsigned& pixel) const {
    const unsigned t0 = Pixels16(current_->bits, x - 2);
    const unsigned t1 = Pixels16(above_->bits, x - 2);
    const unsigned t2 = Pixels16(above2_->bits, x - 2);
    pixel = (t0 >> 13) & 1;
    return (((t2 >> 12) & 7) << 7) | ((t1 >> 11) << 2) | (t0 >> 14);
}

void LineCoder::Repeat() {
    above2_ = above_;
}

void LineCoder::Code(ArithEncoder& coder, const unsigned char* line) {
    Line* slot = &slots_[0];
    while (slot == above_ || slot == above2_) ++slot;
    Load(*slot, line);
    current_ = slot;

    // Pixel x has the context and value of pixel x-1 unless an edge lies at
    // x-2..x of this line, x-2..x+2 of the line above or x-1..x+1 of the
    // line two above. A run starts at each such x; q0, q1 and q2 gather the
    // edges that count at each of those offsets.
    const std::uint64_t* e0 = current_->edges.data() + 1;
    const std::uint64_t* e1 = above_->edges.data() + 1;
    const std::uint64_t* e2 = above2_->edges.data() + 1;
    std::uint64_t q0Before = 0, q2Before = 0;
    unsigned long runStart = 0;
    auto codeRun = [&](unsigned long end) {
        unsigned pixel = 0;
        const unsigned cx = Context(long(runStart), pixel);
        if (end - runStart == 1) {
            coder.Encode(cx, pixel);
        } else {
            coder.EncodeRun(cx, pixel, end - runStart);
        }
    };
    for (std::size_t k = 0; k < words_; ++k) {
        const std::uint64_t q0 = e0[k] | e1[k] | e2[k];  // offsets 0 and -1
        const std::uint64_t q2 = e0[k] | e1[k];          // offset -2
        const std::uint64_t q1 = e1[k] | e2[k];          // offset +1
        const std::uint64_t q1After = e1[k + 1] | e2[k + 1];
        std::uint64_t starts = q0 | (q0 >> 1) | (q0Before << 63) | (q2 >> 2) | (q2Before << 62) |
                               (q1 << 1) | (q1After >> 63) | (e1[k] << 2) | (e1[k + 1] >> 62);
        q0Before = q0;
        q2Before = q2;
        if (k == 0) starts |= std::uint64_t(1) << 63;
        const unsigned long left = width_ - 64 * k;
        if (left < 64) starts &= ~std::uint64_t(0) << (64 - left);
        while (starts) {
            const int offset = __builtin_clzll(starts);
            starts ^= std::uint64_t(1) << (63 - offset);
            const unsigned long x = 64 * k + unsigned(offset);
            if (x > runStart) codeRun(x);
            runStart = x;
        }
    }
    codeRun(width_);

    above2_ = above_;
    above_ = current_;
}

}  // namespace jovcompressor
