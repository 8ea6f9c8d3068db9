#pragma once
// The adaptive binary arithmetic coder of ITU-T T.82 (clause 6.8 and
// Table 24), writing its bytes (PSCD) with 0xFF stuffed by 0x00.
#include <cstdint>

#include "ByteSink.h"

namespace jovcompressor {

class ArithEncoder {
  public:
    /// Contexts of the three-line template and the TPBON pseudo pixel.
    static constexpr int kContexts = 1024;

    explicit ArithEncoder(ByteSink& out) : out_(out) {
        for (unsigned char& s : state_) s = 0;
    }

    /// Starts a stripe's PSCD; the probability states carry over.
    void Start() {
        c_ = 0;
        a_ = 0x10000;
        sc_ = 0;
        ct_ = 11;
        buffer_ = -1;
    }

    void Encode(unsigned cx, unsigned pixel) {
        unsigned char& st = state_[cx];
        const unsigned ss = st & 0x7f;
        const std::uint32_t lsz = kLsz[ss];
        if (((pixel << 7) ^ st) & 0x80) {
            // Less probable symbol; the larger half goes to it when the
            // intervals would be inverted.
            if ((a_ -= lsz) >= lsz) {
                c_ += a_;
                a_ = lsz;
            }
            st = static_cast<unsigned char>((st & 0x80) ^ kNlps[ss]);
        } else {
            if ((a_ -= lsz) & 0xffff8000u) return;
            if (a_ < lsz) {
                c_ += a_;
                a_ = lsz;
            }
            st = static_cast<unsigned char>((st & 0x80) | kNmps[ss]);
        }
        Renormalise();
    }

    /// Codes count pixels of one value in one context: the same bytes as
    /// count calls of Encode, one step per renormalisation while the pixel
    /// is the context's more probable symbol (A falls by the same Qe each
    /// time, so the symbols left before A drops under 0x8000 are a quotient).
    void EncodeRun(unsigned cx, unsigned pixel, unsigned long count) {
        unsigned char& st = state_[cx];
        while (count > 0) {
            if (((pixel << 7) ^ st) & 0x80) {
                Encode(cx, pixel);
                --count;
                continue;
            }
            const unsigned ss = st & 0x7f;
            const std::uint32_t lsz = kLsz[ss];
            // A >= 0x8000 between symbols; the k-th MPS brings it below.
            const unsigned long k = (a_ - 0x8000) / lsz + 1;
            if (k > count) {
                a_ -= static_cast<std::uint32_t>(count * lsz);
                return;
            }
            a_ -= static_cast<std::uint32_t>(k * lsz);
            count -= k;
            if (a_ < lsz) {
                c_ += a_;
                a_ = lsz;
            }
            st = static_cast<unsigned char>((st & 0x80) | kNmps[ss]);
            Renormalise();
        }
    }

    /// Ends the PSCD with the fewest bytes that decode to what was coded.
    void Flush() {
        std::uint64_t temp = (a_ - 1 + c_) & 0xffff0000u;
        c_ = temp < c_ ? temp + 0x8000 : temp;
        c_ <<= ct_;
        if (c_ & 0xf8000000u) {
            // A last carry into the buffered byte.
            if (buffer_ >= 0) {
                PutEscaped(static_cast<unsigned char>(buffer_ + 1));
            }
            if (c_ & 0x7fff800u) {
                for (; sc_; --sc_) out_.Put(0x00);
            }
        } else {
            if (buffer_ >= 0) out_.Put(static_cast<unsigned char>(buffer_));
            for (; sc_; --sc_) {
                out_.Put(0xff);
                out_.Put(0x00);
            }
        }
        if (c_ & 0x7fff800u) {
            PutEscaped(static_cast<unsigned char>((c_ >> 19) & 0xff));
            if (c_ & 0x7f800u) PutEscaped(static_cast<unsigned char>((c_ >> 11) & 0xff));
        }
    }

  private:
    void PutEscaped(unsigned char byte) {
        out_.Put(byte);
        if (byte == 0xff) out_.Put(0x00);
    }

    // Doubles A until it is at least 0x8000, several doublings per step, and
    // hands over a byte of C each time the shift counter runs out.
    void Renormalise() {
        int shift = __builtin_clz(a_) - 16;
        while (shift >= ct_) {
            a_ <<= ct_;
            c_ <<= ct_;
            shift -= ct_;
            ByteOut();
            ct_ = 8;
        }
        a_ <<= shift;
        c_ <<= shift;
        ct_ -= shift;
    }

    void ByteOut() {
        const std::uint64_t temp = c_ >> 19;
        if (temp & 0xffffff00u) {
            // A carry: it ends in the buffered byte, the 0xFF bytes held
            // back become 0x00.
            if (buffer_ >= 0) {
                ++buffer_;
                PutEscaped(static_cast<unsigned char>(buffer_));
            }
            for (; sc_; --sc_) out_.Put(0x00);
            buffer_ = static_cast<int>(temp & 0xff);
        } else if (temp == 0xff) {
            ++sc_;  // may still take a carry
        } else {
            if (buffer_ >= 0) out_.Put(static_cast<unsigned char>(buffer_));
            for (; sc_; --sc_) {
                out_.Put(0xff);
                out_.Put(0x00);
            }
            buffer_ = static_cast<int>(temp);
        }
        c_ &= 0x7ffff;
    }

    static constexpr std::uint16_t kLsz[113] = {
        0x5a1d, 0x2586, 0x1114, 0x080b, 0x03d8, 0x01da, 0x00e5, 0x006f, 0x0036, 0x001a, 0x000d,
        0x0006, 0x0003, 0x0001, 0x5a7f, 0x3f25, 0x2cf2, 0x207c, 0x17b9, 0x1182, 0x0cef, 0x09a1,
        0x072f, 0x055c, 0x0406, 0x0303, 0x0240, 0x01b1, 0x0144, 0x00f5, 0x00b7, 0x008a, 0x0068,
        0x004e, 0x003b, 0x002c, 0x5ae1, 0x484c, 0x3a0d, 0x2ef1, 0x261f, 0x1f33, 0x19a8, 0x1518,
        0x1177, 0x0e74, 0x0bfb, 0x09f8, 0x0861, 0x0706, 0x05cd, 0x04de, 0x040f, 0x0363, 0x02d4,
        0x025c, 0x01f8, 0x01a4, 0x0160, 0x0125, 0x00f6, 0x00cb, 0x00ab, 0x008f, 0x5b12, 0x4d04,
        0x412c, 0x37d8, 0x2fe8, 0x293c, 0x2379, 0x1edf, 0x1aa9, 0x174e, 0x1424, 0x119c, 0x0f6b,
        0x0d51, 0x0bb6, 0x0a40, 0x5832, 0x4d1c, 0x438e, 0x3bdd, 0x34ee, 0x2eae, 0x299a, 0x2516,
        0x5570, 0x4ca9, 0x44d9, 0x3e22, 0x3824, 0x32b4, 0x2e17, 0x56a8, 0x4f46, 0x47e5, 0x41cf,
        0x3c3d, 0x375e, 0x5231, 0x4c0f, 0x4639, 0x415e, 0x5627, 0x50e7, 0x4b85, 0x5597, 0x504f,
        0x5a10, 0x5522, 0x59eb};
    static constexpr unsigned char kNmps[113] = {
        1,  2,  3,  4,  5,   6,  7,   8,   9,   10, 11,  12,  13,  13,  15,  16,  17,  18, 19,
        20, 21, 22, 23, 24,  25, 26,  27,  28,  29, 30,  31,  32,  33,  34,  35,  9,   37, 38,
        39, 40, 41, 42, 43,  44, 45,  46,  47,  48, 49,  50,  51,  52,  53,  54,  55,  56, 57,
        58, 59, 60, 61, 62,  63, 32,  65,  66,  67, 68,  69,  70,  71,  72,  73,  74,  75, 76,
        77, 78, 79, 48, 81,  82, 83,  84,  85,  86, 87,  71,  89,  90,  91,  92,  93,  94, 86,
        96, 97, 98, 99, 100, 93, 102, 103, 104, 99, 106, 107, 103, 109, 107, 111, 109, 111};
    // The next state after an LPS; the top bit says that MPS and LPS swap.
    static constexpr unsigned char kNlps[113] = {
        129, 14,  16,  18,  20,  23, 25,  28,  30,  33,  35,  9,   10,  12,  143, 36,  38,  39,  40,
        42,  43,  45,  46,  48,  49, 51,  52,  54,  56,  57,  59,  60,  62,  63,  32,  33,  165, 64,
        65,  67,  68,  69,  70,  72, 73,  74,  75,  77,  78,  79,  48,  50,  50,  51,  52,  53,  54,
        55,  56,  57,  58,  59,  61, 61,  193, 80,  81,  82,  83,  84,  86,  87,  87,  72,  72,  74,
        74,  75,  77,  77,  208, 88, 89,  90,  91,  92,  93,  86,  216, 95,  96,  97,  99,  99,  93,
        223, 101, 102, 103, 104, 99, 105, 106, 107, 103, 233, 108, 109, 110, 111, 238, 112, 240};

    ByteSink& out_;
    unsigned char state_[kContexts];  // MPS in the top bit, state index below
    std::uint64_t c_ = 0;
    std::uint32_t a_ = 0x10000;
    long sc_ = 0;
    int ct_ = 11;
    int buffer_ = -1;
};

}  // namespace jovcompressor
