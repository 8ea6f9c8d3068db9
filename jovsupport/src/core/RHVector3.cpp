#include "core/RHVector3.h"

#include <cmath>
#include <cstdio>

namespace JovSupport {

namespace {

bool QuantiseAxis(double v, std::int64_t& out) {
    const double q = std::floor(v * 100000.0);
    // Beyond +-2^63 the cast is undefined; such points (and NaN) are unkeyed.
    if (!(q >= -9.2233720368547758e18 && q < 9.2233720368547758e18)) return false;
    out = static_cast<std::int64_t>(q);
    return true;
}

}  // namespace

double RHVector3::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

double RHVector3::Normalize() {
    const double len = Length();
    if (len != 0.0) {
        x /= len;
        y /= len;
        z /= len;
    } else {
        x = y = z = 0.0;
    }
    return len;
}

std::string RHVector3::ToString() const {
    const int n = std::snprintf(nullptr, 0, "(%f %f %f)", x, y, z);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "(%f %f %f)", x, y, z);
    return text;
}

QuantisedKey RHVector3::Quantise() const {
    QuantisedKey k;
    k.valid = QuantiseAxis(x, k.qx) && QuantiseAxis(y, k.qy) && QuantiseAxis(z, k.qz);
    return k;
}

std::uint64_t RHVector3::HashKey(const QuantisedKey& k) {
    return static_cast<std::uint64_t>(k.qy) * 1500450271ULL +
           static_cast<std::uint64_t>(k.qz) * 3267000013ULL +
           static_cast<std::uint64_t>(k.qx) * 5915587277ULL;
}

bool operator==(const RHVector3& a, const RHVector3& b) {
    // Compared on the exact quantised cube: a folded key could make two
    // distinct cubes equal.
    return a.Quantise() == b.Quantise();
}

}  // namespace JovSupport
