#include "autopoints/ContourProximity.h"

#include <gtest/gtest.h>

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
