#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PointKeySet.h"
#include "Rounding.h"

namespace jov::orient {
namespace {

// Coordinates around every rounding and printing boundary of the key texts.
std::vector<double> TrickyValues() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,  -0.0,      0.0004,      -0.0004,  0.0005, -0.0005,      0.0015, -0.0015,
            2.5,  -2.5,      123.4564999, 123.4565, 1e9,    1e9 + 0.0004, -1e9,   999999999.9996,
            1e12, 1e13,      1e13 + 1,    1e20,     -1e20,  nan,          -nan,   inf,
            -inf, 1.0 / 3.0, 0.1 + 0.2,   0.3};
}

// Every decision of the sets matches a set of the key texts, for points and
// for edges, across the switch from scanned to hashed entries.
TEST(PointKeySet, DecidesExactlyAsTheKeyTexts) {
    const std::vector<double> v = TrickyValues();
    std::vector<Vec3> points;
    for (double x : v)
        for (double y : {v[0], v[1], v[3], v[4], v[13], v[16], v[21], v[23]})
            for (double z : {v[2], v[5], v[19], v[22]}) points.emplace_back(x, y, z);
    // Repeat them in another order so that duplicates meet both paths.
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) points.push_back(points[(i * 7919) % n]);

    PointKeySet set;
    std::set<std::string> texts;
    EdgeKeySet edges;
    std::set<std::string> edgeTexts;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i];
        EXPECT_EQ(set.Insert(p), texts.insert(MakePointKey(p)).second) << p.transpose();
        const Vec3& q = points[(i * 31) % points.size()];
        const std::string a = MakePointKey(p), b = MakePointKey(q);
        const bool grew = edgeTexts.insert(a + b).second;
        const bool grewReverse = edgeTexts.insert(b + a).second;
        EXPECT_EQ(edges.Insert(p, q), grew || grewReverse)
            << p.transpose() << " / " << q.transpose();
    }
    set.Clear();
    edges.Clear();
    EXPECT_TRUE(set.Empty());
    EXPECT_TRUE(edges.Empty());
    EXPECT_TRUE(set.Insert(points[0]));
}

TEST(PointKeySet, NegativeZeroAndHalvesFollowTheTexts) {
    PointKeySet set;
    EXPECT_TRUE(set.Insert(Vec3(-0.0004, 0.0004, 0)));
    EXPECT_FALSE(set.Insert(Vec3(0.0004, -0.0, -0.0004)));     // all print as 0.000000
    EXPECT_TRUE(set.Insert(Vec3(0.0005, 0, 0)));               // 0.001000
    EXPECT_TRUE(set.Insert(Vec3(-0.0005, 0, 0)));              // -0.001000
    EXPECT_FALSE(set.Insert(Vec3(0.00149, 0.0001, -0.0001)));  // 0.001000 again
}

// The bucket search names, for every key, the first equal key that one pass
// in order finds, at any number of threads; small inputs take the one pass.
TEST(FirstOccurrences, NameTheFirstEqualKeyAtAnyThreadCount) {
    for (const std::size_t n : {std::size_t{1000}, std::size_t{300'000}}) {
        std::vector<std::array<std::int64_t, 3>> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t h = (i * 0x9E3779B97F4A7C15ull) >> 40;
            const auto v = static_cast<std::int64_t>(h % (n / 3 + 1));  // about three of each
            keys[i] = {v, -v, v % 7 == 0 ? INT64_MIN : v * 1000};
        }
        std::map<std::array<std::int64_t, 3>, std::uint32_t> firstSeen;
        std::vector<std::uint32_t> expected(n);
        for (std::size_t i = 0; i < n; ++i)
            expected[i] = firstSeen.emplace(keys[i], static_cast<std::uint32_t>(i)).first->second;
        const int threads = omp_get_max_threads();
        for (int t : {1, 3, 8}) {
            omp_set_num_threads(t);
            const std::vector<std::uint32_t> first =
                FirstOccurrences<3>(n, [&keys](std::uint32_t i) { return keys[i]; });
            EXPECT_EQ(first, expected) << n << " keys, " << t << " threads";
        }
        omp_set_num_threads(threads);
    }
}

}  // namespace
}  // namespace jov::orient
