#include "SoupCorners.h"

#include <cstdint>
#include <cstring>

#include "platform/HugePages.h"

namespace jov::orient {
namespace {

// A distinct corner: its coordinate bits and its position among the
// distinct corners plus one (0 marks a free slot).
struct Slot {
    std::uint32_t bits[3];
    std::uint32_t rankPlusOne;
};

std::uint64_t Hash(const std::uint32_t* bits) {
    std::uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^
                      bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

class CornerTable {
  public:
    explicit CornerTable(std::size_t expected) {
        std::size_t size = 1024;
        while (size < 2 * expected) size *= 2;
        Resize(size);
    }
    /// Asks for the slot of a corner to come into the cache.
    void Prefetch(const std::uint32_t* bits) const {
        __builtin_prefetch(&slots_[Hash(bits) >> shift_]);
    }
    /// True when the corner is new.
    bool Insert(const std::uint32_t* bits) {
        if (2 * (used_ + 1) > slots_.size()) Resize(2 * slots_.size());
        std::size_t s = Hash(bits) >> shift_;
        for (;;) {
            Slot& slot = slots_[s];
            if (slot.rankPlusOne == 0) {
                std::memcpy(slot.bits, bits, sizeof slot.bits);
                slot.rankPlusOne = static_cast<std::uint32_t>(++used_);
                return true;
            }
            if (slot.bits[0] == bits[0] && slot.bits[1] == bits[1] && slot.bits[2] == bits[2])
                return false;
            s = (s + 1) & (slots_.size() - 1);
        }
    }

  private:
    void Resize(std::size_t size) {
        std::vector<Slot> old;
        old.swap(slots_);
        platform::ReserveOnHugePages(slots_, size);
        slots_.assign(size, Slot{});
        shift_ = 64;
        for (std::size_t s = size; s > 1; s /= 2) --shift_;
        for (const Slot& slot : old) {
            if (slot.rankPlusOne == 0) continue;
            std::size_t s = Hash(slot.bits) >> shift_;
            while (slots_[s].rankPlusOne != 0) s = (s + 1) & (size - 1);
            slots_[s] = slot;
        }
    }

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
    CornerTable table(count / 6 + 1);
    std::vector<std::uint32_t> firsts;
    platform::ReserveOnHugePages(firsts, count / 4 + 1);
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits[3];
        if (i + kAhead < count) {
            std::memcpy(bits, soup + 3 * (i + kAhead), sizeof bits);
            table.Prefetch(bits);
        }
        std::memcpy(bits, soup + 3 * i, sizeof bits);
        if (table.Insert(bits)) firsts.push_back(static_cast<std::uint32_t>(i));
    }
    platform::ReserveOnHugePages(out, 3 * firsts.size());
    out.resize(3 * firsts.size());
    for (std::size_t k = 0; k < firsts.size(); ++k)
        for (int c = 0; c < 3; ++c) out[3 * k + c] = soup[3 * std::size_t(firsts[k]) + c];
    return out;
}

}  // namespace jov::orient
