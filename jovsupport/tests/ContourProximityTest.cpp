/*
 * Compares ContourProximity::Meets, which tells whether a path and a contour overlap, with
 * independent answers: Clipper's intersection, the same class without its edge grid, and the
 * slower OldMeets kept here. The comparing tests sweep hexagons of several sizes over a contour,
 * stop at the first difference, and then bound the share of hexagons that touch, so a run where
 * nothing touches cannot pass. Contour direction matters throughout, because positive fill covers
 * only what is wound counter-clockwise. The last test takes its contours from models sliced in
 * memory, so it needs the layerslicer library in the application folder.
 */
#include "autopoints/ContourProximity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "autopoints/PathBounds.h"
#include "autopoints/PolygonOperations.h"
#include "autopoints/SupportPointsList.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

ClipperLib::Path Hexagon(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt r) {
    // The factor is half the square root of three, and the cast drops the fraction: r = 15000
    // gives h = 12990, r = 3 gives h = 2. A negative r starts the walk at the left corner instead
    // of the right one and still runs counter-clockwise.
    const auto h = static_cast<ClipperLib::cInt>(0.8660254037844386 * static_cast<double>(r));
    return {{x + r, y}, {x + r / 2, y + h}, {x - r / 2, y + h},
            {x - r, y}, {x - r / 2, y - h}, {x + r / 2, y - h}};
}

TEST(ContourProximity, AgreesWithTheClipperIntersectionAroundAConcaveContour) {
    // An L-shaped contour with a notch, counter-clockwise, and the same
    // contour clockwise (which covers nothing under positive fill).
    const ClipperLib::Path l = {{0, 0},         {200000, 0},     {200000, 60000}, {80000, 60000},
                                {80000, 61000}, {80001, 200000}, {0, 200000}};
    // Reversing the points turns the winding number inside from 1 to -1, which positive fill
    // leaves empty, so each hexagon must be reported as not meeting this one.
    const ClipperLib::Path reversed(l.rbegin(), l.rend());
    int touching = 0, total = 0;
    for (const ClipperLib::Path* contour : {&l, &reversed}) {
        const ContourProximity proximity(*contour);
        // The steps 7001 and 6997 keep the hexagon centres from falling repeatedly on the round
        // coordinates of the contour.
        for (ClipperLib::cInt r : {-15000, 3, 15000, 40000}) {
            for (ClipperLib::cInt x = -60000; x <= 260000; x += 7001) {
                for (ClipperLib::cInt y = -60000; y <= 260000; y += 6997) {
                    const ClipperLib::Path hex = Hexagon(x, y, r);
                    const bool clipper = !IntersectPathTree(*contour, hex, ClipperLib::pftPositive,
                                                            ClipperLib::pftPositive)
                                              .outers.empty();
                    // ASSERT leaves the test at the first difference; the printed centre and r are
                    // enough to rebuild the hexagon.
                    ASSERT_EQ(proximity.Meets(hex), clipper) << x << " " << y << " " << r;
                    touching += clipper;
                    ++total;
                }
            }
        }
    }
    // The sweep makes 46 * 46 centres * 4 sizes * 2 contours = 16928 checks, so more than 2116
    // must touch. The reversed contour adds none, hence over a quarter of the checks on the
    // forward one have to.
    EXPECT_GT(touching, total / 8);
}

// A wavy ring of n vertices around (cx, cy), counter-clockwise.
ClipperLib::Path WavyRing(int n, double cx, double cy, double r, double wave) {
    ClipperLib::Path ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        // The radius strays from r by at most 1.3 * wave: r = 300000 with wave = 12000 stays
        // between 284400 and 315600. It must stay positive for the ring to keep its direction.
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
    // Only the first three quarters of the ring remain. The point added next is joined to both
    // ends by edges over 400000 units long, while ring neighbours lie roughly 1600 apart.
    slanted.resize(300);
    slanted.push_back({-400000, -350000});
    // Contours wound twice about their middle, which the even-odd test of
    // a hexagon clear of the edges takes as outside: a star of 200 points and
    // a ring walked twice.
    ClipperLib::Path star;
    for (int k = 0; k < 5; ++k) {
        // Each chord turns 144 degrees further, so five chords make 720 degrees, which is two full
        // turns.
        const double a0 = 1.5707963267948966 + k * 2.5132741228718345;
        const double a1 = a0 + 2.5132741228718345;
        // t stops at 39 because the chord's end is the next chord's first point, which avoids
        // duplicates. The first point, k = 0 and t = 0, is (0, 200000).
        for (int t = 0; t < 40; ++t) {
            const double x = (40 - t) * std::cos(a0) + t * std::cos(a1);
            const double y = (40 - t) * std::sin(a0) + t * std::sin(a1);
            star.push_back({static_cast<ClipperLib::cInt>(std::llround(250000 * x / 40)),
                            static_cast<ClipperLib::cInt>(std::llround(250000 * y / 40 - 50000))});
        }
    }
    ClipperLib::Path twice = WavyRing(500, -100000, -60000, 200000, 5000);
    twice.insert(twice.end(), twice.begin(), twice.end());
    const ClipperLib::Path* contours[] = {&ring, &reversed, &slanted, &star, &twice};
    int compared = 0, touching = 0;
    for (const ClipperLib::Path* contour : contours) {
        // Both objects see the same contour and differ only in the grid flag, so a difference in
        // their answers comes from the grid.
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
    // The two answers are checked only against each other, so two objects that agreed on a
    // constant would pass the loop. With 101 * 70 centres, 4 sizes and 5 contours there are 141400
    // comparisons, and between 14140 and 70700 of them must touch.
    EXPECT_GT(touching, compared / 10);
    EXPECT_LT(touching, compared / 2);
}

TEST(ContourProximity, PathsThatOnlyShareAnEdgeOrAPointDoNotMeet) {
    const ClipperLib::Path square = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    const ContourProximity proximity(square);
    // This path and the next run counter-clockwise, so positive fill does cover them; the expected
    // false comes from the overlap having no area, not from their direction.
    const ClipperLib::Path edge = {{100000, 0}, {200000, 0}, {200000, 100000}, {100000, 100000}};
    const ClipperLib::Path corner = {{100000, 100000}, {200000, 100000}, {200000, 200000}};
    EXPECT_FALSE(proximity.Meets(edge));
    EXPECT_FALSE(proximity.Meets(corner));
    // The hexagon spans 35000 to 65000 in x and crosses no side of the square, so this true has to
    // come from containment.
    EXPECT_TRUE(proximity.Meets(Hexagon(50000, 50000, 15000)));
}

// The answer as it was first made: the far case by a walk over every edge,
// else Clipper on the contour clipped to a window around the path.
ClipperLib::Path OldClipSide(const ClipperLib::Path& in, int axis, ClipperLib::cInt limit,
                             bool upper) {
    ClipperLib::Path out;
    const std::size_t n = in.size();
    const auto coord = [axis](const ClipperLib::IntPoint& p) { return axis == 0 ? p.X : p.Y; };
    const auto inside = [&](const ClipperLib::IntPoint& p) {
        return upper ? coord(p) <= limit : coord(p) >= limit;
    };
    // Walks the closed path edge by edge, starting with the closing edge from the last point to
    // the first. An empty path skips the loop, so the modulo never sees n = 0.
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = in[(i + n - 1) % n];
        const ClipperLib::IntPoint& b = in[i];
        // The ends lie on different sides of the limit, so their coordinates differ and the
        // divisor below is not zero. For (0, 0) to (10, 5) cut at x = 4, t is 0.4 and the added
        // point is (4, 2).
        if (inside(a) != inside(b)) {
            const double t =
                static_cast<double>(limit - coord(a)) / static_cast<double>(coord(b) - coord(a));
            const double other =
                axis == 0 ? static_cast<double>(a.Y) + t * static_cast<double>(b.Y - a.Y)
                          : static_cast<double>(a.X) + t * static_cast<double>(b.X - a.X);
            const auto rounded = static_cast<ClipperLib::cInt>(std::llround(other));
            out.push_back(axis == 0 ? ClipperLib::IntPoint{limit, rounded}
                                    : ClipperLib::IntPoint{rounded, limit});
        }
        // Only b is kept here, since a was handled as the b of the edge before. The crossing goes
        // in first, which keeps the points in path order.
        if (inside(b)) out.push_back(b);
    }
    return out;
}

// Returns false as soon as one edge comes within limit of the point; a distance of exactly limit
// counts as near. A contour without points gives true.
bool OldFartherThan(const ClipperLib::Path& contour, double x, double y, double limit) {
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = contour[i];
        const ClipperLib::IntPoint& b = contour[(i + 1) % n];
        const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
        const double ex = static_cast<double>(b.X) - ax, ey = static_cast<double>(b.Y) - ay;
        // Skips an edge whose bounding box is already more than limit away in x or y, before the
        // costlier projection.
        if (std::min(ax, ax + ex) - x > limit || x - std::max(ax, ax + ex) > limit ||
            std::min(ay, ay + ey) - y > limit || y - std::max(ay, ay + ey) > limit)
            continue;
        const double len2 = ex * ex + ey * ey;
        // t is the nearest position along the edge, clamped to its ends. An edge of zero length
        // takes t = 0 and is measured as a point. For (0, 0) to (10, 0) and the point (4, 3), t is
        // 0.4 and the squared distance is 9.
        const double t =
            std::clamp(len2 > 0 ? ((x - ax) * ex + (y - ay) * ey) / len2 : 0.0, 0.0, 1.0);
        const double dx = ax + t * ex - x, dy = ay + t * ey - y;
        if (dx * dx + dy * dy <= limit * limit) return false;
    }
    return true;
}

bool OldMeets(const ClipperLib::Path& contour, const ClipperLib::Path& path) {
    const PathBounds box(path);
    // Disjoint boxes settle the answer before any edge is looked at.
    if (!PathBounds(contour).Meets(box)) return false;
    // Contours without positive area skip the shortcut and go to the clipping below, where the
    // fill rule decides.
    if (ClipperLib::Area(contour) > 0 && path.size() >= 3) {
        const double cx = (static_cast<double>(box.minX) + static_cast<double>(box.maxX)) / 2;
        const double cy = (static_cast<double>(box.minY) + static_cast<double>(box.maxY)) / 2;
        double radius = 0;
        for (const ClipperLib::IntPoint& p : path)
            radius = std::max(
                radius, std::hypot(static_cast<double>(p.X) - cx, static_cast<double>(p.Y) - cy));
        // The path lies within radius of the centre, so with no edge that close the contour cannot
        // cross it. The path is then wholly inside or wholly outside, and testing one point is
        // enough.
        if (OldFartherThan(contour, cx, cy, radius + 4.0)) {
            const ClipperLib::IntPoint centre{static_cast<ClipperLib::cInt>(std::llround(cx)),
                                              static_cast<ClipperLib::cInt>(std::llround(cy))};
            // PointInPolygon gives 1 for inside, 0 for outside and -1 for a point on the boundary.
            if (ClipperLib::PointInPolygon(centre, contour) != 1) return false;
            // Inside the contour the intersection is the path itself, so what counts is whether
            // the path has positive area and survives cleaning.
            ClipperLib::Path cleaned;
            ClipperLib::CleanPolygon(path, cleaned, kCleanDistance);
            return ClipperLib::Area(path) > 0 && !cleaned.empty();
        }
    }
    // The cuts lie 64 units beyond the path's box, so the edges they create along the window
    // border do not touch the path. Each call clips the result of the one before.
    constexpr ClipperLib::cInt kMargin = 64;
    ClipperLib::Path near = OldClipSide(contour, 0, box.minX - kMargin, false);
    near = OldClipSide(near, 0, box.maxX + kMargin, true);
    near = OldClipSide(near, 1, box.minY - kMargin, false);
    near = OldClipSide(near, 1, box.maxY + kMargin, true);
    // Fewer than three points enclose no area, so nothing can overlap.
    if (near.size() < 3) return false;
    return !IntersectPathTree(near, path, ClipperLib::pftPositive, ClipperLib::pftPositive)
                .outers.empty();
}

// The regions of every few layers of a model sliced in memory.
struct SlicedRegions {
    // The two lists run in parallel: holes[j] belongs to outers[j] and is empty for a region
    // without holes.
    std::vector<ClipperLib::Path> outers;
    std::vector<ClipperLib::Paths> holes;
};

SlicedRegions SliceRegions(const jov::testing::Soup& model, int everyLayers) {
    SupportPointsList list;
    const std::u16string slicer =
        jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                          jov::platform::DynamicLibrary::FileName("layerslicer"))
                             .string());
    list.SliceInMemory(test::ImageOf(model), slicer);
    SlicedRegions regions;
    // Takes layers 0, everyLayers, 2 * everyLayers and so on; everyLayers must be positive or the
    // loop would not advance.
    for (std::size_t k = 0; k < list.polygonLayers.paths.size();
         k += static_cast<std::size_t>(everyLayers)) {
        ClipperLib::Paths outers;
        std::vector<ClipperLib::Paths> groups;
        list.ReadLayerRegions(outers, groups, static_cast<int>(k));
        for (std::size_t j = 0; j < outers.size(); ++j) {
            regions.outers.push_back(outers[j]);
            // groups may be shorter than outers, so an empty entry is added to keep both lists the
            // same length.
            regions.holes.push_back(j < groups.size() ? groups[j] : ClipperLib::Paths{});
        }
    }
    return regions;
}

// The shortcuts give the first answers on real slices: hexagons of the
// search's sizes (and reversed ones) centred on contour vertices, moved
// across the edge at each side, touching a vertex with a corner, in holes and
// strewn over the region's box; with and without the edge grid.
TEST(ContourProximity, RealSlicesGetTheFirstAnswers) {
    jov::testing::Soup sphere = jov::testing::SphereWithTriangles(8.0f, 20000);
    sphere.Transform(0, 0, 0, 10.1f, 10.1f, 3.1f);
    jov::testing::Soup bunny = jov::testing::Bunny(12.0f, 64, 48);
    const struct {
        const char* name;
        jov::testing::Soup model;
        int everyLayers;
    } models[] = {{"sphere", sphere, 12},
                  {"bunny", bunny, 25},
                  {"screw", jov::testing::Screw(6, 20, 1.5f, 0.6f, 10, 3, 48), 20},
                  {"nut", jov::testing::HexNut(10, 5, 2.5f, 12), 10}};
    // The fixed seed makes the engine produce the same sequence on every run, so a failing centre
    // can be met again.
    std::mt19937 random(62);
    std::size_t compared = 0, meeting = 0, regionsSeen = 0, holesSeen = 0;
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        const SlicedRegions regions = SliceRegions(m.model, m.everyLayers);
        // Without regions the loops below would compare nothing, so the test stops here.
        ASSERT_FALSE(regions.outers.empty());
        for (std::size_t j = 0; j < regions.outers.size(); ++j) {
            const ClipperLib::Path& outer = regions.outers[j];
            ++regionsSeen;
            holesSeen += regions.holes[j].size();
            std::vector<ClipperLib::IntPoint> centres;
            const std::size_t n = outer.size();
            // Limits the vertices sampled on long contours: 2400 points give step 100 and 24
            // samples. Below 48 points the step is 1 and every vertex is used.
            const std::size_t step = std::max<std::size_t>(1, n / 24);
            for (std::size_t i = 0; i < n; i += step) {
                const ClipperLib::IntPoint& a = outer[i];
                const ClipperLib::IntPoint& b = outer[(i + 1) % n];
                const double ex = static_cast<double>(b.X - a.X);
                const double ey = static_cast<double>(b.Y - a.Y);
                // The lower bound of 1 avoids a division by zero when two neighbouring vertices
                // coincide; all the offsets then fall on the vertex itself.
                const double len = std::max(1.0, std::hypot(ex, ey));
                // (-ey, ex) is the edge direction turned left, so on a counter-clockwise contour a
                // positive d moves inward and a negative one outward. For an edge along +x, d =
                // 5000 moves the centre 5000 up in y.
                for (double d : {-60000.0, -30000.0, -5000.0, -65.0, 0.0, 65.0, 5000.0, 30000.0})
                    centres.push_back(
                        {a.X + static_cast<ClipperLib::cInt>(std::llround(-ey / len * d)),
                         a.Y + static_cast<ClipperLib::cInt>(std::llround(ex / len * d))});
            }
            for (const ClipperLib::Path& hole : regions.holes[j]) {
                const PathBounds hb(hole);
                centres.push_back({(hb.minX + hb.maxX) / 2, (hb.minY + hb.maxY) / 2});
                centres.push_back(hole.front());
            }
            const PathBounds ob(outer);
            for (int k = 0; k < 40; ++k)
                centres.push_back(
                    {std::uniform_int_distribution<ClipperLib::cInt>(ob.minX, ob.maxX)(random),
                     std::uniform_int_distribution<ClipperLib::cInt>(ob.minY, ob.maxY)(random)});
            const ClipperLib::Path reversed(outer.rbegin(), outer.rend());
            // At most one of the two directions has a positive area, so OldMeets can use its far
            // shortcut for only one of them.
            for (const ClipperLib::Path* contour : {&outer, &reversed}) {
                const ContourProximity plain(*contour), indexed(*contour, true);
                for (ClipperLib::cInt r : {-15000, 3, 25000, 40000, 80000}) {
                    // Hexagon puts its first vertex at x + r, so moving the centre by -r places
                    // that vertex exactly on c, for a negative r too.
                    for (const ClipperLib::IntPoint& c : centres) {
                        // Centred there, and with its right corner on it.
                        for (const ClipperLib::Path& hex :
                             {Hexagon(c.X, c.Y, r), Hexagon(c.X - r, c.Y, r)}) {
                            const bool old = OldMeets(*contour, hex);
                            ASSERT_EQ(plain.Meets(hex), old) << c.X << " " << c.Y << " " << r;
                            ASSERT_EQ(indexed.Meets(hex), old) << c.X << " " << c.Y << " " << r;
                            ++compared;
                            meeting += old;
                        }
                    }
                }
            }
        }
    }
    // These totals make sure the sweep saw enough regions, at least one hole, and a real mix of
    // both answers.
    EXPECT_GT(regionsSeen, 20u);
    EXPECT_GT(holesSeen, 0u);
    EXPECT_GT(meeting, compared / 8);
    EXPECT_LT(meeting, compared / 2);
}

}  // namespace
}  // namespace JovSupport
