#include "SoupCorners.h"

#include <cstdint>
#include <cstring>

#include "platform/HugePages.h"

namespace jov::orient {
namespace {

std::uint64_t Hash(const std::uint32_t* bits) {
    std::uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^
                      bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// The distinct corners met so far, each by its position in the soup plus one
// (0 marks a free slot) and the low half of its hash: eight bytes a slot
// keep the table small, and the soup is read only where the hashes agree.
class CornerTable {
  public:
    CornerTable(const float* soup, std::size_t expected) : soup_(soup) {
        std::size_t size = 1024;
        while (size < 2 * expected) size *= 2;
        Resize(size);
    }
    /// Asks for the slot of a corner of hash h to come into the cache.
    void Prefetch(std::uint64_t h) const { __builtin_prefetch(&slots_[h >> shift_]); }
    /// True when corner i, of bits and hash h, is new.
    bool Insert(std::uint32_t i, const std::uint32_t* bits, std::uint64_t h) {
        if (2 * (used_ + 1) > slots_.size()) Resize(2 * slots_.size());
        const auto tag = static_cast<std::uint32_t>(h);
        std::size_t s = h >> shift_;
        for (;;) {
            Slot& slot = slots_[s];
            if (slot.positionPlusOne == 0) {
                slot = Slot{tag, i + 1};
                ++used_;
                return true;
            }
            if (slot.tag == tag && std::memcmp(soup_ + 3 * std::size_t(slot.positionPlusOne - 1),
                                               bits, 3 * sizeof(float)) == 0)
                return false;
            s = (s + 1) & (slots_.size() - 1);
        }
    }

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t positionPlusOne = 0;
    };
    void Resize(std::size_t size) {
        std::vector<Slot> old;
        old.swap(slots_);
        platform::ReserveOnHugePages(slots_, size);
        slots_.assign(size, Slot{});
        shift_ = 64;
        for (std::size_t s = size; s > 1; s /= 2) --shift_;
        for (const Slot& slot : old) {
            if (slot.positionPlusOne == 0) continue;
            std::uint32_t bits[3];
            std::memcpy(bits, soup_ + 3 * std::size_t(slot.positionPlusOne - 1), sizeof bits);
            std::size_t s = Hash(bits) >> shift_;
            while (slots_[s].positionPlusOne != 0) s = (s + 1) & (size - 1);
            slots_[s] = slot;
        }
    }

    const float* soup_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    int shift_ = 64;
};

}  // namespace

std::vector<double> DistinctSoupCorners(const float* soup, std::size_t count) {
    std::vector<double> out;
    if (!soup || count == 0) return out;
    // Soups repeat every corner about six times, close together, so the table
    // of about a sixth of the corners stays warm in the cache.
    CornerTable table(soup, count / 6 + 1);
    std::vector<std::uint32_t> firsts;
    platform::ReserveOnHugePages(firsts, count / 4 + 1);
    constexpr std::size_t kAhead = 16;
    std::uint64_t hashes[kAhead];
    const auto hashOf = [soup](std::size_t i) {
        std::uint32_t bits[3];
        std::memcpy(bits, soup + 3 * i, sizeof bits);
        return Hash(bits);
    };
    for (std::size_t i = 0; i < kAhead && i < count; ++i) hashes[i] = hashOf(i);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t h = hashes[i % kAhead];
        if (i + kAhead < count) {
            hashes[i % kAhead] = hashOf(i + kAhead);
            table.Prefetch(hashes[i % kAhead]);
        }
        std::uint32_t bits[3];
        std::memcpy(bits, soup + 3 * i, sizeof bits);
        if (table.Insert(static_cast<std::uint32_t>(i), bits, h))
            firsts.push_back(static_cast<std::uint32_t>(i));
    }
    platform::ReserveOnHugePages(out, 3 * firsts.size());
    out.resize(3 * firsts.size());
    for (std::size_t k = 0; k < firsts.size(); ++k)
        for (int c = 0; c < 3; ++c) out[3 * k + c] = soup[3 * std::size_t(firsts[k]) + c];
    return out;
}

}  // namespace jov::orient
