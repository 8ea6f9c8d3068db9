// Byte-run routines sixteen bytes per SSE2 step; the bytes that do not fill a
// step go through the scalar build, which gives them the same result.
#include "Kernels.h"

#if JOVSIMD_HAVE_SSE2
#include <emmintrin.h>

namespace jovsimd::sse2 {
namespace {

// Width of one __m128i in bytes. Lengths split as n / 16 * 16 plus a tail, so n = 37 gives 32
// bytes in steps and 5 for the scalar build.
constexpr std::ptrdiff_t kStep = 16;

// The unaligned load lets callers pass any address, which the hole fills need for row + i - 1. All
// 16 bytes from p must be readable.
inline __m128i Load(const Byte* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(Byte* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Runs op over whole steps of two sources into the destination; returns the
// number of bytes done.
template <typename Op>
std::ptrdiff_t Steps2(const Byte* a, const Byte* b, Byte* d, std::ptrdiff_t n, Op op) {
    // Division truncates toward zero, so n = 37 gives 32, n = 15 gives 0 and n = -20 gives -16.
    const std::ptrdiff_t whole = n / kStep * kStep;
    // Both sources are loaded before the store, so d may be the same array as a or b.
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) Store(d + i, op(Load(a + i), Load(b + i)));
    // For n = -20, whole is -16, and returning that would move the caller's pointers back in front
    // of the arrays. Zero keeps them in place.
    return n > 0 ? whole : 0;
}

// One-source form of Steps2, for operations whose second operand is a constant captured in op. The
// result for negative n is also 0.
template <typename Op>
std::ptrdiff_t Steps1(const Byte* a, Byte* d, std::ptrdiff_t n, Op op) {
    const std::ptrdiff_t whole = n / kStep * kStep;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) Store(d + i, op(Load(a + i)));
    return n > 0 ? whole : 0;
}

}  // namespace

void AddValue(const Byte* source, Byte value, Byte* destination, std::ptrdiff_t n) {
    // The intrinsic takes a char; the cast keeps the bit pattern, so 200 still acts as 200 in the
    // unsigned addition below.
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    // The addition saturates: 100 + 200 gives 255, not 44.
    const std::ptrdiff_t done =
        Steps1(source, destination, n, [v](__m128i a) { return _mm_adds_epu8(a, v); });
    // Pointers and length move on by the same amount. For n >= 0 this leaves 0 to 15 bytes, and 0
    // when n is a multiple of 16.
    scalar::AddValue(source + done, value, destination + done, n - done);
}

void SubtractValue(const Byte* source, Byte value, Byte* destination, std::ptrdiff_t n) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    // Unsigned saturation stops at zero, so 100 - 200 gives 0 instead of wrapping to 156.
    const std::ptrdiff_t done =
        Steps1(source, destination, n, [v](__m128i a) { return _mm_subs_epu8(a, v); });
    scalar::SubtractValue(source + done, value, destination + done, n - done);
}

void Add(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    const std::ptrdiff_t done = Steps2(first, second, destination, n,
                                       [](__m128i a, __m128i b) { return _mm_adds_epu8(a, b); });
    scalar::Add(first + done, second + done, destination + done, n - done);
}

void Subtract(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    // The operand order matters here, unlike in Add: second is taken from first, and the result is
    // 0 wherever second is larger.
    const std::ptrdiff_t done = Steps2(first, second, destination, n,
                                       [](__m128i a, __m128i b) { return _mm_subs_epu8(a, b); });
    scalar::Subtract(first + done, second + done, destination + done, n - done);
}

void And(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    const std::ptrdiff_t done = Steps2(first, second, destination, n,
                                       [](__m128i a, __m128i b) { return _mm_and_si128(a, b); });
    scalar::And(first + done, second + done, destination + done, n - done);
}

void Or(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    const std::ptrdiff_t done = Steps2(first, second, destination, n,
                                       [](__m128i a, __m128i b) { return _mm_or_si128(a, b); });
    scalar::Or(first + done, second + done, destination + done, n - done);
}

void Xor(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    const std::ptrdiff_t done = Steps2(first, second, destination, n,
                                       [](__m128i a, __m128i b) { return _mm_xor_si128(a, b); });
    scalar::Xor(first + done, second + done, destination + done, n - done);
}

// ORs value into the destination bytes whose two source bytes are both zero and leaves the others
// as they were. The destination is therefore an input too and must hold defined bytes.
void SetZeroAs(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n,
               Byte value) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    const __m128i zero = _mm_setzero_si128();
    // These loops do not go through Steps2, so negative lengths are cut to zero here.
    const std::ptrdiff_t whole = n > 0 ? n / kStep * kStep : 0;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) {
        // A comparison gives 0xFF in equal bytes and 0x00 elsewhere, so the AND is 0xFF just where
        // both sources are zero.
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(Load(first + i), zero),
                                           _mm_cmpeq_epi8(Load(second + i), zero));
        // Bits are added, not replaced: an old byte of 1 with value 128 becomes 129. Where the
        // mask is zero the old byte is stored back.
        Store(destination + i, _mm_or_si128(Load(destination + i), _mm_and_si128(both, v)));
    }
    scalar::SetZeroAs(first + whole, second + whole, destination + whole, n - whole, value);
}

void SetGrayAs(const Byte* source, Byte* destination, std::ptrdiff_t n, Byte match, Byte value) {
    const __m128i m = _mm_set1_epi8(static_cast<char>(match));
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    const std::ptrdiff_t whole = n > 0 ? n / kStep * kStep : 0;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) {
        const __m128i eq = _mm_cmpeq_epi8(Load(source + i), m);
        // Selects per byte: matches take value, the rest keep the old destination. The two halves
        // never overlap, so OR joins them. Unlike SetZeroAs, the old byte is fully replaced.
        Store(destination + i,
              _mm_or_si128(_mm_and_si128(eq, v), _mm_andnot_si128(eq, Load(destination + i))));
    }
    scalar::SetGrayAs(source + whole, destination + whole, n - whole, match, value);
}

std::ptrdiff_t FindFirst(const Byte* data, std::ptrdiff_t n, Byte value) {
    if (n <= 0) return -1;
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    const std::ptrdiff_t whole = n / kStep * kStep;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) {
        // Bit k of the mask is set when byte i + k equals value.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load(data + i), v));
        // The lowest set bit is the earliest match in the step. The test must come first because
        // __builtin_ctz is undefined for 0.
        if (mask) return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
    const std::ptrdiff_t rest = scalar::FindFirst(data + whole, n - whole, value);
    // The scalar result counts from data + whole. With n = 40 and a match at 33, rest is 1 and the
    // answer is 32 + 1; a -1 must pass through without the offset.
    return rest < 0 ? -1 : whole + rest;
}

std::ptrdiff_t FindLast(const Byte* data, std::ptrdiff_t n, Byte value) {
    if (n <= 0) return -1;
    // Whole steps from the back, ending at the last byte; then the n mod 16
    // bytes at the front.
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    // With n = 40 front is 8, so the steps start at 24 and 8. With n below 16 front equals n, the
    // start is negative and the loop is skipped.
    const std::ptrdiff_t front = n % kStep;
    for (std::ptrdiff_t i = n - kStep; i >= front; i -= kStep) {
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load(data + i), v));
        // The highest set bit is the last match. For n = 40 and a match at 33, i is 24, bit 9 is
        // set, clz is 22, and 24 + 31 - 22 = 33.
        if (mask) return i + 31 - __builtin_clz(static_cast<unsigned>(mask));
    }
    // The front part begins at data itself, so its index needs no offset.
    return scalar::FindLast(data, front, value);
}

// ANDs the eight neighbours of each byte and ORs the result into it, so a 0 surrounded by 255
// becomes 255. The three source rows must be readable from index -1 to n. The destination must not
// be one of them, since the next step would read bytes already filled.
void HoleFillInterior(const Byte* above, const Byte* row, const Byte* below, Byte* destination,
                      std::ptrdiff_t n) {
    const std::ptrdiff_t whole = n > 0 ? n / kStep * kStep : 0;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) {
        // Loads shifted by -1, 0 and +1 put the left, middle and right neighbours of byte i + k
        // into the same lane k.
        __m128i around = _mm_and_si128(Load(above + i - 1), Load(above + i));
        around = _mm_and_si128(around, Load(above + i + 1));
        around = _mm_and_si128(around, Load(row + i - 1));
        around = _mm_and_si128(around, Load(row + i + 1));
        around = _mm_and_si128(around, Load(below + i - 1));
        around = _mm_and_si128(around, Load(below + i));
        around = _mm_and_si128(around, Load(below + i + 1));
        Store(destination + i, _mm_or_si128(Load(row + i), around));
    }
    scalar::HoleFillInterior(above + whole, row + whole, below + whole, destination + whole,
                             n - whole);
}

// Edge form of HoleFillInterior with five neighbours: left and right in the row itself, three in
// the one adjoining row. Both rows are read from index -1 to n.
void HoleFillEdgeRow(const Byte* row, const Byte* other, Byte* destination, std::ptrdiff_t n) {
    const std::ptrdiff_t whole = n > 0 ? n / kStep * kStep : 0;
    for (std::ptrdiff_t i = 0; i < whole; i += kStep) {
        __m128i around = _mm_and_si128(Load(row + i - 1), Load(row + i + 1));
        around = _mm_and_si128(around, Load(other + i - 1));
        around = _mm_and_si128(around, Load(other + i));
        around = _mm_and_si128(around, Load(other + i + 1));
        Store(destination + i, _mm_or_si128(Load(row + i), around));
    }
    scalar::HoleFillEdgeRow(row + whole, other + whole, destination + whole, n - whole);
}

}  // namespace jovsimd::sse2

#endif  // JOVSIMD_HAVE_SSE2
