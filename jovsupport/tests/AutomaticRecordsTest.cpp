// The whole automatic generation on fixture models, as the program's task
// calls it: every support record and point it gives, pinned bit for bit by
// a digest, so that faster code must give exactly the same supports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "core/SupInterface.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace JovSupport {
namespace {

// FNV-1a over the bytes of every value given.
class Digest {
  public:
    template <typename T>
    void Add(const T* values, std::size_t count) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (std::size_t i = 0; i < count * sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * kPrime;
    }
    std::uint64_t Value() const { return hash_; }

  private:
    static constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash_ = 1469598103934665603ull;
};

struct Outcome {
    unsigned records = 0;
    int points = 0;
    std::uint64_t digest = 0;
};

struct Settings {
    std::uint8_t innerSupport = 0;
    int baseType = 0;
    int haveBrim = 0;
};

// One generation as the automatic task runs it: the model, its automatic
// points, the records without meshes; then every record and point.
Outcome Generate(const jov::testing::Soup& model, const Settings& s, const std::string& folder) {
    const std::vector<std::uint8_t> image = test::ImageOf(model);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int thresholds[4] = {40000, 30000, 30000, 25000};
    const std::u16string slicer =
        jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                          jov::platform::DynamicLibrary::FileName("layerslicer"))
                             .string());
    Outcome out;
    EXPECT_EQ(SUP_Create(1, 0, s.innerSupport, 0.6f, 1, s.baseType, s.haveBrim, 200.0f, 120.0f),
              kSupportOk);
    EXPECT_EQ(SUP_SetModelAndTrans(image.data(), identity), kSupportOk);
    EXPECT_EQ(SUP_AddSupportPointAuto(u"MED", 0.2, thresholds, jov::Utf8ToUtf16(folder).c_str(),
                                      slicer.c_str(), u"", nullptr),
              kSupportOk);
    EXPECT_EQ(SUP_GenSupportDataWOMesh(&out.records), kSupportOk);
    Digest d;
    for (unsigned i = 0; i < out.records; ++i) {
        float position[3], scale[3], rotation[3], orientation[16], base[16], work[16], final[16];
        double direction[3], box[6], values[4];
        int type = 0;
        EXPECT_EQ(SUP_GetSupportDataWOMesh(int(i), position, scale, rotation, &type, direction,
                                           orientation, base, work, box, &values[0], &values[1],
                                           &values[2], &values[3], final),
                  kSupportOk);
        d.Add(position, 3);
        d.Add(scale, 3);
        d.Add(rotation, 3);
        d.Add(&type, 1);
        d.Add(direction, 3);
        d.Add(orientation, 16);
        d.Add(base, 16);
        d.Add(work, 16);
        d.Add(box, 6);
        d.Add(values, 4);
        d.Add(final, 16);
    }
    out.points = SUP_GetSupportPointsCount();
    for (int i = 0; i < out.points; ++i) {
        double position[3], direction[3], radius = 0;
        EXPECT_EQ(SUP_GetSupportPoint(i, position, direction, &radius), kSupportOk);
        d.Add(position, 3);
        d.Add(direction, 3);
        d.Add(&radius, 1);
    }
    SUP_Release();
    out.digest = d.Value();
    return out;
}

jov::testing::Soup Lifted(jov::testing::Soup soup, float x, float y, float z) {
    soup.Transform(0, 0, 0, x, y, z);
    return soup;
}

struct Case {
    const char* name;
    jov::testing::Soup model;
    Settings settings;
    unsigned records;
    int points;
    std::uint64_t digest;
};

TEST(AutomaticRecords, FixtureModelsGiveTheRecordsTheyAlwaysGave) {
#if defined(__clang__)
    GTEST_SKIP() << "the digests are those of the GCC build's floating point";
#endif
    jov::testing::Soup step = jov::testing::Box(45, 40, 2, 55, 50, 3);
    step.Append(jov::testing::Box(40, 40, 3, 60, 50, 4));
    jov::testing::Soup tee = jov::testing::Box(48, 40, 3, 52, 44, 8);
    tee.Append(jov::testing::Box(40, 40, 8, 60, 44, 9));
    const std::vector<Case> cases = {
        {"floating slab",
         jov::testing::Box(40, 40, 2, 50, 48, 3),
         {},
         28,
         14,
         0x03113dd1eaa08cbfull},
        {"step", step, {}, 82, 41, 0x9942da173ed1af00ull},
        {"tee", tee, {1, 0, 0}, 59, 17, 0x942d32933508a303ull},
        {"torus",
         Lifted(jov::testing::Torus(8, 2, 48, 24), 60, 60, 6),
         {},
         72,
         36,
         0x8c85364a1e4024e4ull},
        {"sphere",
         Lifted(jov::testing::SphereWithTriangles(10, 20000), 100, 60, 15),
         {},
         100,
         25,
         0x10ede2a940b373f9ull},
        {"sphere, base and brim",
         Lifted(jov::testing::SphereWithTriangles(10, 20000), 100, 60, 15),
         {1, 1, 1},
         147,
         25,
         0x453791d238d270c5ull},
    };
    jov::testing::TempFolder folder("automatic-records");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome got = Generate(c.model, c.settings, folder.Path());
        EXPECT_GT(got.records, 0u);
        EXPECT_EQ(got.records, c.records);
        EXPECT_EQ(got.points, c.points);
        EXPECT_EQ(got.digest, c.digest);
    }
}

}  // namespace
}  // namespace JovSupport
