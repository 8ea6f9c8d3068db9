#include "autopoints/ContourProximity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "autopoints/PolygonOperations.h"

namespace JovSupport {
namespace {

ClipperLib::Path Hexagon(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt r) {
    const auto h = static_cast<ClipperLib::cInt>(0.8660254037844386 * static_cast<double>(r));
    return {{x + r, y}, {x + r / 2, y + h}, {x - r / 2, y + h},
            {x - r, y}, {x - r / 2, y - h}, {x + r / 2, y - h}};
}

TEST(ContourProximity, AgreesWithTheClipperIntersectionAroundAConcaveContour) {
    // An L-shaped contour with a notch, counter-clockwise, and the same
    // contour clockwise (which covers nothing under positive fill).
    const ClipperLib::Path l = {{0, 0},         {200000, 0},     {200000, 60000}, {80000, 60000},
                                {80000, 61000}, {80001, 200000}, {0, 200000}};
    const ClipperLib::Path reversed(l.rbegin(), l.rend());
    int touching = 0, total = 0;
    for (const ClipperLib::Path* contour : {&l, &reversed}) {
        const ContourProximity proximity(*contour);
        for (ClipperLib::cInt r : {-15000, 3, 15000, 40000}) {
            for (ClipperLib::cInt x = -60000; x <= 260000; x += 7001) {
                for (ClipperLib::cInt y = -60000; y <= 260000; y += 6997) {
                    const ClipperLib::Path hex = Hexagon(x, y, r);
                    const bool clipper = !IntersectPathTree(*contour, hex, ClipperLib::pftPositive,
                                                            ClipperLib::pftPositive)
                                              .outers.empty();
                    ASSERT_EQ(proximity.Meets(hex), clipper) << x << " " << y << " " << r;
                    touching += clipper;
                    ++total;
                }
            }
        }
    }
    EXPECT_GT(touching, total / 8);
}

// A wavy ring of n vertices around (cx, cy), counter-clockwise.
ClipperLib::Path WavyRing(int n, double cx, double cy, double r, double wave) {
    ClipperLib::Path ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        const double rr = r + wave * std::sin(17 * a) + 0.3 * wave * std::cos(5 * a);
        ring.push_back({static_cast<ClipperLib::cInt>(std::llround(cx + rr * std::cos(a))),
                        static_cast<ClipperLib::cInt>(std::llround(cy + rr * std::sin(a)))});
    }
    return ring;
}

// With the edges in a grid the answers are those of the walk over every
// edge, on many-vertex contours of either orientation, one
// whose long slanted edge is walked whole, and hexagons inside, outside and
// on the rim.
TEST(ContourProximity, TheEdgeGridGivesTheSameAnswers) {
    ClipperLib::Path ring = WavyRing(3000, 150000, -40000, 300000, 12000);
    ClipperLib::Path reversed(ring.rbegin(), ring.rend());
    ClipperLib::Path slanted = WavyRing(400, 0, 0, 100000, 3000);
    slanted.resize(300);
    slanted.push_back({-400000, -350000});
    const ClipperLib::Path* contours[] = {&ring, &reversed, &slanted};
    int compared = 0, touching = 0;
    for (const ClipperLib::Path* contour : contours) {
        const ContourProximity plain(*contour), indexed(*contour, true);
        for (ClipperLib::cInt r : {-15000, 3, 15000, 40000}) {
            for (ClipperLib::cInt x = -500000; x <= 500000; x += 9973) {
                for (ClipperLib::cInt y = -400000; y <= 300000; y += 10007) {
                    const ClipperLib::Path hex = Hexagon(x, y, r);
                    const bool meets = plain.Meets(hex);
                    ASSERT_EQ(indexed.Meets(hex), meets) << x << " " << y << " " << r;
                    ++compared;
                    touching += meets;
                }
            }
        }
    }
    EXPECT_GT(touching, compared / 10);
    EXPECT_LT(touching, compared / 2);
}

TEST(ContourProximity, PathsThatOnlyShareAnEdgeOrAPointDoNotMeet) {
    const ClipperLib::Path square = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    const ContourProximity proximity(square);
    const ClipperLib::Path edge = {{100000, 0}, {200000, 0}, {200000, 100000}, {100000, 100000}};
    const ClipperLib::Path corner = {{100000, 100000}, {200000, 100000}, {200000, 200000}};
    EXPECT_FALSE(proximity.Meets(edge));
    EXPECT_FALSE(proximity.Meets(corner));
    EXPECT_TRUE(proximity.Meets(Hexagon(50000, 50000, 15000)));
}

}  // namespace
}  // namespace JovSupport
