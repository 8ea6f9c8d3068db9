// The model hand-over of SUP_SetModelAndTrans, whose welding stays pending
// (run on a thread of the library during the automatic point search): every
// later call sees the model the image welds to in the calling thread, bit for
// bit, whatever becomes of the caller's image.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AutoSupportHarness.h"
#include "SupportTestSupport.h"
#include "core/SupInterface.h"
#include "core/TopoModel.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace JovSupport {
namespace {

const float kTurn[16] = {0.8f, -0.6f, 0, 12.5f, 0.6f, 0.8f, 0, -3.25f, 0, 0, 1, 7, 0, 0, 0, 1};

bool SameBits(const RHVector3& a, const RHVector3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

// Vertices, triangles (corners, tags, normals) and, unless the run set it to
// the transformed one, the box, bit for bit.
void ExpectSameModel(const TopoModel& got, const TopoModel& want, bool box = true) {
    ASSERT_EQ(got.vertices.size(), want.vertices.size());
    for (std::size_t v = 0; v < got.vertices.size(); ++v) {
        ASSERT_TRUE(SameBits(got.vertices[v].position, want.vertices[v].position)) << v;
        ASSERT_EQ(got.vertices[v].index, want.vertices[v].index) << v;
    }
    ASSERT_EQ(got.VertexCount(), want.VertexCount());
    ASSERT_EQ(got.triangles.size(), want.triangles.size());
    for (std::size_t t = 0; t < got.triangles.size(); ++t) {
        const TopoTriangle &a = got.triangles[t], &b = want.triangles[t];
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_TRUE(SameBits(a.corners[k].position, b.corners[k].position)) << t;
            ASSERT_EQ(a.corners[k].index, b.corners[k].index) << t;
        }
        ASSERT_EQ(a.tag, b.tag) << t;
        ASSERT_TRUE(SameBits(a.normal, b.normal)) << t;
    }
    if (!box) return;
    EXPECT_EQ(got.boundingBox.IsSet(), want.boundingBox.IsSet());
    EXPECT_TRUE(SameBits(got.boundingBox.minPoint, want.boundingBox.minPoint));
    EXPECT_TRUE(SameBits(got.boundingBox.maxPoint, want.boundingBox.maxPoint));
}

// The image is handed over from a buffer that is scribbled over and freed as
// soon as the call returns; then the call that waits runs. The generator's
// model, image and transform are those of the welding in this thread (onto
// the vertices of an earlier model for a second image).
TEST(ModelHandOver, LaterCallsSeeTheModelOfTheImage) {
    const double p[3] = {1, 2, 3}, down[3] = {0, 0, -1};
    unsigned count = 0;
    const jov::testing::TempFolder work("handover");
    const std::u16string folder = jov::Utf8ToUtf16(work.Path());
    struct Call {
        const char* name;
        std::function<void()> run;
        bool keepsBox = true;
    };
    const Call calls[] = {
        {"manual point", [&] { EXPECT_EQ(SUP_AddSupportPointManual(p, down, 0.3), kSupportOk); }},
        {"records", [&] { EXPECT_EQ(SUP_GenSupportDataWOMesh(&count), kSupportOk); }, false},
        {"point", [&] { SUP_GetSupportPoint(0, nullptr, nullptr, nullptr); }},
        {"generator", [] { EXPECT_NE(CurrentGenerator(), nullptr); }},
        {"automatic points then records",
         [&] {
             const int thresholds[4] = {30000, 22000, 22000, 15000};
             const std::u16string slicer = test::SlicerLibraryPath();
             EXPECT_EQ(SUP_AddSupportPointAuto(u"MED", 0.4, thresholds, folder.c_str(),
                                               slicer.c_str(), u"", nullptr),
                       kSupportOk);
             EXPECT_EQ(SUP_GenSupportDataWOMesh(&count), kSupportOk);
         },
         false},
    };
    struct Model {
        const char* name;
        std::vector<jov::testing::Soup> images;
    };
    const Model models[] = {
        {"bunny", {jov::testing::Bunny(10.0f, 120, 90)}},
        {"screw", {jov::testing::Screw(6, 20, 1, 0.5f, 10, 4, 48)}},
        {"nut then torus",
         {jov::testing::HexNut(10, 5, 2.5f, 12), jov::testing::Torus(8, 2, 48, 24)}},
    };
    for (const Model& m : models) {
        for (const Call& c : calls) {
            SCOPED_TRACE(std::string(m.name) + ", " + c.name);
            ASSERT_EQ(SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 120.0f, 120.0f), kSupportOk);
            TopoModel want;
            std::vector<std::uint8_t> wantImage;
            for (const jov::testing::Soup& soup : m.images) {
                const std::vector<std::uint8_t> image = test::ImageOf(soup);
                StlImageToTopoModel(image.data(), image.size(), want);
                TransformStlImage(image.data(), image.size(), kTurn, wantImage);
                auto handed = std::make_unique<std::uint8_t[]>(image.size());
                std::memcpy(handed.get(), image.data(), image.size());
                ASSERT_EQ(SUP_SetModelAndTrans(handed.get(), kTurn), kSupportOk);
                std::memset(handed.get(), 0xff, image.size());
                handed.reset();
            }
            c.run();
            const SupportMeshsBase* g = CurrentGenerator();
            ASSERT_NE(g, nullptr);
            ExpectSameModel(g->model, want, c.keepsBox);
            EXPECT_EQ(g->modelImage, wantImage);
            EXPECT_EQ(g->trans, Matrix4::FromArray(kTurn));
            SUP_Release();
        }
    }
}

struct RunRecords {
    std::vector<test::PlacedPoint> points;
    std::vector<std::array<double, 27>> records;  ///< kind, position, direction, values, matrix
};

RunRecords ReadRecords() {
    RunRecords run;
    unsigned count = 0;
    EXPECT_EQ(SUP_GenSupportDataWOMesh(&count), kSupportOk);
    run.points = test::ReadPoints();
    for (unsigned r = 0; r < count; ++r) {
        int kind = 0;
        float position[3], m[16];
        double direction[3], v[4];
        SUP_GetSupportDataWOMesh(static_cast<int>(r), position, nullptr, nullptr, &kind, direction,
                                 nullptr, nullptr, nullptr, nullptr, &v[0], &v[1], &v[2], &v[3], m);
        std::array<double, 27> row{double(kind), position[0],  position[1],  position[2],
                                   direction[0], direction[1], direction[2], v[0],
                                   v[1],         v[2],         v[3]};
        for (int i = 0; i < 16; ++i) row[static_cast<std::size_t>(11 + i)] = m[i];
        run.records.push_back(row);
    }
    return run;
}

// The automatic run builds the support grid on its welding thread, aside.
// The records are those of the grid built by the records call itself (the
// model welded before the run, so nothing is left to do aside), also when
// the model is replaced between the run and the records.
TEST(ModelHandOver, TheGridBuiltAsideMakesTheRecordsOfTheCall) {
    const jov::testing::TempFolder work("grid-aside");
    const std::u16string folder = jov::Utf8ToUtf16(work.Path());
    const std::u16string slicer = test::SlicerLibraryPath();
    const float lifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 4.5f, 0, 0, 0, 1};
    const std::vector<std::uint8_t> torus =
        test::ImageOf(test::PlaceOnPlate(jov::testing::Torus(8, 2, 48, 24), test::kArvo120));
    const auto run = [&](const std::vector<std::uint8_t>& image, bool weldFirst,
                         const std::vector<std::uint8_t>* replacement) {
        EXPECT_EQ(SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 114.0f, 64.0f), kSupportOk);
        EXPECT_EQ(SUP_SetModelAndTrans(image.data(), lifted), kSupportOk);
        if (weldFirst) {
            EXPECT_NE(CurrentGenerator(), nullptr);
        }
        EXPECT_EQ(SUP_AddSupportPointAuto(u"MED", 0.4, test::kArvo120.thresholds, folder.c_str(),
                                          slicer.c_str(), u"", nullptr),
                  kSupportOk);
        if (replacement) {
            EXPECT_EQ(SUP_SetModelAndTrans(replacement->data(), lifted), kSupportOk);
        }
        const RunRecords records = ReadRecords();
        SUP_Release();
        return records;
    };
    const jov::testing::Soup models[] = {
        jov::testing::Bunny(30.0f, 120, 90),
        jov::testing::Screw(6, 20, 1, 0.5f, 10, 4, 48),
    };
    for (const jov::testing::Soup& model : models) {
        const std::vector<std::uint8_t> image =
            test::ImageOf(test::PlaceOnPlate(model, test::kArvo120));
        const RunRecords aside = run(image, false, nullptr);
        ASSERT_FALSE(aside.points.empty());
        ASSERT_FALSE(aside.records.empty());
        const RunRecords inCall = run(image, true, nullptr);
        EXPECT_EQ(inCall.points.size(), aside.points.size());
        EXPECT_EQ(inCall.records, aside.records);
        // The model's points on the torus: the torus's grid, not the model's.
        const RunRecords replaced = run(image, false, &torus);
        EXPECT_FALSE(replaced.records.empty());
        EXPECT_EQ(replaced.records, run(image, true, &torus).records);
    }
}

// Release, a new generator or a refused image while the welding is pending:
// nothing leaks into the next generator.
TEST(ModelHandOver, ReleaseOrReplaceDuringTheBuild) {
    const std::vector<std::uint8_t> image = test::ImageOf(jov::testing::Bunny(10.0f, 120, 90));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 120.0f, 120.0f), kSupportOk);
        ASSERT_EQ(SUP_SetModelAndTrans(image.data(), identity), kSupportOk);
        if (round == 0) {
            EXPECT_EQ(SUP_Release(), kSupportOk);
            EXPECT_EQ(CurrentGenerator(), nullptr);
        } else if (round == 1) {
            // A new generator starts without a model.
            ASSERT_EQ(SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 120.0f, 120.0f), kSupportOk);
            EXPECT_TRUE(CurrentGenerator()->model.triangles.empty());
            SUP_Release();
        } else {
            // A null image is refused and the model built is kept.
            EXPECT_EQ(SUP_SetModelAndTrans(nullptr, identity), kSupportInvalidArgument);
            TopoModel want;
            StlImageToTopoModel(image.data(), image.size(), want);
            ExpectSameModel(CurrentGenerator()->model, want);
            SUP_Release();
        }
    }
}

}  // namespace
}  // namespace JovSupport
