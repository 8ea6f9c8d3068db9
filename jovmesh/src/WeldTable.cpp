/*
 * Keeps weld entries in a power-of-two slot array with linear probing, so masking the hash gives
 * the start slot. A negative value marks a free slot, so candidates must be zero or positive.
 */
#include "WeldTable.h"

namespace jovmesh {

WeldTable::WeldTable(std::size_t expected) {
    // Twice the expected count at least, so that many entries never trigger Grow: 100 gives 256
    // slots.
    std::size_t capacity = 64;
    while (capacity < expected * 2) capacity <<= 1;
    slots_.assign(capacity, Slot{0, 0, -1});
    mask_ = capacity - 1;
}

std::uint64_t WeldTable::Hash(std::uint32_t cell, std::uint64_t key) {
    std::uint64_t h = key ^ (std::uint64_t(cell) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

void WeldTable::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{0, 0, -1});
    mask_ = slots_.size() - 1;
    // The entries are already distinct, so only a free slot is sought, and used_ stays the same.
    for (const Slot& s : old) {
        if (s.value < 0) continue;
        std::size_t i = Hash(s.cell, s.key) & mask_;
        while (slots_[i].value >= 0) i = (i + 1) & mask_;
        slots_[i] = s;
    }
}

std::int32_t WeldTable::FindOrInsert(std::uint32_t cell, std::uint64_t key,
                                     std::int32_t candidate) {
    // Staying at most half full guarantees a free slot to end the probe: with 64 slots and 32
    // entries, the next call doubles the table.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = Hash(cell, key) & mask_;
    while (slots_[i].value >= 0) {
        if (slots_[i].key == key && slots_[i].cell == cell) return slots_[i].value;
        i = (i + 1) & mask_;
    }
    slots_[i] = Slot{key, cell, candidate};
    ++used_;
    return candidate;
}

}  // namespace jovmesh
