// The random reduction on flat arrays against the indexed mesh's build,
// Reduce and export: the same bits and the same log, on real-shaped
// fixtures, for several ratios and 1, 3 and 8 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MeshModel.h"
#include "ResultArrays.h"
#include "SoupReduction.h"
#include "ThreadTeam.h"
#include "testing/MeshFixtures.h"

namespace jovmesh {
namespace {

using jov::testing::Soup;

// Sends the same triangle corners down two routes to reduced positions and demands equal results.
// One route builds an indexed mesh, reduces it and exports its positions, the other makes a single
// call on the flat corner array. Both capture standard output around the reduction and return an
// Outcome, which the parameterized test compares for each fixture and ratio. Floats are kept as
// integers because a NaN is unequal to itself and -0 equals 0 when compared as floats.
struct Outcome {
    std::vector<std::uint32_t> bits;
    std::string log;
};

// The guard keeps memcpy from getting a null pointer when there are no floats, which is not
// allowed even for 0 bytes.
std::vector<std::uint32_t> Bits(const float* data, std::size_t floats) {
    std::vector<std::uint32_t> bits(floats);
    if (floats > 0) std::memcpy(bits.data(), data, 4 * floats);
    return bits;
}

/// The log without the line of elapsed seconds.
std::string LogLines(const std::string& log) {
    std::istringstream in(log);
    std::string line, kept;
    // Empty lines and lines that open with '[' pass, and anything else is dropped. getline strips
    // the newline, so it is put back.
    while (std::getline(in, line))
        if (line.empty() || line[0] == '[') kept += line + "\n";
    return kept;
}

Outcome ThroughTheMesh(const Soup& soup, double ratio) {
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    ::testing::internal::CaptureStdout();
    // Capture begins after the build, so the log of this route holds what Reduce prints and
    // nothing from buildFromSoup.
    mesh.Reduce(ratio);
    Outcome o;
    o.log = LogLines(::testing::internal::GetCapturedStdout());
    ResultArrays& r = ResultArrays::Instance();
    unsigned count = 0;
    float* out = nullptr;
    r.ExportPositions(mesh, &count, &out);
    // Nine floats make a triangle. The bits are copied out before FreeAll is called on the arrays
    // that the export handed over.
    o.bits = Bits(out, 9u * count);
    r.FreeAll();
    return o;
}

Outcome OnFlatArrays(const Soup& soup, double ratio) {
    std::unique_ptr<float[]> out;
    int built = 0;
    ::testing::internal::CaptureStdout();
    // Build and reduction happen inside this one call, so bracketed lines printed while building
    // would show up as a difference in the log. The callback must run exactly once, for the empty
    // soup too.
    const std::size_t count = reduceSoupPositions(soup.TriangleCount(), soup.corners.data(), ratio,
                                                  out, [&] { ++built; });
    Outcome o;
    o.log = LogLines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(built, 1);
    o.bits = Bits(out.get(), 9 * count);
    return o;
}

Soup Scaled(Soup soup, float factor, float shift) {
    for (float& c : soup.corners) c = c * factor + shift;
    return soup;
}

/// A sphere with corners welded twice over, degenerate and repeated
/// triangles, a fin on a shared edge and a hole.
Soup Damaged() {
    Soup soup = jov::testing::Sphere(10, 40, 21);
    const std::size_t n = soup.TriangleCount();
    // Corner 1 takes the position of corner 0, which leaves a triangle with two equal corners.
    for (std::size_t t = 5; t < n; t += 37)  // corner 1 onto corner 0
        for (int a = 0; a < 3; ++a) soup.corners[9 * t + 3 + a] = soup.corners[9 * t + a];
    // n was taken before the loop, so the appended copies are not copied again.
    for (std::size_t t = 11; t < n; t += 53) {  // the triangle once more
        const std::vector<float> copy(&soup.corners[9 * t], &soup.corners[9 * t + 9]);
        soup.corners.insert(soup.corners.end(), copy.begin(), copy.end());
    }
    // A fin on the edge of triangle 100, away from the sphere.
    const float* a = &soup.corners[900];
    const float* b = &soup.corners[903];
    // Floats 900 to 902 are corner 0 of triangle 100 (9 * 100), and the tip is that corner moved
    // out to 1.5 times its distance from the origin.
    const float tip[3] = {a[0] * 1.5f, a[1] * 1.5f, a[2] * 1.5f};
    soup.AddTriangle(a, b, tip);
    // Cuts out triangles 300 to 309, 90 floats in all.
    soup.corners.erase(soup.corners.begin() + 9 * 300, soup.corners.begin() + 9 * 310);
    return soup;
}

Soup WithNan() {
    Soup soup = jov::testing::Torus(20, 6, 40, 20);
    // Triangle 17, corner 1, y; the next line hits triangle 90, corner 0, x.
    soup.corners[9 * 17 + 4] = std::numeric_limits<float>::quiet_NaN();
    soup.corners[9 * 90] = std::numeric_limits<float>::infinity();
    return soup;
}

struct Fixture {
    const char* name;
    Soup soup;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = [] {
        std::vector<Fixture> f;
        f.push_back({"sphere", jov::testing::SphereWithTriangles(15, 60000)});
        f.push_back({"bunny", jov::testing::Bunny(20, 96, 64)});
        f.push_back({"screw", jov::testing::Screw(6, 20, 1, 0.5f, 10, 4, 64)});
        f.push_back({"hexnut", jov::testing::HexNut(10, 5, 3, 12)});
        f.push_back({"scaled bunny", Scaled(jov::testing::Bunny(1, 64, 48), 731.5f, -40.25f)});
        f.push_back({"damaged sphere", Damaged()});
        f.push_back({"torus with nan", WithNan()});
        f.push_back({"open box", [] {
                         Soup s = jov::testing::SubdividedBox(10, 10, 10, 12);
                         // Drops the last 2592 floats, which are 288 triangles or 12 by 12 squares
                         // of two.
                         s.corners.resize(s.corners.size() - 9 * 12 * 12 * 2);
                         return s;
                     }()});
        f.push_back({"flat box", jov::testing::SubdividedBox(10, 10, 0, 12)});
        f.push_back({"tetrahedron", jov::testing::Tetrahedron(5)});
        f.push_back({"empty", Soup()});
        return f;
    }();
    return fixtures;
}

class SoupReduction : public test::TeamSizeTest {};

TEST_P(SoupReduction, GivesTheMeshPathsBitsAndLog) {
    // The ratios include both ends, 0 and 1, and NaN. The test asks for agreement between the
    // routes, not for a particular triangle count.
    for (const Fixture& fixture : Fixtures())
        for (double ratio : {0.5, 0.2, 0.0, 0.97, 1.0, std::nan("")}) {
            const Outcome expected = ThroughTheMesh(fixture.soup, ratio);
            const Outcome got = OnFlatArrays(fixture.soup, ratio);
            EXPECT_EQ(got.log, expected.log) << fixture.name << " " << ratio;
            ASSERT_EQ(got.bits.size(), expected.bits.size()) << fixture.name << " " << ratio;
            EXPECT_TRUE(got.bits == expected.bits) << fixture.name << " " << ratio;
        }
}

INSTANTIATE_TEST_SUITE_P(Teams, SoupReduction, ::testing::Values(1, 3, 8));

TEST(SoupReductionNull, NoSoupGivesNoTriangles) {
    std::unique_ptr<float[]> out;
    ::testing::internal::CaptureStdout();
    // A count of 100 with null corners must give 0 triangles, yet the caller still receives an
    // array.
    EXPECT_EQ(reduceSoupPositions(100, nullptr, 0.5, out, nullptr), 0u);
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out, nullptr);
}

}  // namespace
}  // namespace jovmesh
