#include "SoupCorners.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

constexpr std::size_t kAhead = 16;

std::uint64_t HashAt(const float* soup, std::size_t i) {
    std::uint32_t bits[3];
    std::memcpy(bits, soup + 3 * i, sizeof bits);
    return Hash(bits);
}

// Calls take(i) for each corner i of at(0) .. at(n - 1) that is new to the
// table, in that order.
template <class At, class Take>
void InsertAll(const float* soup, CornerTable& table, std::size_t n, const At& at,
               const Take& take) {
    std::uint64_t hashes[kAhead];
    for (std::size_t k = 0; k < kAhead && k < n; ++k) hashes[k] = HashAt(soup, at(k));
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t h = hashes[k % kAhead];
        if (k + kAhead < n) {
            hashes[k % kAhead] = HashAt(soup, at(k + kAhead));
            table.Prefetch(hashes[k % kAhead]);
        }
        const std::size_t i = at(k);
        std::uint32_t bits[3];
        std::memcpy(bits, soup + 3 * i, sizeof bits);
        if (table.Insert(static_cast<std::uint32_t>(i), bits, h)) take(i);
    }
}

}  // namespace

std::vector<double> DistinctSoupCorners(const float* soup, std::size_t count) {
    std::vector<double> out;
    if (!soup || count == 0) return out;
    // The first appearances within each of runs stretches of the soup, a
    // thread each. Those of the first stretch are first in the soup; one of
    // a later stretch is when no earlier stretch has its value, which one
    // pass over them in order tells with the first stretch's table.
    const std::size_t runs =
        count >= 65536 ? static_cast<std::size_t>(std::max(1, omp_get_max_threads())) : 1;
    std::vector<std::vector<std::uint32_t>> firsts(runs);
    std::unique_ptr<CornerTable> seen;
#pragma omp parallel for schedule(static, 1) if (runs > 1)
    for (std::size_t r = 0; r < runs; ++r) {
        const std::size_t begin = count * r / runs, end = count * (r + 1) / runs;
        // Soups repeat every corner about six times, close together.
        auto table = std::make_unique<CornerTable>(soup, (r == 0 ? count : end - begin) / 6 + 1);
        std::vector<std::uint32_t>& list = firsts[r];
        platform::ReserveOnHugePages(list, (end - begin) / 4 + 1);
        InsertAll(
            soup, *table, end - begin, [begin](std::size_t k) { return begin + k; },
            [&list](std::size_t i) { list.push_back(static_cast<std::uint32_t>(i)); });
        if (r == 0) seen = std::move(table);
    }
    std::size_t most = 0;
    for (const auto& list : firsts) most += list.size();
    std::vector<std::uint32_t>& all = firsts[0];
    all.reserve(most);
    for (std::size_t r = 1; r < runs; ++r) {
        const std::vector<std::uint32_t>& list = firsts[r];
        InsertAll(
            soup, *seen, list.size(), [&list](std::size_t k) { return std::size_t(list[k]); },
            [&all](std::size_t i) { all.push_back(static_cast<std::uint32_t>(i)); });
        std::vector<std::uint32_t>().swap(firsts[r]);
    }
    seen.reset();
    platform::ReserveOnHugePages(out, 3 * all.size());
    out.resize(3 * all.size());
    const auto total = static_cast<std::ptrdiff_t>(all.size());
#pragma omp parallel for schedule(static) if (runs > 1 && total >= 65536)
    for (std::ptrdiff_t k = 0; k < total; ++k)
        for (std::size_t c = 0; c < 3; ++c)
            out[3 * std::size_t(k) + c] = soup[3 * std::size_t(all[std::size_t(k)]) + c];
    return out;
}

}  // namespace jov::orient
