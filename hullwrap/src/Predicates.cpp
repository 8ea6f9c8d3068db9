/*
 * Finds the exact sign of an orientation determinant in space or in a coordinate plane. Each
 * public test first works in plain doubles and accepts the sign once the value exceeds a bound
 * proportional to the magnitudes of its products; otherwise it starts again from the input
 * coordinates with expansions. Those rest on TwoSum and fma, which recover each rounding error, so
 * sums and products lose nothing and the last component tells the sign.
 */
#include "Predicates.h"

#include <cmath>
#include <vector>

namespace jov::hull {
namespace {

constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
constexpr double kOrient3dBound = (7.0 + 56.0 * kEpsilon) * kEpsilon;
constexpr double kOrient2dBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;

// An expansion: non-overlapping components in increasing magnitude, zeros
// left out; its value is their exact sum.
using Expansion = std::vector<double>;

// Sets x to the rounded sum and y to its rounding error, so x + y equals a + b exactly, whichever
// operand is larger. For a = 1 and b = 2^-60, x is 1, bv is 0 and y is 2^-60. Value-changing
// floating-point optimisation would break this.
void TwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// Carries the running sum upwards from the smallest component and stores the error left at each
// step, so the order of magnitude holds and the largest part comes last.
Expansion Grow(const Expansion& e, double b) {
    Expansion h;
    h.reserve(e.size() + 1);
    double q = b;
    for (double component : e) {
        double sum, err;
        TwoSum(q, component, sum, err);
        if (err != 0) h.push_back(err);
        q = sum;
    }
    if (q != 0) h.push_back(q);
    return h;
}

Expansion Sum(Expansion e, const Expansion& f) {
    for (double component : f) e = Grow(e, component);
    return e;
}

Expansion Negate(Expansion e) {
    for (double& component : e) component = -component;
    return e;
}

Expansion Scale(const Expansion& e, double b) {
    Expansion h;
    for (double component : e) {
        const double p = component * b;
        // The fused operation rounds only once, which yields the exact error of the product p.
        const double err = std::fma(component, b, -p);
        if (err != 0) h = Grow(h, err);
        if (p != 0) h = Grow(h, p);
    }
    return h;
}

Expansion Product(const Expansion& e, const Expansion& f) {
    Expansion h;
    for (double component : f) h = Sum(h, Scale(e, component));
    return h;
}

Expansion Difference(double a, double b) {
    double x, y;
    TwoSum(a, -b, x, y);
    Expansion e;
    if (y != 0) e.push_back(y);
    if (x != 0) e.push_back(x);
    return e;
}

int Sign(const Expansion& e) {
    if (e.empty()) return 0;
    // The last component outweighs all smaller ones together, so its sign is that of the whole
    // sum.
    return e.back() > 0 ? 1 : (e.back() < 0 ? -1 : 0);
}

int SignOf(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int Orient3dExact(const double* a, const double* b, const double* c, const double* d) {
    const Expansion adx = Difference(a[0], d[0]), ady = Difference(a[1], d[1]),
                    adz = Difference(a[2], d[2]);
    const Expansion bdx = Difference(b[0], d[0]), bdy = Difference(b[1], d[1]),
                    bdz = Difference(b[2], d[2]);
    const Expansion cdx = Difference(c[0], d[0]), cdy = Difference(c[1], d[1]),
                    cdz = Difference(c[2], d[2]);
    const Expansion bc = Sum(Product(bdy, cdz), Negate(Product(bdz, cdy)));
    const Expansion ca = Sum(Product(cdy, adz), Negate(Product(cdz, ady)));
    const Expansion ab = Sum(Product(ady, bdz), Negate(Product(adz, bdy)));
    const Expansion det = Sum(Sum(Product(adx, bc), Product(bdx, ca)), Product(cdx, ab));
    // det is (a - d) . ((b - d) x (c - d)), the opposite sign of ours.
    return -Sign(det);
}

}  // namespace

int Orient3d(const double* a, const double* b, const double* c, const double* d) {
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const double bound = kOrient3dBound * permanent;
    // A determinant of zero never passes this strict test, so 0 is returned only by the exact
    // path.
    if (det > bound || -det > bound) return -SignOf(det);
    return Orient3dExact(a, b, c, d);
}

int Orient2d(const double* a, const double* b, const double* c, int i, int j) {
    const double left = (a[i] - c[i]) * (b[j] - c[j]);
    const double right = (a[j] - c[j]) * (b[i] - c[i]);
    const double det = left - right;
    const double bound = kOrient2dBound * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return SignOf(det);
    const Expansion l = Product(Difference(a[i], c[i]), Difference(b[j], c[j]));
    const Expansion r = Product(Difference(a[j], c[j]), Difference(b[i], c[i]));
    return Sign(Sum(l, Negate(r)));
}

}  // namespace jov::hull
