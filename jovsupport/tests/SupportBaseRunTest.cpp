// Cylinder supports with a base and tabs, end to end through the interface
// functions that the exports forward to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SupportTestSupport.h"
#include "base/Planar2D.h"
#include "core/SupInterface.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct BaseRun {
    std::vector<SupportDataPtr> records;
    std::vector<float> reports;
};

std::vector<float>* g_sink = nullptr;
void Collect(float percent, char*) {
    if (g_sink) g_sink->push_back(percent);
}

// A 24 x 24 mm slab 6 mm above a 120 mm plate, held by a grid of points
// under it every 4 mm.
BaseRun Generate(float baseScale) {
    BaseRun run;
    EXPECT_EQ(SUP_Create(1, 0, 0, baseScale, 1, 1, 0, 120.0f, 120.0f), kSupportOk);
    SupportMeshsBase* g = CurrentGenerator();
    g->progress = Collect;
    g_sink = &run.reports;
    const auto image = test::ImageOf(jov::testing::Box(40, 44, 6, 64, 68, 8));
    EXPECT_EQ(SUP_SetModelAndTrans(image.data(), kIdentity), kSupportOk);
    const double down[3] = {0, 0, -1};
    for (double x = 42; x <= 62; x += 4)
        for (double y = 46; y <= 66; y += 4) {
            const double p[3] = {x, y, 6};
            EXPECT_EQ(SUP_AddSupportPointManual(p, down, 0.4), kSupportOk);
        }
    unsigned count = 0;
    EXPECT_EQ(SUP_GenSupportDataWOMesh(&count), kSupportOk);
    run.records = g->_items2;
    EXPECT_EQ(run.records.size(), count);
    g_sink = nullptr;
    ReleaseGenerator();
    return run;
}

std::vector<SupportDataPtr> OfKind(const BaseRun& run, int kind) {
    std::vector<SupportDataPtr> out;
    for (const SupportDataPtr& r : run.records)
        if (r->type == kind) out.push_back(r);
    return out;
}

TEST(SupportBaseRun, BaseAndTabsUnderCylinderSupports) {
    // Without a base the run keeps its feet: where the supports reach the plate.
    const BaseRun bare = Generate(0.0f);
    const auto feet = OfKind(bare, 17);
    ASSERT_GE(feet.size(), 20u);
    EXPECT_TRUE(OfKind(bare, 15).empty());

    test::LogCapture log;
    const BaseRun based = Generate(1.2f);
    EXPECT_TRUE(OfKind(based, 17).empty());  // no anchor record remains
    const auto cells = OfKind(based, 15), cuboids = OfKind(based, 16), tabs = OfKind(based, 18);
    ASSERT_GT(cells.size(), 5u);
    EXPECT_FALSE(cuboids.empty());
    EXPECT_TRUE(log.Contains("GenerateBed===> newBaseZScale: 1.200000"));
    EXPECT_TRUE(log.Contains("GenerateBed===> Total SupportData (_items2.size()): " +
                             std::to_string(cells.size() + cuboids.size() + tabs.size())));

    // The base lies on the plate, and every foot stands on one of its cells.
    for (const SupportDataPtr& c : cells) {
        EXPECT_EQ(c->position.z, 0.0f);
        EXPECT_FLOAT_EQ(c->scale.z, 1.2f);
        EXPECT_EQ(c->name.rfind("xCell [", 0), 0u);
    }
    for (const SupportDataPtr& f : feet) {
        const bool under = std::any_of(cells.begin(), cells.end(), [&](const SupportDataPtr& c) {
            return PointInPolygon({f->position.x, f->position.y},
                                  CellOutline(c->position.x, c->position.y, 3.47f, 4.0f)) != 0;
        });
        EXPECT_TRUE(under) << f->position.x << "," << f->position.y;
    }
    // The records that follow the supports are the base's: cuboids, cells, tabs.
    const auto first = std::find_if(based.records.begin(), based.records.end(),
                                    [](const SupportDataPtr& r) { return r->type >= 15; });
    for (auto it = first; it != based.records.end(); ++it) EXPECT_GE((*it)->type, 15);

    // Tabs stand at the edge: beside a cell with a free neighbour, pointing away.
    ASSERT_GE(tabs.size(), 1u);
    EXPECT_LE(tabs.size(), 4u);
    double cx = 0, cy = 0;
    for (const SupportDataPtr& c : cells) cx += c->position.x, cy += c->position.y;
    cx /= static_cast<double>(cells.size());
    cy /= static_cast<double>(cells.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const SupportData& t = *tabs[i];
        EXPECT_EQ(t.name.rfind("[Tab Cell]", 0), 0u);
        EXPECT_EQ(t.position.z, 0.0f);
        const double a = t.rotation.z * M_PI / 180.0;
        const double d =
            std::fmod(static_cast<double>(t.rotation.z), 60.0) == 0.0 ? 3.792738 : 4.0606872;
        const double sx = t.position.x + std::sin(a) * d, sy = t.position.y + std::cos(a) * d;
        const auto site = std::find_if(cells.begin(), cells.end(), [&](const SupportDataPtr& c) {
            return std::fabs(c->position.x - sx) < 1e-3 && std::fabs(c->position.y - sy) < 1e-3;
        });
        ASSERT_NE(site, cells.end()) << t.name;
        // Outward: the tab lies farther from the base's middle than its cell.
        EXPECT_GT(std::hypot(t.position.x - cx, t.position.y - cy), std::hypot(sx - cx, sy - cy))
            << t.name;
    }
    // Tab reports run from 90 to 100 and never go back.
    const auto tabReports = std::find(based.reports.begin(), based.reports.end(), 90.0f);
    ASSERT_NE(tabReports, based.reports.end());
    EXPECT_TRUE(std::is_sorted(tabReports, based.reports.end()));
}

TEST(SupportBaseRun, MeshesOfTheBaseRecords) {
    const BaseRun based = Generate(1.2f);
    ASSERT_EQ(SUP_Create(1, 0, 0, 1.2f, 1, 1, 0, 120.0f, 120.0f), kSupportOk);
    // Restored records of the base get their template meshes.
    for (int kind : {15, 16, 18}) {
        const auto records = OfKind(based, kind);
        ASSERT_FALSE(records.empty()) << kind;
        SupportMeshsBase* g = CurrentGenerator();
        g->AddSupportDataWOMesh(kind, records[0]->values, records[0]->transMatrix.m.data());
        int size = 0;
        float transform[16];
        const std::uint8_t* image =
            SUP_GenSupportDataMesh(static_cast<int>(g->_items2.size()) - 1, &size, transform);
        ASSERT_NE(image, nullptr) << kind;
        EXPECT_GT(size, 84) << kind;
        EXPECT_EQ(transform[10], 1.2f) << kind;  // the base's height factor
    }
    ReleaseGenerator();
}

}  // namespace
}  // namespace JovSupport
