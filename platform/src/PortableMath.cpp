#include "platform/PortableMath.h"

#include <array>
#include <cmath>
#include <limits>

namespace jov::platform {
namespace {

// A double-double: the value hi + lo with |lo| at most half an ulp of hi.
struct Dd {
    double hi, lo;
};

constexpr Dd TwoSum(double a, double b) {
    const double s = a + b, v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

constexpr Dd FastTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Halves of 26 bits, whose products are exact.
constexpr Dd Split(double a) {
    const double t = 134217729.0 * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

constexpr Dd TwoProduct(double a, double b) {
    const double p = a * b;
    const Dd x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr Dd Neg(Dd a) {
    return {-a.hi, -a.lo};
}

constexpr Dd Add(Dd a, Dd b) {
    Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

constexpr Dd Mul(Dd a, Dd b) {
    Dd p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

constexpr Dd MulD(Dd a, double b) {
    Dd p = TwoProduct(a.hi, b);
    p.lo += a.lo * b;
    return FastTwoSum(p.hi, p.lo);
}

constexpr Dd DivD(Dd a, double b) {
    const double q = a.hi / b;
    const Dd p = TwoProduct(q, b);
    Dd r = TwoSum(a.hi, -p.hi);
    r.lo = (r.lo - p.lo) + a.lo;
    return FastTwoSum(q, (r.hi + r.lo) / b);
}

Dd Sqrt(double a) {  // a >= 0
    const double s = std::sqrt(a);
    if (s == 0) return {0, 0};
    const Dd r = Add({a, 0}, Neg(TwoProduct(s, s)));
    return FastTwoSum(s, r.hi / (2 * s));
}

// pi/2 as the sum of four doubles, and pi as two.
constexpr double kHalfPi[4] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                               0x1.4cf98e804177dp-164};
constexpr Dd kHalfPiDd = {kHalfPi[0], kHalfPi[1]};
constexpr Dd kPiDd = {2 * kHalfPi[0], 2 * kHalfPi[1]};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kTwoPi = 4 * kHalfPi[0];

// 1/n! for n < 32: the series below to the 31st and 30th power, enough for
// |r| <= pi/4 + a little.
constexpr int kTerms = 32;
constexpr std::array<Dd, kTerms> MakeInverseFactorials() {
    std::array<Dd, kTerms> f{};
    f[0] = {1, 0};
    for (int n = 1; n < kTerms; ++n) f[n] = DivD(f[n - 1], n);
    return f;
}
constexpr std::array<Dd, kTerms> kInverseFactorial = MakeInverseFactorials();

// The coefficients (2n)! / (4^n (n!)^2 (2n + 1)) of the arc sine's series:
// 51 terms reach 2^-106 for |t| <= 1/2.
constexpr int kAsinTerms = 51;
constexpr std::array<Dd, kAsinTerms> MakeAsinCoefficients() {
    std::array<Dd, kAsinTerms> c{};
    Dd a = {1, 0};
    c[0] = a;
    for (int n = 1; n < kAsinTerms; ++n) {
        a = DivD(MulD(a, 2 * n - 1), 2 * n);
        c[n] = DivD(a, 2 * n + 1);
    }
    return c;
}
constexpr std::array<Dd, kAsinTerms> kAsinCoefficient = MakeAsinCoefficients();

// x - k pi/2 for the integer k nearest x / (pi/2); returns k mod 4.
int Reduce(double x, Dd& r) {
    if (std::fabs(x) <= 0.78539816339744828) {
        r = {x, 0};
        return 0;
    }
    if (std::fabs(x) >= 0x1p30) x = std::fmod(x, kTwoPi);  // exact, though 2 pi is not
    const double k = std::nearbyint(x * kTwoOverPi);
    const Dd a = TwoProduct(k, kHalfPi[0]);
    r = TwoSum(x, -a.hi);
    r = Add(r, {-a.lo, 0});
    r = Add(r, Neg(TwoProduct(k, kHalfPi[1])));
    r = Add(r, Neg(TwoProduct(k, kHalfPi[2])));
    r = Add(r, {-k * kHalfPi[3], 0});
    return static_cast<int>(static_cast<long long>(k) & 3);
}

// Sine and cosine of the reduced angle by their Taylor series.
void SeriesSinCos(Dd r, Dd& s, Dd& c) {
    // sin r = r sum (-1)^n z^n / (2n + 1)!, cos r = sum (-1)^n z^n / (2n)!
    const Dd z = Mul(r, r);
    constexpr int top = kTerms / 2 - 1;
    const double topSign = top % 2 == 0 ? 1 : -1;
    Dd ps = MulD(kInverseFactorial[2 * top + 1], topSign);
    Dd pc = MulD(kInverseFactorial[2 * top], topSign);
    for (int n = top - 1; n >= 0; --n) {
        const double sign = n % 2 == 0 ? 1 : -1;
        ps = Add(MulD(kInverseFactorial[2 * n + 1], sign), Mul(z, ps));
        pc = Add(MulD(kInverseFactorial[2 * n], sign), Mul(z, pc));
    }
    s = Mul(r, ps);
    c = pc;
}

// Arc sine of |t| <= 1/2 by its series.
Dd SeriesAsin(Dd t) {
    const Dd z = Mul(t, t);
    Dd p = kAsinCoefficient[kAsinTerms - 1];
    for (int n = kAsinTerms - 2; n >= 0; --n) p = Add(kAsinCoefficient[n], Mul(z, p));
    return Mul(t, p);
}

}  // namespace

void PortableSinCos(double x, double& sine, double& cosine) {
    if (!std::isfinite(x)) {
        sine = cosine = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (std::fabs(x) < 0x1p-26) {  // the series' first terms round to these
        sine = x;
        cosine = 1;
        return;
    }
    Dd r;
    const int q = Reduce(x, r);
    Dd s, c;
    SeriesSinCos(r, s, c);
    const double sr = s.hi + s.lo, cr = c.hi + c.lo;
    sine = q == 0 ? sr : q == 1 ? cr : q == 2 ? -sr : -cr;
    cosine = q == 0 ? cr : q == 1 ? -sr : q == 2 ? -cr : sr;
}

double PortableSin(double x) {
    double s, c;
    PortableSinCos(x, s, c);
    return s;
}

double PortableCos(double x) {
    double s, c;
    PortableSinCos(x, s, c);
    return c;
}

double PortableAcos(double x) {
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
    Dd a;
    if (std::fabs(x) <= 0.5) {
        a = Add(kHalfPiDd, Neg(SeriesAsin({x, 0})));
    } else {
        // acos x = 2 asin sqrt((1 - x) / 2), and pi less that for -x; 1 - |x|
        // and the halving are exact.
        const Dd t = Sqrt((1 - std::fabs(x)) / 2);
        const Dd half = SeriesAsin(t);
        a = {2 * half.hi, 2 * half.lo};
        if (x < 0) a = Add(kPiDd, Neg(a));
    }
    return a.hi + a.lo;
}

}  // namespace jov::platform
