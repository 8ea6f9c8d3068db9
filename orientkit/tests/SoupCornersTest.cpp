// The distinct corners of a soup against a plain search.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "IrregularMeshes.h"
#include "SoupCorners.h"
#include "testing/MeshFixtures.h"

namespace jov::orient {
namespace {

// The reference result: a corner is kept when its bit pattern is new, in order of first
// appearance. Working on bits lets a NaN corner equal its own repeat and keeps -0.0 apart from
// 0.0, and a set ordered by float values could not be trusted with NaN.
std::vector<double> PlainDistinct(const std::vector<float>& soup) {
    std::set<std::array<std::uint32_t, 3>> seen;
    std::vector<double> out;
    // The bound i + 2 skips a last corner with fewer than three coordinates.
    for (std::size_t i = 0; i + 2 < soup.size(); i += 3) {
        std::array<std::uint32_t, 3> bits;
        std::memcpy(bits.data(), &soup[i], sizeof bits);
        if (!seen.insert(bits).second) continue;
        for (int c = 0; c < 3; ++c) out.push_back(soup[i + std::size_t(c)]);
    }
    return out;
}

std::vector<float> RandomSoup(std::size_t corners, std::uint32_t values, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<float> soup;
    for (std::size_t i = 0; i < corners; ++i) {
        const std::uint32_t v = random() % values;
        // As 97 * 89 = 8633, different values of v give different corners, so repeats come only
        // from repeated draws. For example, 10000 gives (9, 14, 1), and 9 + 14 * 97 + 8633 =
        // 10000.
        soup.insert(soup.end(), {float(v % 97), float(v / 97 % 89), float(v / 8633)});
    }
    return soup;
}

TEST(SoupCorners, FirstAppearancesInOrderBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> soup;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one corner", {1, 2, 3}},
        {"all the same", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"signed zeros differ", {0, 0, 0, -0.0f, 0, 0, 0, 0, 0, 0, -0.0f, 0}},
        {"not numbers and infinities", {nan, 1, 2, nan, 1, 2, inf, 1, 2, -inf, 1, 2, inf, 1, 2}},
        {"a trailing partial corner", {1, 2, 3, 4, 5, 6, 1, 2, 3, 9, 9}},
        {"repeats, as in soups", RandomSoup(60000, 9000, 1)},
        {"mostly distinct: the table grows", RandomSoup(200000, 5000000, 2)},
    };
    for (const Case& c : cases) {
        // The function takes a number of corners, not of floats. The partial case has 11 floats,
        // so 3 corners are passed and the last two floats are left out.
        const std::vector<double> got = DistinctSoupCorners(c.soup.data(), c.soup.size() / 3);
        const std::vector<double> want = PlainDistinct(c.soup);
        ASSERT_EQ(got.size(), want.size()) << c.name;
        // memcmp takes no null pointer, not even for 0 bytes.
        EXPECT_TRUE(got.empty() ||
                    std::memcmp(got.data(), want.data(), sizeof(double) * got.size()) == 0)
            << c.name;
    }
    // A null soup yields nothing, even with a count above zero.
    EXPECT_TRUE(DistinctSoupCorners(nullptr, 5).empty());
}

TEST(SoupCorners, EveryThreadCountGivesTheFirstAppearances) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    jov::testing::Soup nuts = jov::testing::Plate(jov::testing::HexNut(10, 4, 3, 24), 12, 12, 14);
    // The offset of 300 floats is a multiple of three, so the four added corners fall between
    // corners 100 and 101 and the later ones keep their alignment.
    nuts.corners.insert(nuts.corners.begin() + 300, {nan, 1, 2, -0.0f, 0, 0, 0, 0, 0, nan, 1, 2});
    const std::vector<float> soups[] = {
        test::NoisySphere(30, 100'000).corners,
        jov::testing::Bunny(30, 200, 120).corners,
        jov::testing::Screw(8, 30, 1.25f, 0.6f, 13, 5, 400).corners,
        nuts.corners,
        RandomSoup(300000, 40000, 3),  // repeats far apart, across the threads' stretches
    };
    // A thread count set through OpenMP outlasts the loop that sets it, so the old one is kept and
    // put back after each soup.
    const int threads = omp_get_max_threads();
    for (const std::vector<float>& soup : soups) {
        // Makes a fixture that shrinks fail here, instead of letting the thread counts be tried on
        // a small soup.
        ASSERT_GE(soup.size() / 3, 65536u);
        const std::vector<double> want = PlainDistinct(soup);
        for (int n : {1, 2, 3, 8}) {
            omp_set_num_threads(n);
            const std::vector<double> got = DistinctSoupCorners(soup.data(), soup.size() / 3);
            // This has to stop the test on a mismatch, because the memcmp below reads as many
            // bytes from both results.
            ASSERT_EQ(got.size(), want.size()) << n << " threads";
            EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * got.size()), 0)
                << n << " threads, " << soup.size() / 3 << " corners";
        }
        omp_set_num_threads(threads);
    }
}

}  // namespace
}  // namespace jov::orient
