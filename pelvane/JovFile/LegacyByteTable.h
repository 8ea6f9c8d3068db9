#pragma once
// The byte substitution of the legacy segmented project file: every byte
// of a marker, length, count, type word or coordinate below 0x80 is read
// through this table; bytes of 0x80 and above stand for themselves.
//
// The table is this program's own: files of the older program that wrote
// this form need that program's table, which is not known here. Ours is a
// permutation of 0..127, so every byte has exactly one stored form.
#include <array>
#include <cstdint>

namespace LegacyByteTable {

/// Stored byte -> value, for stored bytes below 0x80.
constexpr std::array<std::uint8_t, 128> MakeDecodeTable() {
    std::array<std::uint8_t, 128> table{};
    for (int i = 0; i < 128; ++i) table[std::size_t(i)] = std::uint8_t((i * 37 + 11) % 128);
    return table;
}

inline constexpr std::array<std::uint8_t, 128> kDecode = MakeDecodeTable();

constexpr std::uint8_t Decode(std::uint8_t stored) {
    return stored < 0x80 ? kDecode[stored] : stored;
}

/// value -> stored byte: the inverse, for writers of test files.
constexpr std::uint8_t Encode(std::uint8_t value) {
    if (value >= 0x80) return value;
    for (int i = 0; i < 128; ++i) {
        if (kDecode[std::size_t(i)] == value) return std::uint8_t(i);
    }
    return value;
}

}  // namespace LegacyByteTable
