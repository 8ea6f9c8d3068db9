// The call in memory on a pool of one thread and of eight: the same flat
// layers, byte for byte, on real-shaped models.
#include "FlatLayers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testing/MeshFixtures.h"

namespace {

// Casts back to FlatLayers before deleting, so that type's destructor runs although the handle is
// typed as LayerSlicerLayers.
struct Freed {
    void operator()(LayerSlicerLayers* l) const { delete static_cast<layerslicer::FlatLayers*>(l); }
};
using Layers = std::unique_ptr<LayerSlicerLayers, Freed>;

Layers SliceOn(const jov::testing::Soup& soup, int threads) {
    LayerSlicerLayers* out = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with a
    // result. If the call leaves out untouched, the null pointer is caught by the test's
    // ASSERT_TRUE.
    EXPECT_EQ(layerslicer::SliceToFlatLayers(soup.corners.data(), soup.TriangleCount(), 0.1,
                                             nullptr, nullptr, threads, &out),
              kLayerSlicerOk);
    return Layers(out);
}

template <class T>
bool SameArray(const T* a, const T* b, uint64_t n) {
    // memcmp must not be given null pointers even for zero bytes, so empty arrays are settled
    // before the call.
    return n == 0 || std::memcmp(a, b, n * sizeof(T)) == 0;
}

jov::testing::Soup Lifted(jov::testing::Soup soup, float z) {
    soup.Transform(0, 0, 0, 10.0f, 10.0f, z);
    return soup;
}

TEST(FlatLayers, SameLayersOnOneThreadAndOnEight) {
    const struct {
        const char* name;
        jov::testing::Soup model;
    } cases[] = {
        {"bunny", Lifted(jov::testing::Bunny(10.0f, 400, 300), 25.0f)},
        {"screw", jov::testing::Screw(6.0f, 20.0f, 1.0f, 0.5f, 10.0f, 4.0f, 96)},
        {"nut", jov::testing::HexNut(10.0f, 5.0f, 3.0f, 64)},
        {"sphere below the plate", Lifted(jov::testing::SphereWithTriangles(6.0f, 50000), 2.0f)},
        {"plate of cones", jov::testing::Plate(jov::testing::Cone(0.9f, 3.0f, 24), 30, 30, 2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Layers one = SliceOn(c.model, 1);
        const Layers eight = SliceOn(c.model, 8);
        ASSERT_TRUE(one && eight);
        // Keeps the comparisons below from passing on two empty results.
        EXPECT_GT(one->contourCount, 10u);
        // Compares bits, not values: == would take 0.0 and -0.0 for equal.
        EXPECT_EQ(std::memcmp(&one->minX, &eight->minX, sizeof one->minX), 0);
        EXPECT_EQ(std::memcmp(&one->minY, &eight->minY, sizeof one->minY), 0);
        ASSERT_EQ(one->layerCount, eight->layerCount);
        ASSERT_EQ(one->contourCount, eight->contourCount);
        EXPECT_TRUE(SameArray(one->layerContours, eight->layerContours, one->layerCount + 1));
        // Fatal on a mismatch, because the last entry of this array is the point count that sets
        // how far the comparisons of points and edgeFacets read.
        ASSERT_TRUE(SameArray(one->contourPoints, eight->contourPoints, one->contourCount + 1));
        EXPECT_TRUE(SameArray(one->contourSolid, eight->contourSolid, one->contourCount));
        const uint64_t points = one->contourPoints[one->contourCount];
        // Two values per point, against one facet per edge in the next check.
        EXPECT_TRUE(SameArray(one->points, eight->points, 2 * points));
        EXPECT_TRUE(SameArray(one->edgeFacets, eight->edgeFacets, points));
        EXPECT_EQ(one->facetCount, c.model.TriangleCount());
        // The result refers to the caller's corners rather than to a copy, so the model has to
        // outlive the layers, as c.model does here.
        EXPECT_EQ(one->corners, c.model.corners.data());
    }
}

}  // namespace
