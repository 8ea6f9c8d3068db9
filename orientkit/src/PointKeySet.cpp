/*
 * Finds repeated points and undirected edges by comparing coordinates rounded to thousandths.
 * Coordinates become integers where they fit, and these keys go into an open-addressing table that
 * numbers them in order of insertion; the rest are compared as text. A point set starts as a short
 * list that is scanned, and moves into the table when the list is full. An edge set picks one of
 * three stores by the size of the coordinates. Both Insert methods return true only for the first
 * occurrence.
 */
#include "PointKeySet.h"

#include <algorithm>
#include <cmath>

#include "Rounding.h"
#include "platform/HugePages.h"

namespace jov::orient {
namespace {
// Below this the double m / 1000 lies within 1e-7 of the decimal it stands for,
// so its six-decimal text is exactly that decimal.
constexpr double kCompactLimit = 1e12;
}  // namespace

// The multiplication is done unsigned, so large or negative values wrap instead of overflowing.
// The result depends on the order in which the values are mixed in.
std::size_t MixHash(std::size_t h, std::int64_t v) {
    const auto x = static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull;
    return h ^ (static_cast<std::size_t>(x ^ (x >> 29)) + 0x7F4A7C15u + (h << 6) + (h >> 2));
}

// For example 1.5004 gives 1500, and both 0.0004 and -0.0004 give 0. On false the key may be
// partly filled and must not be used.
bool CompactPointKey(const Vec3& p, std::array<std::int64_t, 3>& key) {
    for (int i = 0; i < 3; ++i) {
        // The same rounding as MakePointKey: round(v * 1000), halves away from zero.
        const double m = std::round(p[i] * 1000.0);
        // Written as a negated test so that NaN fails it too; infinities and values too large for
        // the cast are turned away as well.
        if (!(std::fabs(m) <= kCompactLimit)) return false;
        key[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(m);  // -0 becomes 0
    }
    return true;
}

template <std::size_t N>
std::uint64_t FlatKeySet<N>::Hash(const Key& key) {
    std::uint64_t h = 0;
    for (std::int64_t v : key) h = MixHash(h, v);
    // Spread the bits, so that both the low bits (the slot) and the high
    // ones (the tag) vary.
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Rebuilds the table from keys_, so its old contents can be freed before the larger block is
// reserved. The slot count has to be a power of two, or the mask would not reach every slot.
template <std::size_t N>
void FlatKeySet<N>::Grow(std::size_t slots) {
    if (table_.capacity() < slots) {
        std::vector<std::uint64_t>().swap(table_);
        platform::ReserveOnHugePages(table_, slots);
    }
    table_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::uint64_t h = Hash(keys_[i]);
        std::size_t s = static_cast<std::size_t>(h) & mask;
        while (table_[s] != 0) s = (s + 1) & mask;
        // The upper half holds hash bits, the lower half the key's index plus 1, so that 0 can
        // mean an empty slot. Indices therefore have to stay below 32 bits.
        table_[s] = (h & 0xFFFFFFFF00000000ull) | (i + 1);
    }
}

template <std::size_t N>
void FlatKeySet<N>::Reserve(std::size_t n) {
    if (keys_.capacity() < n) platform::ReserveOnHugePages(keys_, n);
    // At least two slots per key, rounded up to a power of two: n = 100 gives 256. The table is
    // never made smaller here.
    std::size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    if (slots > table_.size()) Grow(slots);
}

template <std::size_t N>
std::pair<std::size_t, bool> FlatKeySet<N>::Place(const Key& key) {
    // Keeps the table at most half full, so each probe meets an empty slot and ends. With 16 slots
    // the ninth key makes 18 > 16 and doubles the table to 32.
    if (2 * (keys_.size() + 1) > table_.size()) Grow(std::max<std::size_t>(16, 2 * table_.size()));
    const std::size_t mask = table_.size() - 1;
    const std::uint64_t h = Hash(key);
    const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
    std::size_t s = static_cast<std::size_t>(h) & mask;
    while (table_[s] != 0) {
        const std::size_t index = (table_[s] & 0xFFFFFFFFull) - 1;
        // The tag comparison avoids reading keys_ for most other keys in the chain; equality is
        // still decided by the full key.
        if ((table_[s] & 0xFFFFFFFF00000000ull) == tag && keys_[index] == key)
            return {index, false};
        s = (s + 1) & mask;
    }
    keys_.push_back(key);
    table_[s] = tag | keys_.size();
    return {keys_.size() - 1, true};
}

// The template bodies are in this source file, so a key length other than 3 or 6 needs its own
// line here.
template class FlatKeySet<3>;
template class FlatKeySet<6>;

PointKeySet::Large& PointKeySet::Big() {
    if (!large_) large_ = std::make_unique<Large>();
    return *large_;
}

void PointKeySet::Reserve(std::size_t n) {
    if (n > kScanLimit) Big().hashed.Reserve(n);
}

bool PointKeySet::Insert(const Vec3& p) {
    Key key;
    if (!CompactPointKey(p, key)) return Big().texts.insert(MakePointKey(p)).second;
    // The large part may exist with an empty table, after Reserve or a text key, so the table's
    // size decides whether the short list is still in use.
    if (!large_ || large_->hashed.Size() == 0) {
        if (std::find(small_.begin(), small_.end(), key) != small_.end()) return false;
        if (small_.size() < kScanLimit) {
            small_.push_back(key);
            return true;
        }
        Large& big = Big();
        // All listed keys move at once; from then on the table is not empty and the list is no
        // longer searched.
        for (const Key& k : small_) big.hashed.Insert(k);
        small_.clear();
    }
    return large_->hashed.Insert(key);
}

void PointKeySet::Clear() {
    small_.clear();
    large_.reset();
}

namespace {
bool FitsInt32(const std::array<std::int64_t, 3>& k) {
    for (std::int64_t v : k)
        if (v < INT32_MIN || v > INT32_MAX) return false;
    return true;
}
// Narrowing lo to 32 unsigned bits stops a negative value from spreading ones over hi: Pack(1, -1)
// gives 0x1FFFFFFFF.
std::int64_t Pack(std::int64_t hi, std::int64_t lo) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(hi) << 32 |
                                     static_cast<std::uint32_t>(lo));
}
}  // namespace

bool EdgeKeySet::PackedKey(const Vec3& a, const Vec3& b, std::array<std::int64_t, 3>& key) {
    std::array<std::int64_t, 3> ka, kb;
    if (!CompactPointKey(a, ka) || !CompactPointKey(b, kb)) return false;
    // Ordering the ends gives a-b and b-a the same key.
    if (kb < ka) std::swap(ka, kb);
    if (!FitsInt32(ka) || !FitsInt32(kb)) return false;
    key = {Pack(ka[0], kb[0]), Pack(ka[1], kb[1]), Pack(ka[2], kb[2])};
    return true;
}

// Which store is used follows from the coordinates alone, in either direction, so a repeated edge
// meets its first copy in the same store. Packing works up to about 2147483.647 per coordinate.
bool EdgeKeySet::Insert(const Vec3& a, const Vec3& b) {
    std::array<std::int64_t, 3> packed;
    if (PackedKey(a, b, packed)) return packed_.Insert(packed);
    std::array<std::int64_t, 3> ka, kb;
    if (CompactPointKey(a, ka) && CompactPointKey(b, kb)) {
        if (kb < ka) std::swap(ka, kb);
        return hashed_.Insert({ka[0], ka[1], ka[2], kb[0], kb[1], kb[2]});
    }
    // The texts of two keys joined never equal those of two compact keys.
    const std::string ta = MakePointKey(a), tb = MakePointKey(b);
    return texts_.insert(std::min(ta + tb, tb + ta)).second;
}

void EdgeKeySet::Clear() {
    packed_.Clear();
    hashed_.Clear();
    texts_.clear();
}

}  // namespace jov::orient
