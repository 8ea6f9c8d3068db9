#include "Crc32.h"

#include <array>

namespace jovfile {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// a * b modulo the polynomial, both in the reflected bit order (bit 31 is x^0).
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

uint32_t Crc32Zeros(uint32_t crc, uint64_t count) {
    // A zero byte multiplies the register by x^8; count of them by
    // x^(8 count), built from the squares x^(2^k).
    uint32_t power = 1u << 31;   // x^0
    uint32_t square = 1u << 23;  // x^8
    for (; count != 0; count >>= 1) {
        if (count & 1) power = MultiplyModP(power, square);
        square = MultiplyModP(square, square);
    }
    return ~MultiplyModP(power, ~crc);
}

}  // namespace jovfile
