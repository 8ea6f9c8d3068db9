// Byte-run routines one byte at a time: the reference for the SSE2 build and
// the path for other processors.
#include "Kernels.h"

namespace jovsimd::scalar {
namespace {

// The operands are promoted to int, so a + b reaches its true sum before the compare: 200 + 100 is
// 300 and gives 255, where byte arithmetic would wrap to 44.
inline Byte AddSaturated(Byte a, Byte b) {
    return a + b > 255 ? Byte{255} : Byte(a + b);
}
inline Byte SubtractSaturated(Byte a, Byte b) {
    // Comparing first keeps the difference from going below zero: 10 - 30 gives 0, not 236.
    return a > b ? Byte(a - b) : Byte{0};
}

}  // namespace

void AddValue(const Byte* source, Byte value, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = AddSaturated(source[i], value);
}

void SubtractValue(const Byte* source, Byte value, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = SubtractSaturated(source[i], value);
}

void Add(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = AddSaturated(first[i], second[i]);
}

void Subtract(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = SubtractSaturated(first[i], second[i]);
}

void And(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = first[i] & second[i];
}

void Or(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = first[i] | second[i];
}

void Xor(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) destination[i] = first[i] ^ second[i];
}

void SetZeroAs(const Byte* first, const Byte* second, Byte* destination, std::ptrdiff_t n,
               Byte value) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // The value is ORed in, so bits already set in destination survive, and bytes where either
        // source is non-zero stay as they are.
        if (first[i] == 0 && second[i] == 0) destination[i] |= value;
    }
}

void SetGrayAs(const Byte* source, Byte* destination, std::ptrdiff_t n, Byte match, Byte value) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // Bytes that do not match leave destination untouched, so it must hold meaningful data
        // beforehand.
        if (source[i] == match) destination[i] = value;
    }
}

std::ptrdiff_t FindFirst(const Byte* data, std::ptrdiff_t n, Byte value) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        if (data[i] == value) return i;
    }
    return -1;
}

std::ptrdiff_t FindLast(const Byte* data, std::ptrdiff_t n, Byte value) {
    // The index is signed, so the loop can step to -1 and end; with n = 0 it does not run at all.
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
        if (data[i] == value) return i;
    }
    return -1;
}

void HoleFillInterior(const Byte* above, const Byte* row, const Byte* below, Byte* destination,
                      std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // Reads one byte before and one past the run in all three rows, so those bytes must exist.
        const Byte around = above[i - 1] & above[i] & above[i + 1] & row[i - 1] & row[i + 1] &
                            below[i - 1] & below[i] & below[i + 1];
        // A bit is filled when all eight neighbours have it. destination must not be row, or the
        // next pixel would see a filled left neighbour.
        destination[i] = row[i] | around;
    }
}

void HoleFillEdgeRow(const Byte* row, const Byte* other, Byte* destination, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // With one adjacent row, five neighbours decide.
        const Byte around = row[i - 1] & row[i + 1] & other[i - 1] & other[i] & other[i + 1];
        destination[i] = row[i] | around;
    }
}

}  // namespace jovsimd::scalar
