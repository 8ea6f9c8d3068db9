// The layers of real print jobs, one of each printer family (the Arvo120 vR
// also with smart peeling, the Zerin 1.0A also fine), built from a
// torus by the program's own pipeline (tools/make-job): every layer image
// the job holds, decoded back with jbigkit, must encode with each of the
// library's encoders to jbigkit's bytes, and the job's own bytes must be
// the library's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JbigDecoders.h"
#include "JbigReference.h"
#include "JobLayerImages.h"
#include "LibraryEncoded.h"
#include "jovcompressor/JovCompressor.h"
#include "jovfile/JovFile.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

struct JobCase {
    const char* name;
    const char* printer;
    int every;                        // every n-th layer is checked, and the last
    bool calibrated = false;          // the printer needs a calibration file
    const char* options = "";         // further make-job options
    const char* layerHeight = "0.1";  // one the printer's resin table offers
};

void PrintTo(const JobCase& c, std::ostream* os) {
    *os << c.name;
}

// A calibration file of scale 1.
bool WriteUnitDcf(const std::string& path) {
    std::string bytes = "DCF1a\nb\nc\n12:34:56\ne\n";
    for (const unsigned v : {10000u, 10000u, 10000u, 0u, 0u, 0u}) {
        bytes += char(v >> 8);
        bytes += char(v & 0xff);
    }
    bytes += "f\n***EOF***";
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

class RealJobLayers : public ::testing::TestWithParam<JobCase> {
  protected:
    static void SetUpTestSuite() {
        folder_ = new jov::testing::TempFolder("job-layers");
        // A ring 2 mm high (20 layers of 0.1 mm): a hole, curved edges, grey
        // edge pixels.
        ASSERT_TRUE(jov::testing::WriteBinaryStl(Model(), jov::testing::Torus(4.0f, 1.0f, 48, 24)));
        ASSERT_TRUE(WriteUnitDcf(folder_->File("unit.dcf")));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Model() { return folder_->File("ring.stl"); }
    static jov::testing::TempFolder* folder_;
};

jov::testing::TempFolder* RealJobLayers::folder_ = nullptr;

TEST_P(RealJobLayers, EncodeToJbigkitsBytes) {
    const JobCase& c = GetParam();
    const std::string job = folder_->File(std::string(c.name) + ".vxn");
    const std::string log = job + ".log";
    // Settings and data folders of this job alone: jobs built side by side
    // share nothing.
    const std::string command =
        "JOV_REGISTRY_DIR=\"" + job + ".registry\" JOV_DATA_DIR=\"" + job + ".data\" \"" +
        MAKE_JOB_TOOL + "\" \"" + Model() + "\" --printer \"" + c.printer + "\" --layer-height " +
        c.layerHeight + " --threads 2 " + c.options + " " +
        (c.calibrated ? "--dcf \"" + folder_->File("unit.dcf") + "\" " : "") + "\"" + job +
        "\" 2>\"" + log + "\"";
    if (std::system(command.c_str()) != 0) {
        std::ifstream in(log);
        FAIL() << command << "\n" << std::string(std::istreambuf_iterator<char>(in), {});
    }

    ASSERT_EQ(0, LockContainer());
    ASSERT_EQ(0, Load(jov::Utf8ToUtf16(job)));
    int layers = 0, quality = 0, calibrated = 0;
    float height = 0, time = 0, resin = 0;
    std::string model, tank, hwid, word;
    GetPrintInfo2(layers, model, tank, hwid, height, quality, word, time, resin, calibrated);
    JovFormatting::LayerGrid grid;
    ASSERT_TRUE(JovFormatting::GridForModel(model, word, calibrated == 1, grid)) << model;
    const unsigned long widthBits = static_cast<unsigned long>(grid.stride) * 8;
    int checked = 0;
    for (int i = 0; i < layers && !HasFailure(); ++i) {
        if (i % c.every != 0 && i != layers - 1) continue;
        std::vector<unsigned char> data, small;
        std::vector<uint16_t> shorts;
        std::vector<float> floats;
        int first = 0, last = 0, v5, v6, amount, table;
        ASSERT_EQ(0, ReadLayer(i, data, first, last, v5, v6, amount, small, shorts, floats, table));
        if (data.empty()) continue;  // a layer without light is not encoded
        const auto decoded = grid.t85 ? DecodeT85(data.data(), unsigned(data.size()), widthBits)
                                      : DecodeT82(data.data(), unsigned(data.size()));
        ASSERT_TRUE(decoded) << "layer " << i;
        ASSERT_EQ(static_cast<unsigned long>(last - first + 1), decoded->rows) << "layer " << i;
        const std::string header =
            "P4\n" + std::to_string(widthBits) + " " + std::to_string(decoded->rows) + ".";
        std::vector<unsigned char> image(header.begin(), header.end());
        image.insert(image.end(), decoded->bits.begin(), decoded->bits.end());

        const std::vector<unsigned char> t82 = Encoded(false, image);
        const std::vector<unsigned char> t85 = Encoded(true, image);
        EXPECT_TRUE(t82 == ReferenceT82(decoded->bits.data(), widthBits, decoded->rows))
            << "layer " << i << " T.82";
        EXPECT_TRUE(t85 == ReferenceT85(decoded->bits.data(), widthBits, decoded->rows))
            << "layer " << i << " T.85";
        EXPECT_TRUE(data == (grid.t85 ? t85 : t82)) << "layer " << i << " as the job holds it";
        ++checked;
    }
    Close();
    UnlockContainer();
    EXPECT_GT(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Families, RealJobLayers,
    ::testing::Values(JobCase{"ZerinUltrafine", "Zerin Ultrafine", 3},
                      JobCase{"Brisa100vR", "Brisa100 vR", 6, false, "", "0.05"},
                      JobCase{"Arvo100vR", "Arvo100 vR", 3},
                      JobCase{"Arvo120vR", "Arvo120 vR", 5, true},
                      // Resin 4: smart peeling on.
                      JobCase{"Arvo120vRSmartPeeling", "Arvo120 vR", 5, true, "--resin 4"},
                      JobCase{"Zerin10A", "Zerin 1.0A", 3},
                      // The second quality: fine, two passes a row.
                      JobCase{"Zerin10AFine", "Zerin 1.0A", 3, false, "--quality 1"},
                      JobCase{"Arvo150vR", "Arvo150 vR", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
