// The whole automatic generation on fixture models, as the program's task
// calls it: every support record and point it gives, pinned bit for bit by
// a digest, so that faster code must give exactly the same supports.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "autopoints/SupportPointsList.h"
#include "core/SupInterface.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/SupportFixtures.h"
#include "testing/TempFolder.h"

namespace JovSupport {
namespace {

// FNV-1a over the bytes of every value given.
class Digest {
  public:
    // The raw bytes are hashed, so 0.0 and -0.0 differ, and T must have no padding. Nothing marks
    // the end of a call: two calls of three values give the same digest as one call of six, and
    // only the order of the bytes counts.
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

// The counts stand beside the digests so that a failure shows at once whether the number of
// supports changed or only their values.
struct Outcome {
    unsigned records = 0;
    int points = 0;
    std::uint64_t digest = 0;
    /// Of every record's mesh image and final transform, one at a time.
    std::uint64_t meshDigest = 0;
};

// Filled by position in the case tables: {1, 0, 0} turns on innerSupport alone, {1, 1, 1} sets all
// three, and {} leaves them at zero.
struct Settings {
    std::uint8_t innerSupport = 0;
    int baseType = 0;
    int haveBrim = 0;
};

// One generation as the automatic task runs it: the model, its automatic
// points, the records without meshes; then every record and point. With a
// team, the points and the images are made on the core with that many
// threads whatever the machine's load (the interface would take fewer on a
// busy machine), the images all together.
Outcome Generate(const jov::testing::Soup& model, const Settings& s, const std::string& folder,
                 int team = 0) {
    // This function returns a value, so the ASSERT_ macros can't be used in it. A failed call is
    // reported and the run goes on to the end, where the release and the OpenMP settings are still
    // taken care of.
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
    // Both settings outlive this call, so they are saved here and put back below; otherwise the
    // team of one case would carry over to the next.
    const int threadsBefore = omp_get_max_threads();
    const int dynamicBefore = omp_get_dynamic();
    if (team > 0) {
        // With dynamic adjustment on, OpenMP may give a region fewer threads than asked for, and a
        // run meant for four threads might not test four.
        omp_set_dynamic(0);
        omp_set_num_threads(team);
        // SUP_AddSupportPointAuto's work.
        SupportMeshsBase* g = CurrentGenerator();
        // The arguments here and in the interface call below must stay the same, \"MED\", 0.2 and
        // the four thresholds included, because both branches are held to the same pinned digests.
        // Each point found goes to the generator as a new symbol with its position, direction and
        // radius.
        SupportPointsList list;
        for (const SupportPoint& p :
             list.GenerateAuto(u"MED", 0.2, std::vector<int>(thresholds, thresholds + 4),
                               g->modelImage, jov::Utf8ToUtf16(folder), slicer, u"", nullptr))
            g->Symbols.push_back(std::make_shared<SupportPoint>(p.position, p.direction, p.radius));
    } else {
        EXPECT_EQ(SUP_AddSupportPointAuto(u"MED", 0.2, thresholds, jov::Utf8ToUtf16(folder).c_str(),
                                          slicer.c_str(), u"", nullptr),
                  kSupportOk);
    }
    EXPECT_EQ(SUP_GenSupportDataWOMesh(&out.records), kSupportOk);
    Digest d;
    // The order of the Add calls is part of the pinned digest; moving one changes the result
    // though the supports are the same. The arrays start uninitialised, so the digest is
    // repeatable only as long as the call fills each of them.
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
    // The points go into the same digest as the records, so a mismatch with equal counts may come
    // from either.
    out.points = SUP_GetSupportPointsCount();
    for (int i = 0; i < out.points; ++i) {
        double position[3], direction[3], radius = 0;
        EXPECT_EQ(SUP_GetSupportPoint(i, position, direction, &radius), kSupportOk);
        d.Add(position, 3);
        d.Add(direction, 3);
        d.Add(&radius, 1);
    }
    // Meshing turns spheres: the records are read first, as the task does.
    if (team > 0) CurrentGenerator()->MakeMeshImages(0, out.records);
    // The team has to stay in force until the images are made together; the reading loop below no
    // longer needs it.
    omp_set_num_threads(threadsBefore);
    omp_set_dynamic(dynamicBefore);
    Digest meshes;
    for (unsigned i = 0; i < out.records; ++i) {
        int size = 0;
        float final[16];
        // A record without an image adds no image bytes, but its transform is still hashed, so the
        // digest covers it as well.
        const std::uint8_t* image = SUP_GenSupportDataMesh(int(i), &size, final);
        if (image) meshes.Add(image, std::size_t(size));
        meshes.Add(final, 16);
    }
    // Comes after the last image is read and hashed, and closes the SUP_Create above before the
    // next case makes its own.
    SUP_Release();
    out.digest = d.Value();
    out.meshDigest = meshes.Value();
    return out;
}

// The soup is taken by value, so the caller's model stays where it was.
jov::testing::Soup Lifted(jov::testing::Soup soup, float x, float y, float z) {
    soup.Transform(0, 0, 0, x, y, z);
    return soup;
}

// Filled by position: settings come before the four expected values, and the digest of records and
// points comes before that of the meshes.
struct Case {
    std::string name;
    jov::testing::Soup model;
    Settings settings;
    unsigned records;
    int points;
    std::uint64_t digest;
    std::uint64_t meshDigest;
};

// The digests are compared as text so that a failure prints them as literals ready for the tables.
// The longest text is 2 + 16 + 3 characters and the final zero, 22 in all, which fits in 24.
std::string Hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(v));
    return text;
}

// The model's box centred over (100, 60), its lowest point at height z.
jov::testing::Soup Placed(jov::testing::Soup soup, float z) {
    // The corners are a flat list of x, y, z. With x from -5 to 7 the middle is 1, so each x moves
    // by 99 and the model spans 94 to 106. An empty soup skips both loops and comes back as it is.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i + 2 < soup.corners.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], soup.corners[i + a]);
            hi[a] = std::max(hi[a], soup.corners[i + a]);
        }
    for (std::size_t i = 0; i + 2 < soup.corners.size(); i += 3) {
        soup.corners[i] += 100.0f - (lo[0] + hi[0]) / 2;
        soup.corners[i + 1] += 60.0f - (lo[1] + hi[1]) / 2;
        soup.corners[i + 2] += z - lo[2];
    }
    return soup;
}

// Records, points and digests of the models below.
struct Pinned {
    const char* name;
    unsigned records;
    int points;
    std::uint64_t digest, meshDigest;
};
// Looked up by model name, so the order of the rows doesn't matter, but each model that
// MoreCases() builds needs a row. Both tests below compare against these values.
const Pinned kPinned[] = {
    {"bunny", 59, 24, 0x19e351d20c952571ull, 0xb12d532cd92fe666ull},
    {"plate of balls", 128, 64, 0x182145b47e60c31full, 0xeb603451ea1a08efull},
    {"comb", 96, 37, 0x0614802468b3fb6eull, 0x3b4a26cdc4607637ull},
    {"square pins", 16, 16, 0xaa051b2f48c64aa0ull, 0xdffd0fb5e362cfbaull},
    {"round pins", 26, 26, 0xf8b7839396753440ull, 0x6b9694ad76d998ceull},
    {"ball over slab", 9, 9, 0x22d6970f8db2fb2aull, 0x76cfc22192ec2bd0ull},
    {"low islands", 662, 222, 0x3cb0b6b7f17ba303ull, 0x9c4008c847fec6ebull},
    {"intersected letters", 71, 32, 0x840279b1f342f804ull, 0x2b1f736e39fb950aull},
    {"roof over slab", 128, 128, 0xee0eaf69784d6c08ull, 0x719f295c762c5675ull},
    {"cube tree", 122, 23, 0xa1ed3d0268c8f3a8ull, 0xe675f43bff896dd0ull},
    {"hole plate on rim", 144, 96, 0x737fc1eddd4b44f5ull, 0xc76874d61b2c5ff2ull},
};

// A bunny-like model, a plate of sixteen balls and the support fixtures:
// many layers of several regions, and islands that the walk leaves without
// points.
std::vector<Case> MoreCases() {
    std::vector<jov::testing::NamedSoup> models;
    models.push_back({"bunny", Placed(jov::testing::Bunny(12.0f, 64, 48), 3)});
    const jov::testing::Soup ball = jov::testing::PortableSphereWithTriangles(4.0f, 2000);
    models.push_back({"plate of balls", Placed(jov::testing::Plate(ball, 4, 4, 9.5f), 2)});
    // The fixtures are placed with their lowest point at height 0, unlike the two models above,
    // which start at 3 and 2.
    for (jov::testing::NamedSoup& m : jov::testing::SupportFixtureModels())
        models.push_back({m.name, Placed(std::move(m.soup), 0)});
    std::vector<Case> cases;
    for (jov::testing::NamedSoup& m : models) {
        const auto pinned = std::find_if(std::begin(kPinned), std::end(kPinned),
                                         [&](const Pinned& p) { return m.name == p.name; });
        // A model without a row is reported and left out, so the rest of the cases still run and
        // no missing entry is dereferenced.
        EXPECT_NE(pinned, std::end(kPinned)) << m.name;
        if (pinned == std::end(kPinned)) continue;
        cases.push_back({m.name,
                         std::move(m.soup),
                         {},
                         pinned->records,
                         pinned->points,
                         pinned->digest,
                         pinned->meshDigest});
    }
    return cases;
}

TEST(AutomaticRecords, FixtureModelsGiveTheRecordsTheyAlwaysGave) {
#if defined(__clang__)
    // GTEST_SKIP returns from the test, so with clang the code below is still compiled but not
    // run.
    GTEST_SKIP() << "the digests are those of the GCC build's floating point";
#endif
    jov::testing::Soup step = jov::testing::Box(45, 40, 2, 55, 50, 3);
    step.Append(jov::testing::Box(40, 40, 3, 60, 50, 4));
    jov::testing::Soup tee = jov::testing::Box(48, 40, 3, 52, 44, 8);
    tee.Append(jov::testing::Box(40, 40, 8, 60, 44, 9));
    // The last two entries share one sphere and differ only in their settings: the records rise
    // from 100 to 147 while the points stay at 25. The tee is the one entry here with innerSupport
    // alone.
    std::vector<Case> cases = {
        {"floating slab",
         jov::testing::Box(40, 40, 2, 50, 48, 3),
         {},
         28,
         14,
         0x03113dd1eaa08cbfull,
         0x296845afa0116a5bull},
        {"step", step, {}, 82, 41, 0x9942da173ed1af00ull, 0x620a34da6a0a1af6ull},
        {"tee", tee, {1, 0, 0}, 59, 17, 0x942d32933508a303ull, 0x6fb9642ed8c0ef74ull},
        {"torus",
         Lifted(jov::testing::Torus(8, 2, 48, 24), 60, 60, 6),
         {},
         72,
         36,
         0x8c85364a1e4024e4ull,
         0xb36043c86562f23eull},
        {"sphere",
         Lifted(jov::testing::SphereWithTriangles(10, 20000), 100, 60, 15),
         {},
         100,
         25,
         0x10ede2a940b373f9ull,
         0xc2ed14b618724b89ull},
        {"sphere, base and brim",
         Lifted(jov::testing::SphereWithTriangles(10, 20000), 100, 60, 15),
         {1, 1, 1},
         147,
         25,
         0x453791d238d270c5ull,
         0xe1b53af4bb1e6cd4ull},
    };
    for (Case& c : MoreCases()) cases.push_back(std::move(c));
    jov::testing::TempFolder folder("automatic-records");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No team is given, so the points come through SUP_AddSupportPointAuto and the images are
        // made one at a time.
        const Outcome got = Generate(c.model, c.settings, folder.Path());
        EXPECT_GT(got.records, 0u);
        EXPECT_EQ(got.records, c.records);
        EXPECT_EQ(got.points, c.points);
        EXPECT_EQ(Hex(got.digest), Hex(c.digest));
        EXPECT_EQ(Hex(got.meshDigest), Hex(c.meshDigest));
    }
}

// The walk's regions and islands side by side, and the images made together,
// give on one thread and on four the records, points and meshes that the
// interface gave one at a time.
TEST(AutomaticRecords, EveryTeamGivesTheSameRecordsPointsAndMeshes) {
#if defined(__clang__)
    GTEST_SKIP() << "the digests are those of the GCC build's floating point";
#endif
    // Uses the same pinned values as the test above. The sphere's numbers are repeated here, so a
    // change to them has to be made in both places.
    std::vector<Case> cases = MoreCases();
    cases.push_back({"sphere, base and brim",
                     Lifted(jov::testing::SphereWithTriangles(10, 20000), 100, 60, 15),
                     {1, 1, 1},
                     147,
                     25,
                     0x453791d238d270c5ull,
                     0xe1b53af4bb1e6cd4ull});
    jov::testing::TempFolder folder("automatic-teams");
    for (const Case& c : cases) {
        // Both teams take the direct path in Generate. A team of one shows that this path matches
        // the interface; a team of four shows that sharing the work changes nothing. If only four
        // fails, look for a result that depends on thread order; if both fail while the test above
        // passes, the two branches of Generate have drifted apart.
        for (const int team : {1, 4}) {
            SCOPED_TRACE(c.name + " on " + std::to_string(team));
            const Outcome got = Generate(c.model, c.settings, folder.Path(), team);
            EXPECT_EQ(got.records, c.records);
            EXPECT_EQ(got.points, c.points);
            EXPECT_EQ(Hex(got.digest), Hex(c.digest));
            EXPECT_EQ(Hex(got.meshDigest), Hex(c.meshDigest));
        }
    }
}

}  // namespace
}  // namespace JovSupport
