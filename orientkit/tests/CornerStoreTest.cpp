#include "CornerStore.h"

#include <gtest/gtest.h>

#include "ConvexHullWorker.h"
#include "IrregularMeshes.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

// A slot keeps a corner once per key, in order of first appearance, also past
// the switch from scanning to a set of its own; slots do not share corners.
TEST(CornerStore, KeepsEachKeyOncePerSlotAcrossTheScanLimit) {
    CornerStore store;
    const int a = store.AddSlot(0), b = store.AddSlot(1);
    std::vector<Vec3> expected;
    PointKeySet reference;
    for (int i = 0; i < 60; ++i) {
        // Every third point repeats an earlier one within the key's rounding.
        const Vec3 p =
            i % 3 == 2 ? Vec3((i / 3) * 0.5 + 0.0004, 1.0, -0.0004) : Vec3(i * 0.5, 1.0, 0.0);
        store.AddCorner(a, p);
        if (reference.Insert(p)) expected.push_back(p);
        store.AddCorner(b, Vec3(7, 7, 7));
    }
    EXPECT_EQ(store.Corners(a), expected);
    EXPECT_EQ(store.CornerCount(b), 1u);
}

// The outline points gathered from the slots equal those that the text-keyed
// point map gathers from the same corner matrices, on hulls with many ties.
TEST(CornerStore, OutlinePointsMatchTheTextKeyedMap) {
    const jov::testing::Soup meshes[] = {
        jov::testing::Torus(30, 8, 40, 20),
        jov::testing::SubdividedBox(40, 30, 20, 12),
        test::TiltedBoxes(300),
        test::NoisySphere(30, 20'000),
        jov::testing::SphereWithTriangles(30, 20'000),
    };
    for (const auto& mesh : meshes) {
        ConvexHullWorker worker(mesh.corners.data(), static_cast<int>(mesh.corners.size()),
                                "AutoOrientation", nullptr);
        OrientModel stage;
        worker.ExportHullModel(stage);
        HullPointMap map = worker.PointMap();
        map.CollectOutlinePoints();
        ASSERT_GT(stage.uniquePoints.cols(), 3);
        EXPECT_EQ(map.model.uniquePoints, stage.uniquePoints);
    }
}

}  // namespace
}  // namespace jov::orient
