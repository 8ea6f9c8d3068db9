#pragma once
// Double-precision point and direction of the support library.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace JovSupport {

/// The 10^-5 cube a coordinate falls into: floor(v * 100000) as a 64-bit int.
/// NaN and values beyond the int64 range give nullopt-like `valid` false.
struct QuantisedKey {
    std::int64_t qx = 0, qy = 0, qz = 0;
    bool valid = false;  ///< false when a coordinate is NaN or out of range
    bool operator==(const QuantisedKey& o) const {
        return valid && o.valid && qx == o.qx && qy == o.qy && qz == o.qz;
    }
};

class RHVector3 {
  public:
    double x = 0.0, y = 0.0, z = 0.0;

    RHVector3() = default;
    RHVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    /// Any three numbers (ints among them), each converted to double.
    template <typename A, typename B, typename C,
              typename = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                                          std::is_arithmetic_v<C>>>
    RHVector3(A x_, B y_, C z_)
        : x(static_cast<double>(x_)), y(static_cast<double>(y_)), z(static_cast<double>(z_)) {}

    double Length() const;
    /// Divides by the length unless it is 0 (then sets (0, 0, 0)); returns it.
    double Normalize();
    double Dot(const RHVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    RHVector3 Cross(const RHVector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    /// "(x y z)" with each coordinate as "%f".
    std::string ToString() const;

    /// The 10^-5 cube of the point; the exact value behind equality and welding.
    QuantisedKey Quantise() const;
    /// Hash of the quantised cube (x*5915587277 + y*1500450271 + z*3267000013,
    /// wrapping); used only to find keys, never to decide equality.
    static std::uint64_t HashKey(const QuantisedKey& k);

    RHVector3& operator+=(const RHVector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    RHVector3& operator-=(const RHVector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    RHVector3& operator*=(double f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
};

inline RHVector3 operator-(const RHVector3& a, const RHVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline RHVector3 operator+(const RHVector3& a, const RHVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline RHVector3 operator*(const RHVector3& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
inline RHVector3 operator*(double f, const RHVector3& a) {
    return {a.x * f, a.y * f, a.z * f};
}

/// Equal when both points fall into the same 10^-5 cube (floor of v * 1e5 per
/// axis). A NaN component equals nothing, not even itself.
bool operator==(const RHVector3& a, const RHVector3& b);
inline bool operator!=(const RHVector3& a, const RHVector3& b) {
    return !(a == b);
}

/// Exact double equality of all three components.
inline bool ExactlyEqual(const RHVector3& a, const RHVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// Hash functor over the quantised cube, for maps keyed on QuantisedKey.
struct QuantisedKeyHash {
    std::size_t operator()(const QuantisedKey& k) const {
        return static_cast<std::size_t>(RHVector3::HashKey(k));
    }
};

/// Single-precision triple of a support record.
struct Vector3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vector3f() = default;
    Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

}  // namespace JovSupport
