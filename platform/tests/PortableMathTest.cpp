/*
 * Checks a sine, cosine and arc cosine that must give the same bits everywhere. A fixed table
 * demands exact equality with known nearest doubles, and a long pseudo-random run then compares
 * with the C library, where one ulp of difference is allowed because that library may itself be
 * off. The run also ties the combined sine and cosine call to the single ones. Infinities, NaN,
 * arguments outside the domain, a huge angle and negative zero come last.
 */
#include "platform/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace jov::platform {
namespace {

enum class Function { Sin, Cos, Acos };

// Lets one table hold rows for all three functions.
double Portable(Function f, double x) {
    return f == Function::Sin   ? PortableSin(x)
           : f == Function::Cos ? PortableCos(x)
                                : PortableAcos(x);
}

// The nearest doubles to the exact values, worked out with 80 decimal
// digits. The first rows of each function are inputs at which one build of
// the C library or another is one ulp off.
TEST(PortableMath, GivesTheNearestDoubles) {
    // Hexadecimal literals give the bits without decimal rounding. The rows at
    // 0x1.921fb54442d18p-1, the double next to a quarter of pi, show how fine the check is: sine
    // and cosine there differ only in the last digit, c against d.
    const struct {
        Function f;
        double x, expected;
    } cases[] = {
        {Function::Sin, -0x1.7de38fac2b770p+1, -0x1.42698fba4ea11p-3},
        {Function::Sin, -0x1.37fbd1e60f20ep+3, 0x1.46b1471d6f25fp-2},
        {Function::Sin, -0x1.0d3ecbf5e1efep+3, -0x1.b1d004a40e329p-1},
        {Function::Sin, 0x1.78f131dd7fe48p+1, 0x1.905028bd88d55p-3},
        {Function::Sin, 0x1.c734a2e739e00p-3, 0x1.c3777d3043fedp-3},
        {Function::Sin, -0x1.eb034c8e091c8p+0, -0x1.e171ce643b8e7p-1},
        {Function::Sin, 0.5, 0x1.eaee8744b05f0p-2},
        {Function::Sin, 1, 0x1.aed548f090ceep-1},
        {Function::Sin, 3, 0x1.210386db6d55bp-3},
        {Function::Sin, 100, -0x1.03425b78c4db8p-1},
        {Function::Sin, 1e6, -0x1.6664b2568d867p-2},
        {Function::Sin, 0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1},
        {Function::Sin, 1e-9, 1e-9},
        {Function::Sin, -2.5, -0x1.326af0dcfcab1p-1},
        {Function::Cos, -0x1.bd51194de1ae0p+0, -0x1.57e806738b737p-3},
        {Function::Cos, 0x1.05a5c5279cb54p+3, -0x1.448c8ee4246c7p-2},
        {Function::Cos, 0x1.030bd63d6417ap+3, -0x1.e93a6d6771ccbp-3},
        {Function::Cos, 0x1.c4fc2f9a349d8p+2, 0x1.66a72539f9bb7p-1},
        {Function::Cos, -0x1.194c5ccb93036p+2, -0x1.3f4c8ef3e3ebdp-2},
        {Function::Cos, 0x1.f288d5b8d0588p+2, 0x1.07849762880c1p-4},
        {Function::Cos, 0.5, 0x1.c1528065b7d50p-1},
        {Function::Cos, 1, 0x1.14a280fb5068cp-1},
        {Function::Cos, 3, -0x1.fae04be85e5d2p-1},
        {Function::Cos, 100, 0x1.b981dbf665fdfp-1},
        {Function::Cos, 1e6, 0x1.df9df9906d32cp-1},
        {Function::Cos, 0x1.921fb54442d18p-1, 0x1.6a09e667f3bcdp-1},
        {Function::Cos, 1e-9, 1},
        {Function::Cos, -2.5, -0x1.9a2f7ef858b7dp-1},
        {Function::Acos, 0x1.de3f60bc3fc70p-1, 0x1.75e4afbddf8edp-2},
        {Function::Acos, 0x1.e444d83a8a906p-1, 0x1.5290e2a39a27bp-2},
        {Function::Acos, 0x1.a67f252c78dfep-1, 0x1.335546b2f6af7p-1},
        {Function::Acos, 0x1.e92d6bc61b28cp-1, 0x1.32e4f3219bf45p-2},
        {Function::Acos, -0x1.5e3c7bf0c5e6ap-1, 0x1.297c3d53615ffp+1},
        {Function::Acos, -0x1.9a21c4ce6684ap-1, 0x1.3ffa4432e932dp+1},
        {Function::Acos, 0, 0x1.921fb54442d18p+0},
        {Function::Acos, 0.5, 0x1.0c152382d7366p+0},
        {Function::Acos, -0.5, 0x1.0c152382d7366p+1},
        {Function::Acos, 1, 0},
        {Function::Acos, -1, 0x1.921fb54442d18p+1},
        {Function::Acos, 0.9999999999, 0x1.da88066815a95p-17},
        {Function::Acos, -0.75, 0x1.359d26f93b6c3p+1},
        {Function::Acos, 1e-12, 0x1.921fb54441b81p+0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Portable(c.f, c.x), c.expected) << static_cast<int>(c.f) << " " << c.x;
}

TEST(PortableMath, AgreesWithTheCLibraryWithinOneUlp) {
    // A xorshift generator with a fixed start gives the same inputs in every run. The start must
    // not be 0, from which it would not move.
    std::uint64_t s = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The upper 53 bits, as many as a double holds, are scaled to the range from 0 up to but
        // not including 1.
        const double u = static_cast<double>(s >> 11) * 0x1p-53;
        // x covers -20 to 20, several turns in both directions; y covers -1 to 1, the domain of
        // the arc cosine.
        const double x = 40 * u - 20, y = 2 * u - 1;
        double sine, cosine;
        PortableSinCos(x, sine, cosine);
        // Exact equality: the combined call may not take a shortcut that rounds differently from
        // the single calls.
        ASSERT_EQ(sine, PortableSin(x));
        ASSERT_EQ(cosine, PortableCos(x));
        // The tolerance is the distance to the next double upwards. 2.0 lies above any sine or
        // cosine, so nextafter steps up; for the arc cosine below, 4.0 lies above pi and does the
        // same.
        ASSERT_LE(std::fabs(sine - std::sin(x)), std::fabs(std::nextafter(sine, 2.0) - sine)) << x;
        ASSERT_LE(std::fabs(cosine - std::cos(x)), std::fabs(std::nextafter(cosine, 2.0) - cosine))
            << x;
        const double a = PortableAcos(y);
        ASSERT_LE(std::fabs(a - std::acos(y)), std::fabs(std::nextafter(a, 4.0) - a)) << y;
    }
}

TEST(PortableMath, NoNumberGivesNoNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(PortableSin(x)));
        EXPECT_TRUE(std::isnan(PortableCos(x)));
        EXPECT_TRUE(std::isnan(PortableAcos(x)));
    }
    // This is the next double above 1, so the limit of the domain is exact and has no tolerance.
    EXPECT_TRUE(std::isnan(PortableAcos(1.0000000000000002)));
    EXPECT_TRUE(std::isnan(PortableAcos(-2)));
    // Huge angles are reduced less precisely but still give a sine and cosine.
    double s, c;
    PortableSinCos(0x1p60, s, c);
    EXPECT_LE(std::fabs(s), 1);
    // Even with a coarsely reduced angle the two results must belong to one and the same angle.
    EXPECT_NEAR(s * s + c * c, 1, 1e-15);
    // -0.0 compares equal to 0.0, so only the sign bit tells them apart.
    EXPECT_EQ(std::signbit(PortableSin(-0.0)), true);
}

}  // namespace
}  // namespace jov::platform
