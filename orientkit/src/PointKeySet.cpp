#include "PointKeySet.h"

#include <algorithm>
#include <cmath>

#include "Rounding.h"

namespace jov::orient {
namespace {
// Below this the double m / 1000 lies within 1e-7 of the decimal it stands for,
// so its six-decimal text is exactly that decimal.
constexpr double kCompactLimit = 1e12;

std::size_t Mix(std::size_t h, std::int64_t v) {
    const auto x = static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull;
    return h ^ (static_cast<std::size_t>(x ^ (x >> 29)) + 0x7F4A7C15u + (h << 6) + (h >> 2));
}
}  // namespace

bool CompactPointKey(const Vec3& p, std::array<std::int64_t, 3>& key) {
    for (int i = 0; i < 3; ++i) {
        // The same rounding as MakePointKey: round(v * 1000), halves away from zero.
        const double m = std::round(p[i] * 1000.0);
        if (!(std::fabs(m) <= kCompactLimit)) return false;
        key[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(m);  // -0 becomes 0
    }
    return true;
}

std::size_t PointKeySet::Hash::operator()(const Key& k) const {
    return Mix(Mix(Mix(0, k[0]), k[1]), k[2]);
}

bool PointKeySet::Insert(const Vec3& p) {
    Key key;
    if (!CompactPointKey(p, key)) return texts_.insert(MakePointKey(p)).second;
    if (hashed_.empty()) {
        if (std::find(small_.begin(), small_.end(), key) != small_.end()) return false;
        if (small_.size() < kScanLimit) {
            small_.push_back(key);
            return true;
        }
        hashed_.insert(small_.begin(), small_.end());
        small_.clear();
    }
    return hashed_.insert(key).second;
}

void PointKeySet::Clear() {
    small_.clear();
    hashed_.clear();
    texts_.clear();
}

std::size_t EdgeKeySet::Hash::operator()(const Key& k) const {
    std::size_t h = 0;
    for (std::int64_t v : k) h = Mix(h, v);
    return h;
}

bool EdgeKeySet::Insert(const Vec3& a, const Vec3& b) {
    std::array<std::int64_t, 3> ka, kb;
    if (CompactPointKey(a, ka) && CompactPointKey(b, kb)) {
        const Key ab{ka[0], ka[1], ka[2], kb[0], kb[1], kb[2]};
        const Key ba{kb[0], kb[1], kb[2], ka[0], ka[1], ka[2]};
        const bool grew = hashed_.insert(ab).second;
        const bool grewReverse = hashed_.insert(ba).second;
        return grew || grewReverse;
    }
    // The texts of two keys joined never equal those of two compact keys.
    const std::string ta = MakePointKey(a), tb = MakePointKey(b);
    const bool grew = texts_.insert(ta + tb).second;
    const bool grewReverse = texts_.insert(tb + ta).second;
    return grew || grewReverse;
}

void EdgeKeySet::Clear() {
    hashed_.clear();
    texts_.clear();
}

}  // namespace jov::orient
