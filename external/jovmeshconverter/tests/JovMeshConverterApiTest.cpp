// The exported interface, through its public header only (fixtures aside).
#include "jovmeshconverter/JovMeshConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "CadFixtures.h"

namespace {

using namespace jovmeshconverter::testing;

using ImportFunction = void (*)(const char*, float**, unsigned*);

// The test parameter: step picks the writer, the import and the extension together, and name
// becomes the suffix of the test's name.
struct Case {
    const char* name;
    bool step;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Lets each test body be written once and run for both formats. GoogleTest makes a new fixture
// object per test, so folder_ is not shared between tests.
class ConverterApi : public ::testing::TestWithParam<Case> {
  protected:
    bool Write(const TopoDS_Shape& shape, const std::string& path) {
        return GetParam().step ? WriteStep(shape, path) : WriteIges(shape, path);
    }
    ImportFunction Import() const {
        return GetParam().step ? &jovmeshcvtImportStepFile : &jovmeshcvtImportIgesFile;
    }
    std::string Extension() const { return GetParam().step ? ".step" : ".igs"; }
    TempFolder folder_;
};

TEST_P(ConverterApi, ConvertsBoxAndCylinderToClosedOutwardSoups) {
    struct Shape {
        TopoDS_Shape shape;
        double volume;
    } shapes[] = {{MakeBox(10, 20, 30), 6000.0}, {MakeCylinder(5, 10), M_PI * 250}};
    int index = 0;
    for (const Shape& s : shapes) {
        const std::string path = folder_.File("shape" + std::to_string(index++) + Extension());
        ASSERT_TRUE(Write(s.shape, path));
        float* soup = nullptr;
        unsigned count = 0;
        Import()(path.c_str(), &soup, &count);
        ASSERT_GT(count, 0u);
        ASSERT_NE(soup, nullptr);
        // The expected volume is positive, so this checks the outward winding along with the size.
        EXPECT_NEAR(SoupVolume(soup, count), s.volume, s.volume * 0.01);
        jovmeshcvtFreeAllArray();
    }
}

TEST_P(ConverterApi, UnreadableFilesGiveZeroTriangles) {
    const std::string garbage = folder_.File("garbage" + Extension());
    WriteBytes(garbage, "ISO-10303-21;\nthis is not a model \x01\x02\xff\n");
    const std::string empty = folder_.File("empty" + Extension());
    WriteBytes(empty, "");
    // The missing file is turned away by the regular-file check, while the garbage and empty files
    // pass it and get as far as the toolkit's reader.
    for (const std::string& path : {garbage, empty, folder_.File("missing" + Extension())}) {
        float* soup = reinterpret_cast<float*>(0x1);
        unsigned count = 7;
        Import()(path.c_str(), &soup, &count);
        EXPECT_EQ(count, 0u) << path;
        EXPECT_EQ(soup, nullptr) << path;
    }
    float* soup = nullptr;
    unsigned count = 0;
    // Covers the early return for a null path, which comes after the outputs are cleared.
    Import()(nullptr, &soup, &count);
    EXPECT_EQ(count, 0u);
    Import()(garbage.c_str(), nullptr, nullptr);  // nothing to write to: no crash
    jovmeshcvtFreeAllArray();
    // A second call finds the list already empty and must be harmless.
    jovmeshcvtFreeAllArray();
}

TEST_P(ConverterApi, TruncatedAndMutatedFilesGiveASoupOrNothing) {
    const std::string good = folder_.File("good" + Extension());
    ASSERT_TRUE(Write(MakeCylinder(5, 10), good));
    const std::string bytes = ReadBytes(good);
    ASSERT_FALSE(bytes.empty());
    const std::string path = folder_.File("damaged" + Extension());
    // A fixed seed gives the same damage on every run, so a failing round can be repeated by its
    // number.
    std::uint32_t seed = 20261215;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 24; ++round) {
        // Even rounds cut the file short, from 1/25 of its bytes in round 0 to 23/25 in round 22.
        // Odd rounds take the full file and overwrite six positions with characters that matter to
        // the syntax of both formats; a position may be hit twice.
        std::string damaged = bytes.substr(0, bytes.size() * (round + 1) / 25);
        if (round % 2 == 1) {
            damaged = bytes;
            for (int c = 0; c < 6; ++c)
                damaged[next() % damaged.size()] = "0;,()#'.E-"[next() % 10];
        }
        WriteBytes(path, damaged);
        float* soup = nullptr;
        unsigned count = 0;
        Import()(path.c_str(), &soup, &count);
        // Damage may still leave a readable model, so either outcome passes as long as pointer and
        // count agree.
        EXPECT_TRUE(count == 0 ? soup == nullptr : soup != nullptr) << round;
        jovmeshcvtFreeAllArray();
    }
}

// The suite is expanded when GoogleTest initialises, so the TEST_P below this line runs for both
// formats too.
INSTANTIATE_TEST_SUITE_P(Formats, ConverterApi,
                         ::testing::Values(Case{"Step", true}, Case{"Iges", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ConverterApi, FileInInchesComesBackInMillimetres) {
    const std::string path = folder_.File("inch" + Extension());
    // The toolkit takes these lengths as millimetres, so the file describes a cube with sides of
    // one inch.
    const TopoDS_Shape box = MakeBox(25.4, 25.4, 25.4);
    ASSERT_TRUE(GetParam().step ? WriteStep(box, path, "INCH") : WriteIges(box, path, "IN"));
    // Makes sure the file really states inches; otherwise the volume check would pass without any
    // conversion.
    ASSERT_NE(jovmeshconverter::testing::ReadBytes(path).find("INCH"), std::string::npos);
    float* soup = nullptr;
    unsigned count = 0;
    Import()(path.c_str(), &soup, &count);
    ASSERT_EQ(count, 12u);
    // About 16387 cubic millimetres; a reader that ignored the unit would give a volume near 1.
    EXPECT_NEAR(SoupVolume(soup, count), 25.4 * 25.4 * 25.4, 1.0);
    jovmeshcvtFreeAllArray();
}

}  // namespace
