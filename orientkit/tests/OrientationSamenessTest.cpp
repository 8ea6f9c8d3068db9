// Digests of every intermediate result and every result matrix of orientation
// jobs on generated meshes, recorded on one thread with the straightforward
// first forms of the hull stage (text keys in ordered containers, one working
// record per outline segment) over the hull library's own hull, and checked
// against the current forms on every thread. The plain spheres and the tilts
// take the testing library's portable sines and cosines, so every soup is the
// same on every machine; the plain spheres' digests were recorded with them,
// by the current forms, and again when the covariance took sums of its own
// in a fixed order. Set JOV_ORIENTKIT_RECORD=1 to print the table instead of
// checking it. OrientationOnAnyMachine varies what another machine or load
// can: the team size, the cache sizes that block the matrix library's
// products, and the processor features by which the C library picks its
// builds (masked in a child process).
#include <gtest/gtest.h>
#include <omp.h>
#include <Eigen/Core>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "IrregularMeshes.h"
#include "OrientationState.h"
#include "RandomSource.h"
#include "TestSupport.h"
#include "testing/ChildProcess.h"

namespace jov::orient {
namespace {

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void Matrix(const Points& m) {
        const auto cols = static_cast<std::int64_t>(m.cols());
        Bytes(&cols, sizeof cols);
        Bytes(m.data(), sizeof(double) * static_cast<std::size_t>(m.size()));
    }
    void Rotation(const Mat3& m) { Bytes(m.data(), sizeof(double) * 9); }
    void Value(std::int64_t v) { Bytes(&v, sizeof v); }
};

struct Case {
    const char* name;
    std::function<jov::testing::Soup()> make;
    double platform[3];
    const char* expected;  // step-path digest / single-call digest
};

jov::testing::Soup Tilted(jov::testing::Soup s, float rx, float ry, float rz) {
    s.PortableTransform(rx, ry, rz, 0, 0, 0);
    return s;
}

jov::testing::Soup FlatSquareGrid() {
    // One plane of many coplanar triangles: a flat hull with ties everywhere.
    jov::testing::Soup s;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const float a[3] = {float(i), float(j), 0}, b[3] = {float(i + 1), float(j), 0};
            const float c[3] = {float(i + 1), float(j + 1), 0}, d[3] = {float(i), float(j + 1), 0};
            s.AddTriangle(a, b, c);
            s.AddTriangle(a, c, d);
        }
    return s;
}

jov::testing::Soup DegenerateMix() {
    // Repeated corners, zero-area triangles and a collinear run beside a box.
    jov::testing::Soup s = jov::testing::Box(0, 0, 0, 10, 6, 4);
    for (int k = 0; k < 30; ++k) {
        const float p[3] = {float(k) * 0.5f, 3, 2}, q[3] = {float(k) * 0.5f + 0.5f, 3, 2};
        s.AddTriangle(p, p, q);
    }
    s.Append(jov::testing::Box(0, 0, 0, 10, 6, 4));
    return s;
}

std::string StepPathDigest(const jov::testing::Soup& soup, const double* platform) {
    RandomSource::SetSeedOverride(1u);
    Digest d;
    OrientationState job;
    const int triangles =
        RunHullStage(job, soup.corners.data(), static_cast<int>(soup.corners.size()), platform);
    d.Value(triangles);
    d.Matrix(job.work.normals);
    ConvexHullWorker& worker = *job.hullStage->worker;
    for (int t = 0; t < triangles; ++t) d.Value(*worker.GroupTriangle(t));
    FinishHullStage(*job.hullStage, job.work);
    d.Matrix(job.work.points);
    d.Value(static_cast<std::int64_t>(job.hullStage->stageModel.triangles.size()));
    for (const Triangle& t : job.hullStage->stageModel.triangles)
        for (const Vec3& c : t.c) d.Bytes(c.data(), sizeof(double) * 3);
    ChooseMethod(job);
    d.Value(job.methodIsPca);
    if (job.methodIsPca) {
        d.Matrix(job.work.samples);
        d.Matrix(job.work.normals);
    } else {
        for (int g = 0; g < job.generationCount; ++g) job.genetic->Generation();
        ApplyGeneticResult(job, job.genetic->Best());
    }
    d.Rotation(job.work.baseRotation);
    StartStepSearch(job);
    int s = 1;
    while (!SearchStep(job, s) && s < kStepLimit) ++s;
    d.Value(s);
    for (int i = 0; i < 4; ++i) {
        const ResultMatrix m = ApplyHalfTurns(job, i);
        d.Bytes(m.data(), sizeof(float) * 16);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.h));
    return text;
}

std::string SingleCallDigest(const jov::testing::Soup& soup, const double* platform) {
    RandomSource::SetSeedOverride(1u);
    Digest d;
    OrientationState job;
    BuildOrientationJob(job, soup.corners.data(), static_cast<int>(soup.corners.size()), platform,
                        "AutoOrientation", nullptr);
    d.Matrix(job.work.points);
    d.Rotation(job.work.baseRotation);
    int s = 1;
    while (!SearchStep(job, s) && s < kStepLimit) ++s;
    d.Value(s);
    const ResultMatrix m = ApplyHalfTurns(job, 0);
    d.Bytes(m.data(), sizeof(float) * 16);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.h));
    return text;
}

using jov::testing::Soup;
const Case kCases[] = {
    {"cube",
     [] { return jov::testing::Box(0, 0, 0, 10, 10, 10); },
     {200, 200, 200},
     "2208219e4d05ec93/ca8a99904102ffed"},
    {"tilted L",
     [] { return Tilted(jov::testing::LShape(20, 10), 0.4f, -0.2f, 0.7f); },
     {64, 40, 40},
     "bbf4130fb6f68b30/c457ff3a9a0152fc"},
    {"tetrahedron",
     [] { return jov::testing::Tetrahedron(30); },
     {100, 100, 100},
     "385d31eb79d648b9/1f5700d207d907be"},
    {"torus",
     [] { return Tilted(jov::testing::Torus(30, 8, 60, 30), 0.3f, 0.1f, 0.0f); },
     {128, 128, 200},
     "f7b5842d846d36a8/25caa2b7a43dda16"},
    {"subdivided box",
     [] { return Tilted(jov::testing::SubdividedBox(40, 30, 20, 40), 0.2f, 0.5f, 0.1f); },
     {128, 128, 200},
     "e7fcbbd1b0606eee/a6341cdbe2004dea"},
    {"flat grid", FlatSquareGrid, {128, 128, 200}, "91fca55fffeea4d5/745cdee171e06edf"},
    {"degenerate mix", DegenerateMix, {128, 128, 200}, "d26ce5147506aad6/b7801fb69bcc8f9a"},
    {"tilted boxes",
     [] { return test::TiltedBoxes(400); },
     {128, 128, 200},
     "833bfd5c76f264f5/fbbb1b9b55612caf"},
    {"sphere 10k",
     [] { return Tilted(jov::testing::PortableSphereWithTriangles(30, 10'000), 0.3f, 0.2f, 0.1f); },
     {128, 128, 200},
     "99644b6d4c0c8deb/8163a132e6ccf59b"},
    {"sphere 100k",
     [] {
         return Tilted(jov::testing::PortableSphereWithTriangles(30, 100'000), 0.3f, 0.2f, 0.1f);
     },
     {128, 128, 200},
     "d7e7da1d446f7d4a/06ae61cc7239f9d0"},
    {"noisy sphere 100k",
     [] { return test::NoisySphere(30, 100'000); },
     {128, 128, 200},
     "6e6878877611ccf0/7ed9b1c232e794bf"},
    {"sphere 1M",
     [] {
         return Tilted(jov::testing::PortableSphereWithTriangles(30, 1'000'000), 0.3f, 0.2f, 0.1f);
     },
     {128, 128, 200},
     "44f0e0c246d2c58e/e52e36e29abcef29"},
    {"noisy sphere 1M",
     [] { return test::NoisySphere(30, 1'000'000); },
     {128, 128, 200},
     "d53222c565edd6d7/5a78c98405d722d8"},
};

class OrientationSameness : public ::testing::TestWithParam<Case> {
  protected:
    // Three threads split the work unevenly, whatever the machine has.
    void SetUp() override {
        threads_ = omp_get_max_threads();
        omp_set_num_threads(3);
    }
    void TearDown() override {
        RandomSource::SetSeedOverride(std::nullopt);
        omp_set_num_threads(threads_);
    }
    int threads_ = 1;
};

TEST_P(OrientationSameness, GivesTheRecordedResults) {
    const Case& c = GetParam();
    const Soup soup = c.make();
    const std::string got =
        StepPathDigest(soup, c.platform) + "/" + SingleCallDigest(soup, c.platform);
    if (std::getenv("JOV_ORIENTKIT_RECORD")) {
        std::printf("RECORD %s = %s\n", c.name, got.c_str());
        return;
    }
    EXPECT_EQ(got, c.expected) << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(GeneratedMeshes, OrientationSameness, ::testing::ValuesIn(kCases),
                         CaseName);

const Case& CaseNamed(std::string_view name) {
    for (const Case& c : kCases)
        if (name == c.name) return c;
    return kCases[0];
}

std::string SingleCallPart(const Case& c) {
    return std::string(c.expected).substr(std::string_view(c.expected).find('/') + 1);
}

class OrientationOnAnyMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        threads_ = omp_get_max_threads();
        l1_ = Eigen::l1CacheSize();
        l2_ = Eigen::l2CacheSize();
        l3_ = Eigen::l3CacheSize();
    }
    void TearDown() override {
        Eigen::setCpuCacheSizes(l1_, l2_, l3_);
        RandomSource::SetSeedOverride(std::nullopt);
        omp_set_num_threads(threads_);
    }
    int threads_ = 1;
    std::ptrdiff_t l1_ = 0, l2_ = 0, l3_ = 0;
};

// The covariance of the principal axes is a sum over every sample: it takes
// the same bits whatever the team and whatever caches the processor reports
// (data caches of 32, 48 and 64 KiB are all common).
TEST_F(OrientationOnAnyMachine, TeamAndCacheSizesLeaveThePrincipalAxes) {
    OrientModel work;
    const Soup soup = jov::testing::PortableSphereWithTriangles(30, 200'000);
    work.samples.resize(3, static_cast<Eigen::Index>(soup.corners.size() / 3));
    for (Eigen::Index j = 0; j < work.samples.cols(); ++j)
        for (int k = 0; k < 3; ++k)
            work.samples(k, j) = soup.corners[static_cast<std::size_t>(3 * j + k)];
    omp_set_num_threads(1);
    const PrincipalAxes reference(work);
    const auto same = [&reference](const PrincipalAxes& axes) {
        return std::memcmp(axes.Model().covariance.data(), reference.Model().covariance.data(),
                           sizeof(double) * 9) == 0;
    };
    for (int threads : {2, 3, 8}) {
        omp_set_num_threads(threads);
        EXPECT_TRUE(same(PrincipalAxes(work))) << threads << " threads";
    }
    omp_set_num_threads(3);
    const std::ptrdiff_t caches[][3] = {{16 << 10, 256 << 10, 4 << 20},
                                        {32 << 10, 512 << 10, 32 << 20},
                                        {48 << 10, 1280 << 10, 48 << 20},
                                        {64 << 10, 1 << 20, 256 << 20}};
    for (const auto& c : caches) {
        Eigen::setCpuCacheSizes(c[0], c[1], c[2]);
        EXPECT_TRUE(same(PrincipalAxes(work))) << "L1 " << c[0];
    }
}

// The whole orientation of the sphere that is most sensitive to the last bit.
TEST_F(OrientationOnAnyMachine, TeamAndCacheSizesLeaveTheOrientation) {
    const Case& c = CaseNamed("sphere 100k");
    const Soup soup = c.make();
    const std::string expected = SingleCallPart(c);
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        EXPECT_EQ(SingleCallDigest(soup, c.platform), expected) << threads << " threads";
    }
    omp_set_num_threads(3);
    for (std::ptrdiff_t l1 : {32 << 10, 64 << 10}) {
        Eigen::setCpuCacheSizes(l1, 1 << 20, 32 << 20);
        EXPECT_EQ(SingleCallDigest(soup, c.platform), expected) << "L1 " << l1;
    }
}

// Angles at which the C library's build for processors with fused
// multiply-adds (the first two) or its build for those without (the last
// two) is one ulp off; the turns take the nearest values.
TEST_F(OrientationOnAnyMachine, TurnsTakeTheNearestSinesAndCosines) {
    const struct {
        double angle, sine, cosine;
    } cases[] = {
        {0x1.4cf1f9eb7a896p+2, -0x1.c3c8877444dd4p-1, 0x1.e1d0039f10e91p-2},
        {0x1.da0c6e7b721ecp+1, -0x1.10cbcf61055fbp-1, -0x1.b1461e1c0675bp-1},
        {0x1.21b9df4a6b05ep+3, 0x1.731835d2d9ab3p-2, -0x1.dd3239944c1ffp-1},
        {0x1.ebf8ceb48d7ecp+2, 0x1.f8e23d391bfaep-1, 0x1.5444a7ba04debp-3},
    };
    for (const auto& t : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            const Mat3 m = AxisRotation(axis, t.angle);
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            EXPECT_EQ(m(a, a), t.cosine) << axis << " " << t.angle;
            EXPECT_EQ(m(b, b), t.cosine) << axis << " " << t.angle;
            EXPECT_EQ(m(a, b), -t.sine) << axis << " " << t.angle;
            EXPECT_EQ(m(b, a), t.sine) << axis << " " << t.angle;
        }
    }
}

// The orientations again in a child process that sees a processor without
// some of this one's features: AVX-512 off; AVX2 and the fused multiply-adds
// off (the C library's other builds of its functions); down to SSE2.
TEST_F(OrientationOnAnyMachine, MaskedProcessorFeaturesLeaveTheResults) {
    const std::string filter =
        "--gtest_filter=OrientationOnAnyMachine.TurnsTakeTheNearestSinesAndCosines:"
        "GeneratedMeshes/OrientationSameness.GivesTheRecordedResults/tilted_L:"
        "GeneratedMeshes/OrientationSameness.GivesTheRecordedResults/torus:"
        "GeneratedMeshes/OrientationSameness.GivesTheRecordedResults/tilted_boxes:"
        "GeneratedMeshes/OrientationSameness.GivesTheRecordedResults/sphere_100k";
    const char* masks[] = {"-AVX512F", "-AVX512F,-AVX2,-FMA,-FMA4",
                           "-AVX512F,-AVX2,-FMA,-FMA4,-AVX,-SSE4_2,-SSE4_1,-SSSE3,-SSE3"};
    for (const char* mask : masks) {
        const jov::testing::ChildResult child = jov::testing::RunThisProgram(
            {filter}, {std::string("GLIBC_TUNABLES=glibc.cpu.hwcaps=") + mask},
            std::chrono::minutes(5));
        ASSERT_TRUE(child.finished) << mask << "\n" << child.output;
        EXPECT_EQ(child.exitCode, 0) << mask << "\n" << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 5 tests."), std::string::npos) << mask << "\n"
                                                                                 << child.output;
    }
}

}  // namespace
}  // namespace jov::orient
