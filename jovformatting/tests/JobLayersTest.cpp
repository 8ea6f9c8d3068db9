// tools/job-info --layers on jobs built through the exported interface: the
// grey images it writes are the layer images given, in the printer's grid.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "LayerFixtures.h"
#include "jovfile/JovFile.h"
#include "jovformatting/JovFormatting.h"
#include "testing/TempFolder.h"

namespace {

// Turns each byte into one UTF-16 unit, which is right only for ASCII; a path with other
// characters would need real decoding.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The size in pixels, one byte each, both of the image handed to the exports and of the grey image
// expected back.
struct Family {
    const char* model;
    int width, height;
};

// Each kind of printer has its own parameter export, chosen here by model name; names not listed,
// such as "Zerin Ultrafine", fall through to the DLP one. BuildJob calls this once per layer,
// ahead of the layer's image.
void AddParameters(const std::string& model, int layer) {
    if (model == "Zerin 1.0A") {
        API_AddPrintParameterLSU(100 + layer, 2, 3, 0, 0, 0, 0, 0, 0, 10, 1);
    } else if (model == "Arvo150 vR") {
        API_AddPrintParameterAV150vR(100 + layer, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 0, 0, 0x44, 0,
                                     0x44, 0, 25, 25);
    } else if (model == "Arvo120 vR") {
        API_AddPrintParameterAV120vR(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 1);
    } else {
        API_AddPrintParameterDLP(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 0);
    }
}

// Layer 0: a frame near the top-left corner (so a turned or mirrored image
// shows) with a hole and a grey edge; layer 1: no light at all.
unsigned char Grey(int layer, int x, int y) {
    // Grey values run opposite to light: 255 is dark and 0 is full light. The frame covers x 10 to
    // 69 and y 5 to 44, the hole x 30 to 49 and y 15 to 34.
    if (layer != 0) return 255;
    const bool frame = x >= 10 && x < 70 && y >= 5 && y < 45;
    const bool hole = x >= 30 && x < 50 && y >= 15 && y < 35;
    if (frame && x == 10) return 128;
    return frame && !hole ? 0 : 255;
}

// The ASSERT macros need a void function and leave only this one: after a failure here the calling
// test still goes on to run the tool.
void BuildJob(const Family& f, const std::string& path) {
    const int layers = 2;
    ASSERT_EQ(0, API_Initial(f.model, layers, 0, false, 0, 0, 0));
    ASSERT_EQ(0, API_SetFile(Wide(path).c_str()));
    // A binary STL without triangles: an 80-byte header and a 4-byte count of zero.
    std::vector<unsigned char> stl(84, 0);
    ASSERT_EQ(0, API_SetSTL2(stl.data(), unsigned(stl.size()), 1, 2, 3, 4, 5, 6, 7, 8, 9));
    API_SetResin("L_CLEAR A1", "A1", 0, 0.05f, 0);
    ASSERT_EQ(0, API_SetThreadNumber(1));
    for (int i = 0; i < layers; ++i) {
        AddParameters(f.model, i);
        const std::vector<unsigned char> image = JovFormatting::test::LayerPixels(
            f.width, f.height, [i](int x, int y) { return Grey(i, x, y); });
        // With one thread there is one image buffer, so the second layer must be given index 0
        // again once it is free.
        const int b = i == 0 ? 0 : API_GetAvailableImageIndex(60000);
        ASSERT_EQ(0, b);
        ASSERT_EQ(0, API_GenerateLayerDataThread3(i, b, image.data(), int(image.size()), nullptr));
        ASSERT_EQ(0, API_WaitAllThreads2(60000));  // the buffer is a local
    }
    ASSERT_EQ(0, API_GeneratePrintFile());
    API_Close();
}

struct Pgm {
    int width = 0, height = 0, maxval = 0;
    std::vector<unsigned char> pixels;
};

// Reads the text header, then takes the rest of the file as pixels. A missing file or a short
// header leaves the stream failed and gives false.
bool ReadPgm(const std::string& path, Pgm& pgm) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> pgm.width >> pgm.height >> pgm.maxval;
    // Drops exactly the one separator after the maximum. Skipping whitespace instead would also
    // eat pixels whose value is 10 or 32.
    in.get();
    if (!in || magic != "P5") return false;
    pgm.pixels.assign(std::istreambuf_iterator<char>(in), {});
    // The size must match exactly, so surplus bytes fail as well as missing ones.
    return pgm.pixels.size() == std::size_t(pgm.width) * pgm.height;
}

// Returns the wait status of std::system, not the exit code: zero means success, other values need
// WEXITSTATUS. The shell splits the arguments, so paths must hold no spaces. Output is discarded;
// tests judge by status and files.
int RunJobInfo(const std::string& args) {
    const std::string command = std::string("JOV_BUILD_DIR=") + JOV_BUILD_DIR_FOR_TOOLS + " " +
                                JOB_INFO_TOOL + " " + args + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

class JobLayers : public ::testing::TestWithParam<Family> {};

TEST_P(JobLayers, WritesEachLayerInThePrintersGrid) {
    const Family& f = GetParam();
    jov::testing::TempFolder dir("joblayers");
    const std::string job = dir.File("job.vxn");
    BuildJob(f, job);
    const std::string out = dir.File("layers");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0700));
    ASSERT_EQ(0, RunJobInfo("--layers " + out + " " + job));

    Pgm first, second;
    ASSERT_TRUE(ReadPgm(out + "/layer-00000.pgm", first));
    ASSERT_TRUE(ReadPgm(out + "/layer-00001.pgm", second));
    // The job has two layers, numbered from 0, so a third image must not appear.
    EXPECT_FALSE(std::ifstream(out + "/layer-00002.pgm").good());
    EXPECT_EQ(f.width, first.width);
    EXPECT_EQ(f.height, first.height);
    EXPECT_EQ(255, first.maxval);
    // Mismatches are counted and checked once, since an expectation per pixel could print up to
    // 3552 * 3552 failures.
    int wrong = 0;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const int light = 255 - Grey(0, x, y);
            if (first.pixels[std::size_t(y) * f.width + x] != light) ++wrong;
        }
    }
    EXPECT_EQ(0, wrong);
    // These points are fixed by hand, so they hold even if Grey, which the loop above relies on,
    // is changed by mistake. The edge is 255 - 128 = 127.
    EXPECT_EQ(255, first.pixels[std::size_t(5) * f.width + 20]);  // lit
    EXPECT_EQ(0, first.pixels[std::size_t(20) * f.width + 40]);   // the hole
    EXPECT_EQ(127, first.pixels[std::size_t(5) * f.width + 10]);  // grey edge
    EXPECT_EQ(std::vector<unsigned char>(second.pixels.size(), 0), second.pixels);
}

INSTANTIATE_TEST_SUITE_P(Families, JobLayers,
                         ::testing::Values(Family{"Arvo120 vR", 1920, 1080},
                                           Family{"Zerin Ultrafine", 1280, 800},
                                           Family{"Zerin 1.0A", 3024, 3024},
                                           Family{"Arvo150 vR", 3552, 3552}),
                         [](const auto& info) {
                             // The model alone is unique in this list, so it suffices as the name:
                             // "Zerin 1.0A" becomes Zerin_1_0A.
                             std::string name = info.param.model;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// A job whose only layer holds a T.82 header of the given width and height
// over a few bytes; everything else about the job is sound.
std::string JobWithLayerHeader(const jov::testing::TempFolder& dir, uint32_t width,
                               uint32_t height) {
    // The job is written through jovfile directly, as the exports would encode a real image. The
    // file name is fixed, so each call replaces the previous job and a caller must be done with it
    // first.
    const std::string path = dir.File("damaged.vxn");
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(0, Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, 1, 0, 0, 0, 1, "Zerin 1.0A", 0, 0.05f,
                        0, "600", 0));
    EXPECT_EQ(0, SetPowerTable("L_CLEAR A1", "13", 0, 0, 0, 0, 0, 0.05f, "600", 0, false));
    std::vector<unsigned char> data = {0, 0, 1, 0};
    // Width, height and a stripe height of 128 follow as 4-byte big-endian numbers: 24192 is
    // pushed as 00 00 5E 80.
    for (const uint32_t v : {width, height, 128u}) {
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back((v >> shift) & 0xFF);
    }
    data.insert(data.end(), {8, 0, 3, 8});
    // Filler in place of coded rows, so the layer has bytes after its 20-byte header.
    data.insert(data.end(), 40, 0x55);
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    // The 0 and 9 are the first and last row, so the layer claims ten rows whatever height its
    // header gives.
    EXPECT_EQ(0, WriteLayer(0, unsigned(data.size()), 0, 9, 0, 0, 0, data.data(), none, noShorts,
                            nullptr));
    EXPECT_EQ(0, SetFile(Wide(path)));
    EXPECT_EQ(0, GenerateFile(1, 1, 1));
    Close();
    return path;
}

TEST(JobLayers, ALayerWhoseImageHeaderDoesNotFitTheGridIsReportedDamaged) {
    jov::testing::TempFolder dir("joblayers");
    // The grid of the Zerin 1.0A: 3024 pixels and 3024 rows; the layer
    // holds rows 0..9.
    const uint32_t width = 3024 * 8;
    // The first two heights are far beyond the ten rows of the layer; the last two have the right
    // height, so there only the width can give them away.
    struct Case {
        const char* name;
        uint32_t width, height;
    } const cases[] = {
        {"a header of four billion by four billion", 0xFFFFFF00u, 0xFFFFFF00u},
        {"the grid's width, four billion rows", width, 0xFFFFFF00u},
        {"the rows, a wider image", width + 8, 10},
        {"the rows, a narrower image", 8, 10},
    };
    for (const Case& c : cases) {
        const std::string job = JobWithLayerHeader(dir, c.width, c.height);
        // The cases share this folder. From the second one on, mkdir finds it there already, which
        // is why its result is not checked.
        const std::string out = dir.File("layers");
        ::mkdir(out.c_str(), 0700);
        // 5: the layer is reported damaged, not an abort inside the decoder.
        const int status = RunJobInfo("--layers " + out + " " + job);
        // WEXITSTATUS has a meaning only for a normal exit. An abort that the shell turns into an
        // exit code comes out above 128, so it cannot pass for 5 either.
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(5, WEXITSTATUS(status)) << c.name;
        EXPECT_FALSE(std::ifstream(out + "/layer-00000.pgm").good()) << c.name;
    }
}

TEST(JobLayers, AJobThatDoesNotLoadWritesNothing) {
    jov::testing::TempFolder dir("joblayers");
    const std::string bad = dir.Write("bad.vxn", "JOVJOB\r\nnot a job");
    EXPECT_NE(0, RunJobInfo("--layers " + dir.Path() + " " + bad));
    EXPECT_NE(0, RunJobInfo("--layers " + dir.Path() + " " + dir.File("missing.vxn")));
    EXPECT_NE(0, RunJobInfo("--layers " + dir.File("no-folder") + " " + bad));
    // The first two runs were given the temp folder itself as output, so a stray image would lie
    // here.
    EXPECT_FALSE(std::ifstream(dir.File("layer-00000.pgm")).good());
}

}  // namespace
