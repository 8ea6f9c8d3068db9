/*
 * Checks the shared tool that computes bounding boxes: its rounding, its use from several threads
 * at once and the answers of its base class. The provider hands out one tool, and callers pass the
 * matrix and the corners with each call.
 */
#include "Common/ModelObjectTool.h"
#include "testing/BoundedWait.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(ModelObjectTool, SimdToolGivesTheRoundedBoxMaximumFirst) {
    ModelObjectToolBase* tool = ModelObjectToolProvider::Instance().GetTool();
    // Results are rounded to three decimals: 1.0004 becomes 1.0 and -2.2226 becomes -2.223.
    const QVector3D corners[3] = {{0, 0, 0}, {1.0004f, 2, 3}, {-1, -2.2226f, 0.5f}};
    const BoundingBox box = tool->GetBoundingBox(QMatrix4x4(), corners, 3);
    EXPECT_EQ(box.GetMax(), QVector3D(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box.GetMin(), QVector3D(-1.0f, -2.223f, 0.0f));
    EXPECT_EQ(ModelObjectToolProvider::Instance().Kind(), 1);
}

TEST(ModelObjectTool, BoxesFromManyThreadsDoNotMix) {
    ModelObjectToolBase* tool = ModelObjectToolProvider::Instance().GetTool();
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop variable moves on. Each thread asks for
        // the box of its own single corner, whose maximum x is its index, so a result left by
        // another thread shows up. Each also writes only its own counter, which needs no lock.
        threads.emplace_back([&, t] {
            const QVector3D corner(static_cast<float>(t), 0, 0);
            for (int i = 0; i < 500; ++i) {
                if (tool->GetBoundingBox(QMatrix4x4(), &corner, 1).GetMax().x() != t) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        jov::testing::JoinWithin(thread, std::chrono::seconds(60), "the thread thread");
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(ModelObjectTool, TheBaseAnswersEmpty) {
    // Overrides only the two coordinate conversions, so the box and ray calls below run the base
    // class's own versions.
    class Plain : public ModelObjectToolBase {
      public:
        void ToWorldCoordinateDouble(const QMatrix4x4&, const float*, double*, int) const override {
        }
        void ToWorldCoordinate(const QMatrix4x4&, const float*, float*, int) const override {}
    } plain;
    const QVector3D corner(1, 1, 1);
    EXPECT_TRUE(plain.GetBoundingBox(QMatrix4x4(), &corner, 1).IsEmpty());
    EXPECT_FALSE(plain.RayIntersectTriangle(QMatrix4x4(), &corner, 1, QVector3D(), QVector3D(),
                                            nullptr, nullptr));
}
