/*
 * Checks the cutting of facets into layers on shapes whose areas, heights and offsets are known in
 * advance. Test meshes are turned into facet lists, cut at a thickness of 0.1 and judged by the
 * contours of each layer, whose points are indices into the layer's own coordinate lists. Those
 * coordinates are offsets from the smallest x and y of the model, and layer i is cut at height 0.1
 * * i + 0.05. The signed area of a contour ties its direction to its solid flag: counter-clockwise
 * and positive for solid, clockwise and negative for a hole.
 */
#include "LayerSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/MeshFixtures.h"

namespace {

using layerslicer::Facet;
using layerslicer::SliceContour;
using layerslicer::SliceLayer;
using layerslicer::SliceResult;

std::vector<Facet> Facets(const jov::testing::Soup& soup) {
    std::vector<Facet> facets(soup.TriangleCount());
    for (std::size_t i = 0; i < facets.size(); ++i)
        for (int k = 0; k < 9; ++k) facets[i][k] = soup.corners[9 * i + k];
    return facets;
}

// Swapping the second and third corner of each facet turns its winding round and leaves its place
// in space as it was.
std::vector<Facet> Reversed(std::vector<Facet> facets) {
    for (Facet& f : facets)
        for (int k = 0; k < 3; ++k) std::swap(f[3 + k], f[6 + k]);
    return facets;
}

// A failed cut is recorded as a test failure but does not end the test, so callers check the
// number of layers before they index them.
SliceResult Slice(const std::vector<Facet>& facets) {
    SliceResult result;
    std::string error;
    EXPECT_TRUE(layerslicer::SliceFacets(facets, 0.1, result, error)) << error;
    return result;
}

// The shoelace sum over the closed contour. A counter-clockwise unit square gives 1 and the same
// square clockwise gives -1.
double Area(const SliceLayer& layer, const SliceContour& c) {
    double twice = 0;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const int a = c.points[i], b = c.points[(i + 1) % c.points.size()];
        twice += layer.xs[a] * layer.ys[b] - layer.xs[b] * layer.ys[a];
    }
    return twice / 2;
}

TEST(LayerSweep, BoxGivesOneSolidCounterClockwiseSquarePerLayer) {
    // Corners at 2..12 so that the offsets from the minimum start at 0.
    const SliceResult r = Slice(Facets(jov::testing::Box(2, 3, 0, 12, 8, 1)));
    EXPECT_EQ(r.minX, 2.0);
    EXPECT_EQ(r.minY, 3.0);
    ASSERT_EQ(r.layers.size(), 10u);
    for (const SliceLayer& layer : r.layers) {
        ASSERT_EQ(layer.contours.size(), 1u);
        const SliceContour& c = layer.contours[0];
        EXPECT_TRUE(c.solid);
        // The box measures 10 by 5, so each layer has an area of 50, and the offsets checked below
        // run to 10 and 5 rather than to the corners at 12 and 8.
        EXPECT_NEAR(Area(layer, c), 50.0, 1e-9);
        ASSERT_EQ(c.facets.size(), c.points.size());
        for (std::size_t i = 0; i < layer.xs.size(); ++i) {
            EXPECT_GE(layer.xs[i], 0.0);
            EXPECT_LE(layer.xs[i], 10.0);
            EXPECT_GE(layer.ys[i], 0.0);
            EXPECT_LE(layer.ys[i], 5.0);
        }
    }
}

TEST(LayerSweep, LayersCountFromZeroAndStayEmptyUnderALiftedModel) {
    // The slab reaches from 0.5 to 1.5. Layer 4 is cut at 0.45, just below it, and layer 5 at
    // 0.55, the first to meet it.
    const std::vector<Facet> slab = Facets(jov::testing::Box(0, 0, 0.5f, 4, 4, 1.5f));
    const SliceResult r = Slice(slab);
    ASSERT_EQ(r.layers.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(r.layers[i].contours.size(), i < 5 ? 0u : 1u) << "layer " << i;
}

// Facets reaching far below the plate are cut in every layer they span,
// however far below their lowest corner lies.
TEST(LayerSweep, FacetsFromFarBelowThePlateAreCutInEveryLayer) {
    // The value is close to the limit of a float but still finite, so these facets must be cut and
    // not skipped as non-finite ones are.
    const SliceResult r = Slice(Facets(jov::testing::Box(0, 0, -3e38f, 4, 4, 1)));
    ASSERT_EQ(r.layers.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.layers[i].contours.size(), 1u) << "layer " << i;
}

TEST(LayerSweep, TorusGivesSolidOutsideAndClockwiseHoleWhateverTheWinding) {
    jov::testing::Soup torus = jov::testing::Torus(10, 3, 48, 24);
    torus.Transform(0, 0, 0, 0, 0, 3);
    for (bool inverted : {false, true}) {
        const std::vector<Facet> facets = Facets(torus);
        const SliceResult r = Slice(inverted ? Reversed(facets) : facets);
        // The lifted torus spans 0 to 6, so layer 30, cut at 3.05, passes close to its middle,
        // where the outer radius is 10 + 3 and the inner one 10 - 3.
        const SliceLayer& middle = r.layers[30];
        ASSERT_EQ(middle.contours.size(), 2u) << inverted;
        int solids = 0;
        for (const SliceContour& c : middle.contours) {
            const double area = Area(middle, c);
            solids += c.solid;
            EXPECT_EQ(c.solid, area > 0) << inverted;
            // The ring is made of flat pieces, so the areas fall a little short of the circles 169
            // pi and 49 pi; the tolerance is about 26.5.
            EXPECT_NEAR(std::fabs(area), c.solid ? M_PI * 169 : M_PI * 49, 0.05 * M_PI * 169);
        }
        EXPECT_EQ(solids, 1);
    }
}

TEST(LayerSweep, EveryEdgeNamesAFacetThatTheCutCrosses) {
    jov::testing::Soup shape = jov::testing::LShape(3, 2);
    const std::vector<Facet> facets = Facets(shape);
    const SliceResult r = Slice(facets);
    ASSERT_FALSE(r.layers.empty());
    for (std::size_t i = 0; i < r.layers.size(); ++i) {
        const double h = 0.1 * i + 0.05;
        for (const SliceContour& c : r.layers[i].contours) {
            for (std::size_t e = 0; e < c.points.size(); ++e) {
                // Neighbouring points must differ, so a contour holds no edge of zero length.
                EXPECT_NE(c.points[e], c.points[(e + 1) % c.points.size()]);
                const Facet& f = facets.at(c.facets[e]);
                // The lowest corner must lie strictly below the cut and the highest at or above
                // it. A facet lying flat in the cutting plane can't meet both conditions.
                EXPECT_LT(std::min({f[2], f[5], f[8]}), h);
                EXPECT_GE(std::max({f[2], f[5], f[8]}), h);
            }
        }
    }
}

TEST(LayerSweep, SkipsNonFiniteFacetsAndRefusesTooManyLayers) {
    std::vector<Facet> facets = Facets(jov::testing::Box(0, 0, 0, 1, 1, 1));
    Facet bad = facets[0];
    bad[2] = std::numeric_limits<float>::quiet_NaN();
    bad[5] = std::numeric_limits<float>::infinity();
    facets.push_back(bad);
    const SliceResult r = Slice(facets);
    ASSERT_EQ(r.layers.size(), 10u);
    EXPECT_EQ(r.layers[5].contours.size(), 1u);

    // A top at 200000 with layers of 0.1 would need two million layers, which must be refused with
    // a message.
    Facet tall = facets[0];
    tall[8] = 2e5f;
    SliceResult result;
    std::string error;
    EXPECT_FALSE(layerslicer::SliceFacets({tall}, 0.1, result, error));
    EXPECT_FALSE(error.empty());
}

TEST(LayerSweep, AFacetWithANonFiniteCornerMovesNoOffset) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int coordinate;  // index into the facet's nine floats
        float value;
    } cases[] = {
        {"x -inf", 0, -kInf}, {"y -inf", 4, -kInf}, {"x +inf", 6, kInf},
        {"y NaN", 1, kNaN},   {"z -inf", 5, -kInf},
    };
    for (const auto& c : cases) {
        std::vector<Facet> facets = Facets(jov::testing::Box(2, 3, 0, 4, 5, 1));
        Facet bad = facets[0];
        // The index modulo 3 gives the axis: 4 is the y of the second corner and 6 the x of the
        // third.
        bad[c.coordinate] = c.value;
        // Placed after the third facet, so good facets come both before and after the bad one.
        facets.insert(facets.begin() + 3, bad);
        const SliceResult r = Slice(facets);
        EXPECT_EQ(r.minX, 2.0) << c.name;
        EXPECT_EQ(r.minY, 3.0) << c.name;
        ASSERT_EQ(r.layers.size(), 10u) << c.name;
        for (const SliceLayer& layer : r.layers) {
            ASSERT_EQ(layer.contours.size(), 1u) << c.name;
            EXPECT_NEAR(Area(layer, layer.contours[0]), 4.0, 1e-9) << c.name;
            for (std::size_t i = 0; i < layer.xs.size(); ++i) {
                EXPECT_TRUE(std::isfinite(layer.xs[i]) && std::isfinite(layer.ys[i])) << c.name;
                EXPECT_LE(layer.xs[i], 2.0) << c.name;
            }
        }
    }
}

TEST(LayerSweep, NoFacetsGiveNoLayersAndLargestMinima) {
    const SliceResult r = Slice({});
    EXPECT_TRUE(r.layers.empty());
    // This is the largest finite double: with no facet to lower it, the minimum keeps that value.
    EXPECT_EQ(r.minX, 1.7976931348623157e308);
    EXPECT_EQ(r.minY, 1.7976931348623157e308);
}

}  // namespace
