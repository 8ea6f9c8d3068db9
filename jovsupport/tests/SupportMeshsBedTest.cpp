#include "base/SupportMeshsBed.h"

#include <gtest/gtest.h>

#include "SupportTestSupport.h"
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {
namespace {

SupportDataPtr Record(int type) {
    auto r = std::make_shared<SupportData>();
    r->type = type;
    r->position = {5, 5, 0};
    return r;
}

TEST(SupportMeshsBed, DirectionCodes) {
    const SupportMeshsBed bed(100, 100, 1.0f, false);
    EXPECT_EQ(bed.DirectionAngle(6.5), 0.0);
    EXPECT_EQ(bed.DirectionAngle(3.5), 180.0);
    EXPECT_EQ(bed.DirectionAngle(1.0), 30.0);
    EXPECT_EQ(bed.DirectionAngle(7.0), 0.0);
    EXPECT_EQ(bed.editMode, 8);
    EXPECT_EQ(bed.baseType, 1);
    EXPECT_TRUE(bed.tabSwitch);
    EXPECT_FALSE(bed.bedBox.IsSet());
}

TEST(SupportMeshsBed, CellMeshesFollowTheBaseType) {
    struct Case {
        int baseType, type;
        std::size_t triangles;
    };
    const Case cases[] = {{1, 15, 48}, {2, 15, 48}, {3, 15, 134}, {4, 15, 0},
                          {5, 15, 0},  {1, 16, 24}, {1, 18, 59},  {1, 6, 0}};
    SupportMeshsBed bed(100, 100, 1.0f, false);
    for (const Case& c : cases) {
        bed.baseType = c.baseType;
        const SupportDataPtr r = Record(c.type);
        bed.GenMesh(r);
        EXPECT_EQ(r->mesh.triangles.size(), c.triangles) << c.baseType << " " << c.type;
    }
}

TEST(SupportMeshsBed, RunAppendsTheBaseAndDropsTheAnchors) {
    SupportMeshsCylinder cylinder(1, 0, 1.5f, 0, 0, 0, 100.0f, 100.0f);
    cylinder.modelBox.SetCorners({-2, -2, 0}, {12, 12, 10});
    cylinder._items2 = {Record(5), Record(17), Record(6), Record(17)};
    std::vector<float> reports;
    static std::vector<float>* sink = nullptr;
    sink = &reports;
    cylinder.progress = [](float p, char*) { sink->push_back(p); };
    test::LogCapture log;
    SupportMeshsBed::GenerateBed(cylinder);

    ASSERT_GE(cylinder._items2.size(), 2u);
    EXPECT_EQ(cylinder._items2[0]->type, 5);
    EXPECT_EQ(cylinder._items2[1]->type, 6);
    int cells = 0, posts = 0, tabs = 0;
    for (std::size_t i = 2; i < cylinder._items2.size(); ++i) {
        const SupportData& r = *cylinder._items2[i];
        EXPECT_NE(r.type, 17);
        cells += r.type == 15;
        posts += r.type == 16;
        tabs += r.type == 18;
        if (r.type == 15) {
            EXPECT_EQ(r.name.rfind("xCell [", 0), 0u);
            EXPECT_FLOAT_EQ(r.transMatrix.m[10], 1.5f);  // base height scale
            EXPECT_GE(r.position.x, -2.0f);
            EXPECT_LE(r.position.x, 12.0f + 1.8f);
        }
    }
    EXPECT_GT(cells, 0);
    EXPECT_EQ(posts, 2);  // one under each anchor
    EXPECT_EQ(tabs, 4);   // the tab switch is on whatever the caller's value
    EXPECT_FALSE(reports.empty());
    EXPECT_GE(reports.front(), 90.0f);
    EXPECT_TRUE(log.Contains("GenerateBed===> newBaseZScale: 1.500000"));
    EXPECT_TRUE(log.Contains("GenerateBed===> enableEasyReleaseTab: false"));
    EXPECT_TRUE(log.Contains("GenerateBed===> Total SupportData (_items2.size()): "));
}

TEST(SupportMeshsBed, CancelStopsTheTabs) {
    SupportMeshsCylinder cylinder(1, 0, 1.0f, 1, 0, 0, 100.0f, 100.0f);
    cylinder.modelBox.SetCorners({0, 0, 0}, {10, 10, 10});
    cylinder.progress = [](float, char* cancel) { *cancel = 1; };
    SupportMeshsBed::GenerateBed(cylinder);
    for (const SupportDataPtr& r : cylinder._items2) EXPECT_NE(r->type, 18);
    EXPECT_FALSE(cylinder._items2.empty());
}

}  // namespace
}  // namespace JovSupport
