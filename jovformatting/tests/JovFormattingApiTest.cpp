// The exported interface end to end: jobs built as the program builds them,
// written through jovfile and read back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "JbigDecoders.h"
#include "LayerFixtures.h"
#include "jovfile/JovFile.h"
#include "jovformatting/JovFormatting.h"
#include "testing/TempFolder.h"

namespace {

// Byte-by-byte widening, enough for the ASCII paths and names used below.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// What a model's job must show when read back. Stored rows are width plus extraBytes long; t85
// picks the decoder; crops tells whether a layer keeps only the rows from the first to the last
// with light, or the full height.
struct Family {
    const char* model;
    const char* machineId;
    int width, height, extraBytes;
    bool t85, crops;
};

// Called before each layer's image. The LSU and Arvo150 vR branches vary their first value with
// the layer; the other two pass the same values each time.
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

// Layer i: a disc whose radius grows with the index, so each layer differs.
std::vector<unsigned char> Layer(const Family& f, int i) {
    // Radii go 20, 35, 50, 65, 80 for the five layers, which the cropped row ranges are checked
    // against later.
    return JovFormatting::test::DiscLayer(f.width, f.height, 20 + 15 * i);
}

class JovFormattingFamilies : public ::testing::TestWithParam<Family> {};

TEST_P(JovFormattingFamilies, BuildsAJobThroughThePoolAndReadsItBack) {
    const Family& f = GetParam();
    jov::testing::TempFolder dir("jovformatting");
    const std::string path = dir.File("job.vxn");
    // More layers than threads, so that image buffers have to be reused.
    const int layers = 5, threads = 2;

    ASSERT_EQ(0, API_Initial(f.model, layers, 0, false, 0, 0, 3));
    EXPECT_EQ(0, API_SetFile(Wide(path).c_str()));
    std::vector<unsigned char> stl(84 + 50, 0);
    // The triangle count of a binary STL is little-endian at byte 80; one triangle takes the 50
    // bytes after the 84.
    stl[80] = 1;
    EXPECT_EQ(0, API_SetSTL2(stl.data(), unsigned(stl.size()), 1, 2, 3, 4, 5, 6, 7, 8, 9));
    const std::string png = "\x89PNG";
    EXPECT_EQ(0, API_SetPreviewImageData(png.data(), unsigned(png.size())));
    API_SetResin("L_CLEAR A1", "A1", 0, 0.05f, 0);  // not every model has this row
    EXPECT_EQ(0, API_SetFileVersion("3.1"));
    // The 9 before the 8 is meant: the texts must come back in argument order, as the check near
    // the end of the test expects.
    API_SetModulesVersion("0", "1", "2", "3", "4", "5", "6", "7", "9", "8", "10", "11");
    EXPECT_EQ(0, API_SetThreadNumber(threads));
    EXPECT_EQ(0, API_SetHWID("HW01"));
    API_SetLowResoResin(false, 0);

    // The pool works on the caller's memory while it encodes, so the buffers live outside the
    // loop, one for each index.
    std::vector<std::vector<unsigned char>> buffers(threads);
    std::vector<int> bufferLayer(threads, -1);
    for (int i = 0; i < layers; ++i) {
        AddParameters(f.model, i);
        // The first two layers take buffers 0 and 1 straight away; from layer 2 on, the pool says
        // which one is free again.
        const int b = i < threads ? i : API_GetAvailableImageIndex(60000);
        // Must stop the test: a negative index would turn into a huge subscript below.
        ASSERT_GE(b, 0);
        // Replaces the old pixels and frees their memory, so it may happen only once the index has
        // been handed out as free.
        buffers[std::size_t(b)] = Layer(f, i);
        ASSERT_EQ(0, API_GenerateLayerDataThread3(i, b, buffers[std::size_t(b)].data(),
                                                  int(buffers[std::size_t(b)].size()), nullptr));
    }
    // Layers may still be encoding here, and a job with layers missing is refused by
    // API_GeneratePrintFile.
    EXPECT_EQ(0, API_WaitAllThreads2(200000));
    ASSERT_EQ(0, API_GeneratePrintFile());
    // Has to be read before API_Close; afterwards the call yields -1.0.
    const double printTime = API_GetPrintTime();
    API_Close();
    EXPECT_EQ(-1.0, API_GetPrintTime());

    ASSERT_EQ(0, Load(Wide(path)));
    EXPECT_EQ(f.machineId, GetMachineID());
    ASSERT_EQ(layers, GetLayerCount());
    std::vector<unsigned char> bytes;
    ReadSTL(bytes);
    EXPECT_EQ(stl, bytes);
    for (int i = 0; i < layers; ++i) {
        std::vector<unsigned char> data, small;
        std::vector<uint16_t> shorts;
        std::vector<float> floats;
        int first, last, v5, v6, resin, table;
        ASSERT_EQ(0, ReadLayer(i, data, first, last, v5, v6, resin, small, shorts, floats, table));
        const int radius = 20 + 15 * i;
        // The disc is centred on height / 2 and both ends are inclusive: at 3024 rows and radius
        // 20 that is 1492 to 1532, or 41 rows.
        if (f.crops) {
            EXPECT_EQ(f.height / 2 - radius, first) << i;
            EXPECT_EQ(f.height / 2 + radius, last) << i;
        } else {
            EXPECT_EQ(0, first);
            EXPECT_EQ(f.height - 1, last);
        }
        // Each pixel is a byte, hence 8 bits: 1280 + 2 bytes make 10256. Only the T.85 decoder is
        // told the width.
        const unsigned long widthBits = unsigned(f.width + f.extraBytes) * 8;
        const auto decoded = f.t85 ? DecodeT85(data.data(), unsigned(data.size()), widthBits)
                                   : DecodeT82(data.data(), unsigned(data.size()));
        ASSERT_TRUE(decoded) << i;
        EXPECT_EQ(unsigned(last - first + 1), decoded->rows);
        // The middle row of the disc: exposed bytes are 0, the rest 255.
        const std::size_t stride = std::size_t(f.width + f.extraBytes);
        // Decoded rows start at the layer's first row, so the centre is found relative to it: row
        // 20 for a cropped disc of radius 20, row 540 for the uncropped 1080.
        const std::size_t mid = std::size_t(f.height / 2 - first) * stride;
        EXPECT_EQ(0, decoded->bits[mid + std::size_t(f.width / 2)]);
        // The first pixel of the row lies outside even the largest disc.
        EXPECT_EQ(255, decoded->bits[mid]);
    }
    int n, seconds, quality, modelValue, total;
    float resinAmount, height;
    std::string resinId, formatVersion, fileVersion;
    GetFileArguments(n, seconds, resinId, resinAmount, height, quality, modelValue, total,
                     formatVersion, fileVersion);
    EXPECT_EQ("3.1", fileVersion);
    // The file keeps whole seconds, with the fraction cut off and not rounded.
    EXPECT_EQ(int(printTime), seconds);
    EXPECT_GT(total, 0);
    // The text begins with 9 characters that do not come from the call above; substr skips them,
    // and would throw if the text were shorter.
    EXPECT_EQ("0\n1\n2\n3\n4\n5\n6\n7\n9\n8\n10\n11", GetVersionTexts().substr(9));
    Close();
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamily, JovFormattingFamilies,
    ::testing::Values(Family{"Zerin 1.0A", "MZPRQMT23KVL00001", 3024, 3024, 2, false, true},
                      Family{"Brisa100 vR", "MZPRQMT53KVL00001", 1280, 800, 2, true, true},
                      Family{"VEMMO TARSA XS", "MZPRQMT43KVL00001", 1280, 800, 2, true, true},
                      Family{"Arvo120 vR", "MZPRQMTC3KVL00001", 1920, 1080, 0, true, false},
                      Family{"Arvo150 vR", "MZPRQMT93KVL00001", 3552, 3552, 2, true, true}),
    [](const auto& info) {
        // Drops the characters gtest does not allow, so "Zerin 1.0A" becomes Zerin10A. Models that
        // differ only in those characters would clash.
        std::string name;
        for (const char* c = info.param.model; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST(JovFormattingApi, ExportsWithoutAJobDoNothing) {
    // The exports share one global job for the whole process, so any left by an earlier test is
    // closed first.
    API_Close();
    EXPECT_EQ(-1, API_SetFile(u"/tmp/x.vxn"));
    EXPECT_EQ(-1, API_SetTempDirectory(u"/tmp"));
    EXPECT_EQ(-1, API_SetPreviewImageData("x", 1));
    EXPECT_EQ(-1, API_SetPreviewImageFile(u"/tmp/x.png"));
    EXPECT_EQ(-1, API_GenerateLayerDataThread3(0, 0, "x", 1, nullptr));
    EXPECT_EQ(-1, API_GeneratePrintFile());
    EXPECT_EQ(-1.0, API_GetResinConsumption());
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(-1, API_GetModuleVersion(buffer, 8));
    // The failed call must leave the caller's buffer as it was.
    EXPECT_STREQ("zzzzzzz", buffer);
    // Unlike an empty model name, a null one does not create the job object, which the -1 of the
    // next call shows.
    EXPECT_EQ(-1, API_Initial(nullptr, 1, 0, false, 0, 0, 0));
    EXPECT_EQ(-1, API_SetHWID("x"));
}

TEST(JovFormattingApi, InitialCloseAndVersionText) {
    jov::testing::TempFolder dir("jovformatting");
    // The error code 2 still leaves a job object behind, so API_GetModuleVersion works from here
    // on.
    EXPECT_EQ(2, API_Initial("", 1, 0, false, 0, 0, 0));  // creates the job object
    char buffer[8];
    EXPECT_EQ(0, API_GetModuleVersion(buffer, 4));
    EXPECT_STREQ("1.3", buffer);
    EXPECT_EQ(0, API_GetModuleVersion(buffer, 8));
    EXPECT_STREQ("1.3.0.1", buffer);
    EXPECT_EQ(1, API_Initial("Arvo120 vR", 0, 0, false, 0, 0, 0));
    // More layers than the container takes: the job is refused, not reported made.
    EXPECT_EQ(10, API_Initial("Arvo120 vR", JOVFILE_MAX_LAYER_COUNT + 1, 0, false, 0, 0, 0));
    EXPECT_EQ(0, API_Initial("Arvo120 vR", 1, 0, false, 0, 0, 0));
    EXPECT_EQ(8, API_SetTempDirectory(Wide(dir.File("missing")).c_str()));
    EXPECT_EQ(0, API_SetTempDirectory(Wide(dir.Path()).c_str()));
    EXPECT_EQ(2, API_SetProjectKey("", "k"));
    EXPECT_EQ(0, API_SetProjectKey("id", "k"));
    API_Close();
    // Closing twice is allowed, and afterwards the exports answer -1 again.
    API_Close();
    EXPECT_EQ(-1, API_SetHWID("x"));
}

TEST(JovFormattingApi, TheSecondNamesOfTheStlExportsBehaveAsTheFirst) {
    using Six = int (*)(const void*, unsigned, float, float, float, float, float, float);
    using Nine = int (*)(const void*, unsigned, float, float, float, float, float, float, float,
                         float, float);
    // The exports come in two signatures, with six or nine floats. Each row sets exactly one of
    // the two pointers, and the lambda below calls the one that is not null.
    const struct {
        const char* name;
        Six six;
        Nine nine;
    } exports[] = {{"API_SetSTL", &API_SetSTL, nullptr},
                   {"API_SetSTL3", &API_SetSTL3, nullptr},
                   {"API_SetSTL2", nullptr, &API_SetSTL2},
                   {"API_SetSTL4", nullptr, &API_SetSTL4}};
    std::vector<unsigned char> stl(84, 0);
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        const auto call = [&](const void* bytes, unsigned count) {
            return e.six ? e.six(bytes, count, 1, 2, 3, 4, 5, 6)
                         : e.nine(bytes, count, 1, 2, 3, 4, 5, 6, 7, 8, 9);
        };
        API_Close();
        // Without a job the bytes are refused, even though they are valid.
        EXPECT_EQ(-1, call(stl.data(), unsigned(stl.size())));
        jov::testing::TempFolder dir("jovformatting");
        const std::string path = dir.File("job.vxn");
        ASSERT_EQ(0, API_Initial("Arvo120 vR", 1, 0, false, 0, 0, 0));
        API_SetFile(Wide(path).c_str());
        // A zero length gives 1, a different code from the -1 of a missing job.
        EXPECT_EQ(1, call(stl.data(), 0));
        // Index 10 is the character after "API_SetSTL": the digit for three of the exports, and
        // the terminating zero for the first, so the stored bytes differ each time.
        stl[0] = static_cast<unsigned char>(e.name[10]);  // each export stores its own bytes
        EXPECT_EQ(0, call(stl.data(), unsigned(stl.size())));
        const std::vector<unsigned char> pixels = JovFormatting::test::DiscLayer(1920, 1080, 40);
        // This export takes no buffer index, and the file is generated without waiting for the
        // pool.
        ASSERT_EQ(0, API_GenerateLayerData(0, pixels.data(), int(pixels.size()), nullptr));
        ASSERT_EQ(0, API_GeneratePrintFile());
        API_Close();
        ASSERT_EQ(0, Load(Wide(path)));
        std::vector<unsigned char> bytes;
        ReadSTL(bytes);
        EXPECT_EQ(stl, bytes);
        Close();
    }
}

TEST(JovFormattingApi, ACancelledJobLeavesTheTargetAlone) {
    jov::testing::TempFolder dir("jovformatting");
    const std::string path = dir.Write("job.vxn", "previous job");
    ASSERT_EQ(0, API_Initial("Brisa100 vR", 3, 0, false, 0, 0, 0));
    API_SetFile(Wide(path).c_str());
    const std::vector<unsigned char> pixels = JovFormatting::test::DiscLayer(1280, 800, 40);
    API_GenerateLayerDataThread3(0, 0, pixels.data(), int(pixels.size()), nullptr);
    // The pool may still be reading the pixels, so the test waits before it asks for the file.
    API_WaitAllThreads2(200000);
    EXPECT_EQ(7, API_GeneratePrintFile());  // layers 1 and 2 never came
    API_Close();
    // The refused job must not have replaced or emptied the file that was already at the target
    // path.
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ("previous job", text);
}

TEST(JovFormattingApi, PreviewFileBytesGoIntoTheJobUnchecked) {
    jov::testing::TempFolder dir("jovformatting");
    const std::string preview = dir.Write("preview.png", "not a PNG at all");
    const std::string path = dir.File("job.vxn");
    ASSERT_EQ(0, API_Initial("Arvo120 vR", 1, 0, false, 0, 0, 0));
    API_SetFile(Wide(path).c_str());
    // An unreadable path gives an error but leaves the job usable: the next call sets the preview.
    EXPECT_EQ(2, API_SetPreviewImageFile(Wide(dir.File("missing.png")).c_str()));
    EXPECT_EQ(0, API_SetPreviewImageFile(Wide(preview).c_str()));
    const std::vector<unsigned char> pixels = JovFormatting::test::DiscLayer(1920, 1080, 40);
    ASSERT_EQ(0, API_GenerateLayerData(0, pixels.data(), int(pixels.size()), nullptr));
    ASSERT_EQ(0, API_GeneratePrintFile());
    API_Close();
    // Loading the header is enough to get at the preview; the layers are not needed.
    ASSERT_EQ(0, LoadHeader(Wide(path)));
    std::vector<unsigned char> bytes;
    ReadPreImg(bytes);
    EXPECT_EQ("not a PNG at all", std::string(bytes.begin(), bytes.end()));
    Close();
}

TEST(JovFormattingApi, InstancesAreIndependentOfTheGlobalJob) {
    JovFormatting::IFormattingFramework* f = CreateFormattingInstance();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ("1.3.0.1", f->GetModuleVersion());
    // Creating an instance must not set up the global job. This holds only while no job is open,
    // so the tests before this one have to close theirs.
    EXPECT_EQ(-1, API_SetHWID("x"));
    // The instance belongs to the caller and is freed with a plain delete; API_Close plays no
    // part.
    delete f;
}

}  // namespace
