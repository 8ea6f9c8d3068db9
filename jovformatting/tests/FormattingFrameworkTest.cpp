/*
 * Drives FormattingFramework through whole jobs and checks what reaches a RecordingContainer,
 * which keeps the calls and values it receives. A test starts a job with Initial, which fixes the
 * model, image size and layer count, then sets resin or tables, feeds layer images directly or
 * through the queue, and ends with GeneratePrintFile or Close. Queued layers report their errors
 * late, so those tests wait first and then look at FailedLayers or the file's result. Result 0 is
 * success throughout; the other codes tell the kinds of refusal apart.
 */
#include "FormattingFramework.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>

#include "JbigDecoders.h"
#include "LayerFixtures.h"
#include "RecordingContainer.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"

using namespace JovFormatting;
using JovFormatting::test::RecordedLayer;
using JovFormatting::test::RecordedPowerTable;
using JovFormatting::test::RecordingContainer;

namespace {

// Widens char by char without decoding, so it suits plain ASCII paths only.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The framework refers to the container, so the container is declared first: it is built before
// the framework and destroyed after it.
struct Job {
    RecordingContainer container;
    FormattingFramework framework{container};
};

}  // namespace

// Checks the record of each known model, and that names differing in case, ending or model are
// refused with an empty record.
TEST(FormattingFramework, InitialDerivesTheModelInformation) {
    struct Case {
        const char* model;
        int result;
        const char* version;
        int width, height, mode;
        const char* material;
        int modelValue;
    };
    const Case cases[] = {
        {"Arvo120 vR", 0, "0.2.0.5", 1920, 1080, 0, "K1", 24},
        {"Brisa100 vR", 0, "1.6.4.3", 1280, 800, 2, "E1", 0},
        {"Zerin 1.0A", 0, "1.5.5.3", 3024, 3024, 2, "A1", 0},
        {"Arvo150 vR", 0, "0.1.0.3", 3552, 3552, 2, "A1", 0},
        {"Zerin 1.0", 10, "", 0, 0, 0, "", 0},
        // No image dimensions: refused before the container is made.
        {"Durano3400 vR", 10, "", 0, 0, 0, "", 0},
        {"zerin 1.0A", 10, "", 0, 0, 0, "", 0},
        {"Zerin 1.0A EngVer", 10, "", 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        Job job;
        EXPECT_EQ(c.result, job.framework.Initial(c.model, 5, 7, true, 11, 12, 13)) << c.model;
        const PrinterFileInfo& f = job.framework.FileInfo();
        EXPECT_EQ(c.version, f.versionText) << c.model;
        EXPECT_EQ(c.width, f.imageWidth);
        EXPECT_EQ(c.height, f.imageHeight);
        EXPECT_EQ(c.mode, f.imageMode);
        EXPECT_EQ(c.material, f.materialCode);
        EXPECT_EQ(c.modelValue, f.modelValue);
        // An accepted job makes exactly one container call; a refused one makes none, so the
        // refusal comes before the container is touched.
        EXPECT_EQ(c.result == 0 ? 1u : 0u, job.container.calls.size()) << c.model;
    }
    // A model without its own row does not inherit the image size of an earlier job.
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 5, 0, false, 0, 0, 0));
    EXPECT_EQ(10, job.framework.Initial("Durano3400 vR", 5, 0, false, 0, 0, 0));
    EXPECT_EQ(0, job.framework.FileInfo().imageWidth);

    // An empty name and a layer count of 0 have codes of their own, apart from the 10 of an
    // unknown model.
    EXPECT_EQ(2, job.framework.Initial("", 5, 0, false, 0, 0, 0));
    EXPECT_EQ(1, job.framework.Initial("Arvo120 vR", 0, 0, false, 0, 0, 0));
}

// Uses a different number for each argument, so that two swapped values would show.
TEST(FormattingFramework, CreateGetsTheJobValuesInOrder) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 5, 7, true, 11, 12, 13));
    const RecordingContainer& c = job.container;
    EXPECT_EQ((std::vector<std::string>{"1.6.3.1", "NA", "NA", "0.2.0.5", "Arvo120 vR", "0"}),
              c.createTexts);
    // headerFlag, layerCount, jv5, jv6, jv7, dcfOff, jv3, quality, modelValue
    EXPECT_EQ((std::vector<int>{1, 5, 11, 12, 13, 0, 7, 0, 24}), c.createInts);
    EXPECT_FLOAT_EQ(0.1f, c.createHeight);
    // The calibration argument arrives inverted: true above gave 0 at position 5, false gives 1
    // here. The quality word changes with the generator too, from the plain "0" of Arvo120 vR to
    // "600".
    ASSERT_EQ(0, job.framework.Initial("Zerin 1.0A", 5, 7, false, 11, 12, 13));
    EXPECT_EQ(1, job.container.createInts[5]);
    EXPECT_EQ("600", job.container.createTexts[5]);
}

// Rounding goes up, not to the nearest: 0.12341 becomes 0.1235. The float 0.1f lies slightly above
// 0.1 and so becomes 0.1001, while 2.5 is exact and stays. A negative value ends as 0.
TEST(FormattingFramework, StlValuesAreRoundedUpToFourDecimals) {
    const std::pair<float, float> cases[] = {
        {0.12341f, 0.1235f}, {0.1f, 0.1001f}, {-3.0f, 0.0f}, {2.5f, 2.5f}};
    for (const auto& [in, out] : cases) {
        Job job;
        ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 1, 0, false, 0, 0, 0));
        const char stl[84] = {};
        ASSERT_EQ(0, job.framework.SetSTL2(stl, 84, 1, 2, 3, in, in, 6, 7, 8, 9));
        EXPECT_FLOAT_EQ(out, job.container.stlValues[3]) << in;
        EXPECT_FLOAT_EQ(out, job.container.stlValues[4]) << in;
        // The third value also goes to the generator, where print time estimates read it.
        EXPECT_EQ(3.0, job.framework.Core().Generator()->stlValue3);
    }
    Job job;
    // No Initial has run on this job. A length of 0 is refused as an argument with 1; a length of
    // 4 passes that check and ends in 10.
    EXPECT_EQ(1, job.framework.SetSTL2(nullptr, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(10, job.framework.SetSTL2(nullptr, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9));
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 1, 0, false, 0, 0, 0));
    const char stl[84] = {};
    ASSERT_EQ(0, job.framework.SetSTL(stl, 84, 1, 2, 3, 4, 5, 6));
    // SetSTL takes three values fewer than SetSTL2; the last of them reaches the container as 0.
    EXPECT_EQ(0.0f, job.container.stlValues[8]);
}

TEST(FormattingFramework, ResinArgumentsAreCheckedBeforeAnythingIsStored) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo150 vR", 3, 0, false, 0, 0, 0));
    // Compared again after the five refused calls, which must not add a container call.
    const std::size_t before = job.container.calls.size();
    EXPECT_EQ(1, job.framework.SetResin("T", "A1", 0, 0.0f, 0));
    EXPECT_EQ(1, job.framework.SetResin("T", "A1", -1, 0.05f, 0));
    EXPECT_EQ(1, job.framework.SetResin("T", "A1", 0, 0.05f, -1));
    EXPECT_EQ(2, job.framework.SetResin2("", 0.1f));
    EXPECT_EQ(1, job.framework.SetResin2("T", 0.0f));
    EXPECT_EQ(before, job.container.calls.size());
    EXPECT_EQ(10, job.framework.SetResin("T", "NOPE", 0, 0.05f, 0));

    ASSERT_EQ(0, job.framework.SetResin("L_CLEAR A2", "A2", 0, 0.05f, 0));
    // A count of 1 also shows that the refused material NOPE left no table behind.
    ASSERT_EQ(1u, job.container.powerTables.size());
    const auto& t = job.container.powerTables[0];
    EXPECT_EQ("L_CLEAR A2", t.tableName);
    EXPECT_EQ("1200", t.qualityWord);  // the fine quality of that row
    EXPECT_EQ(0, t.qualityFlag);
    EXPECT_TRUE(t.arvoFlag);
    EXPECT_FLOAT_EQ(0.05f, t.layerHeight);
    EXPECT_EQ(5u, t.power.size());
    EXPECT_EQ("A2", job.container.materialId) << "the material code goes with the table";
}

// The low-resolution table is expected only for Zerin 1.0A with material A1 and a job height other
// than 0.1. The other cases change one condition each and must write no further table.
TEST(FormattingFramework, LowResolutionTableForTheFirstLayersOnly) {
    struct Case {
        const char* model;
        const char* material;
        float height;
        std::vector<float> tables;  // layer heights written after SetResin's own
        // The number of layers already written when each table arrived: {0, 10} means one table
        // before layer 0 and the next after ten layers.
        std::vector<std::size_t> before;
    };
    const Case cases[] = {
        {"Zerin 1.0A", "A1", 0.05f, {0.1f, 0.05f}, {0, 10}},
        {"Zerin 1.0A", "C1", 0.05f, {}, {}},
        {"Zerin 1.0A", "A1", 0.1f, {}, {}},
        {"Arvo120 vR", "K1", 0.05f, {}, {}},
    };
    for (const Case& c : cases) {
        Job job;
        ASSERT_EQ(0, job.framework.Initial(c.model, 21, 0, false, 0, 0, 0));
        // Where the resin library has no row the values are kept all the same,
        // and the switch still decides by them.
        job.framework.SetResin("R", c.material, 0, c.height, 0);
        // Tables that SetResin wrote itself lie before this position and are left out of the
        // comparison.
        const std::size_t first = job.container.powerTables.size();
        job.framework.SetLowResoResin(true, 10);
        const PrinterFileInfo& f = job.framework.FileInfo();
        const std::vector<unsigned char> pixels =
            test::LayerPixels(f.imageWidth, f.imageHeight, [](int, int) { return 255; });
        // Goes well past the switch at layer 10, so a table written again later would show up as a
        // third entry.
        for (int layer = 0; layer <= 20; ++layer) {
            ASSERT_EQ(0, job.framework.GenerateLayerData(layer, pixels.data(), int(pixels.size()),
                                                         nullptr));
        }
        std::vector<float> heights;
        std::vector<std::size_t> before;
        for (std::size_t i = first; i < job.container.powerTables.size(); ++i) {
            heights.push_back(job.container.powerTables[i].layerHeight);
            before.push_back(job.container.powerTables[i].layersBefore);
        }
        EXPECT_EQ(c.tables, heights) << c.model << " " << c.material << " " << c.height;
        EXPECT_EQ(c.before, before) << c.model << " " << c.material;
    }
}

TEST(FormattingFramework, QueuedLayersAcrossTheLowResolutionSwitchEqualTheSerialJob) {
    // The first layers take the 0.1 mm table, the rest the job's own. A
    // queued layer is scanned before its write step switches the table, so
    // its row factor is the one its switch leaves, as the serial calls see
    // it. The discs below the image height are kept only with a factor of 2.
    struct Case {
        const char* model;
        const char* material;
        int qualityPosition;
        // Image rows per raster row of the printer: with 2, the Zerin 1.0A image has 6048 rows
        // instead of 3024.
        int rowFactor;
    };
    const Case cases[] = {
        {"Zerin 1.0A", "A1", 0, 1},
        {"Zerin 1.0A", "A1", 1, 2},
        {"Arvo150 vR", "A2", 0, 2},
    };
    // The switch falls in the middle of the job, so with several workers layers from both sides of
    // it can be in progress together.
    constexpr int kLayers = 9, kLowResoLayers = 4;
    struct Result {
        std::vector<std::string> calls;
        std::vector<RecordedLayer> layers;
        std::vector<RecordedPowerTable> tables;
        double printTime, resin;
        unsigned total;
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> pixels;
        int rows = 0;
        // Runs the whole job once and returns what was recorded; 0 threads means the direct,
        // serial calls.
        const auto run = [&](int threads) {
            Job job;
            EXPECT_EQ(0, job.framework.Initial(c.model, kLayers, 0, false, 0, 0, 0));
            EXPECT_EQ(0, job.framework.SetResin("R", c.material, 0, 0.05f, c.qualityPosition));
            EXPECT_EQ(c.rowFactor, job.framework.Core().Laser()->GetRowFactor()) << c.model;
            job.framework.SetLowResoResin(true, kLowResoLayers);
            const PrinterFileInfo& f = job.framework.FileInfo();
            // Drawn in the first run only and reused by the later ones, so all runs of a case see
            // identical pixels.
            if (pixels.empty()) {
                rows = f.imageHeight * c.rowFactor;
                pixels = test::LayerPixels(f.imageWidth, rows, [&](int x, int y) {
                    const int dx = x - f.imageWidth / 2;
                    // The distance to the nearer of two disc centres, at a quarter and at seven
                    // eighths of the rows. With 6048 rows the lower centre is row 5292, beyond the
                    // 3024 of the image height.
                    const int dy = std::min(std::abs(y - rows / 4), std::abs(y - rows * 7 / 8));
                    return dx * dx + dy * dy < 150 * 150 ? 0 : 255;
                });
            }
            if (threads == 0) {
                for (int i = 0; i < kLayers; ++i) {
                    EXPECT_EQ(0, job.framework.GenerateLayerData(i, pixels.data(),
                                                                 int(pixels.size()), nullptr));
                }
            } else {
                job.framework.SetThreadNumber(threads);
                // The image is only read: every queued layer shares it.
                for (int i = 0; i < kLayers; ++i) {
                    // The first layers take the buffer numbers 0 to threads - 1; after that a
                    // number must have come back from a finished layer. A negative number would
                    // mean the wait timed out.
                    const int b = i < threads ? i : job.framework.GetAvailableImageIndex(60000);
                    EXPECT_GE(b, 0);
                    EXPECT_EQ(0, job.framework.GenerateLayerDataThread3(
                                     i, b, pixels.data(), int(pixels.size()), nullptr));
                }
                // The queue has to be drained before the file is made and the records are read.
                EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
            }
            EXPECT_EQ(0, job.framework.GeneratePrintFile()) << c.model << " " << threads;
            const RecordingContainer& r = job.container;
            return Result{r.calls,     r.layers, r.powerTables,
                          r.printTime, r.resin,  r.compressedTotal};
        };
        const Result serial = run(0);
        ASSERT_EQ(std::size_t(kLayers), serial.layers.size()) << c.model;
        // Both tables were written, and the low-resolution layers differ.
        ASSERT_EQ(3u, serial.tables.size()) << c.model;
        // Table 0 comes from SetResin, table 1 is the 0.1 mm one ahead of layer 0, and table 2
        // returns to the job's own height after four layers.
        EXPECT_EQ(std::size_t(kLowResoLayers), serial.tables[2].layersBefore);
        EXPECT_NE(serial.layers[0].bytes, serial.layers[kLayers - 1].bytes) << c.model;
        EXPECT_EQ(0, serial.tables[1].layersBefore);
        EXPECT_FLOAT_EQ(0.1f, serial.tables[1].layerHeight);
        // The radius test is strict, so the lower disc ends 149 rows below its centre: 5292 + 149
        // = 5441 for 6048 rows. Rows cut at the image height would give a smaller number.
        EXPECT_EQ(rows * 7 / 8 + 149, serial.layers.back().lastRow) << c.model;
        for (int threads : {1, 2, 4}) {
            const Result queued = run(threads);
            const std::string at = std::string(c.model) + " quality " +
                                   std::to_string(c.qualityPosition) + ", " +
                                   std::to_string(threads) + " threads";
            // Compares the order of the calls as well, so each table has to fall between the same
            // two layers as in the serial job.
            EXPECT_EQ(serial.calls, queued.calls) << at;
            ASSERT_EQ(serial.layers.size(), queued.layers.size()) << at;
            // Layer by layer rather than as a whole, so that a failure names the layer that
            // differs.
            for (std::size_t i = 0; i < serial.layers.size(); ++i) {
                const RecordedLayer& a = serial.layers[i];
                const RecordedLayer& b = queued.layers[i];
                EXPECT_EQ(std::tie(a.index, a.size, a.firstRow, a.lastRow, a.value5, a.value6,
                                   a.resin, a.data, a.bytes, a.shorts),
                          std::tie(b.index, b.size, b.firstRow, b.lastRow, b.value5, b.value6,
                                   b.resin, b.data, b.bytes, b.shorts))
                    << at << ", layer " << i;
            }
            ASSERT_EQ(serial.tables.size(), queued.tables.size()) << at;
            for (std::size_t i = 0; i < serial.tables.size(); ++i) {
                const RecordedPowerTable& a = serial.tables[i];
                const RecordedPowerTable& b = queued.tables[i];
                EXPECT_EQ(
                    std::tie(a.tableName, a.power, a.layerHeight, a.qualityWord, a.layersBefore),
                    std::tie(b.tableName, b.power, b.layerHeight, b.qualityWord, b.layersBefore))
                    << at << ", table " << i;
            }
            // Bit for bit: without per-layer records one estimate is not a number.
            EXPECT_EQ(std::bit_cast<uint64_t>(serial.printTime),
                      std::bit_cast<uint64_t>(queued.printTime))
                << at;
            EXPECT_EQ(serial.resin, queued.resin) << at;
            EXPECT_EQ(serial.total, queued.total) << at;
        }
    }
}

TEST(FormattingFramework, PngLayerPathsAndFiles) {
    jov::testing::TempFolder dir("jovformatting");
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 3, 0, false, 0, 0, 0));
    const std::vector<unsigned char> right(1280 * 800 * 4, 255);
    const std::vector<unsigned char> wrong(16 * 8 * 4, 255);
    ASSERT_EQ(0u, lodepng_encode32_file(dir.File("a.b.png").c_str(), right.data(), 1280, 800));
    ASSERT_EQ(0u, lodepng_encode32_file(dir.File("small.png").c_str(), wrong.data(), 16, 8));
    struct Case {
        std::string path;
        int result;
    };
    const Case cases[] = {
        {dir.File("x.PNG"), 4},       {dir.File("nodot"), 4},     {"", 2},
        {dir.File("missing.png"), 5}, {dir.File("small.png"), 6}, {dir.File("a.b.png"), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, job.framework.GenerateLayerData2(0, Wide(c.path), nullptr)) << c.path;
    }
    // An all-white PNG inverts to an exposed layer of grey 0 in every pixel.
    ASSERT_EQ(1u, job.container.layers.size());
    // The exposed rows cover the full height of 800, counted from 0.
    EXPECT_EQ(0, job.container.layers[0].firstRow);
    EXPECT_EQ(799, job.container.layers[0].lastRow);
    // The file is good, but a job of 3 layers ends at index 2.
    EXPECT_EQ(1, job.framework.GenerateLayerData2(3, Wide(dir.File("a.b.png")), nullptr));
}

// Separates what is refused at the call from what only fails later on a worker.
TEST(FormattingFramework, LayerIndicesAndBuffersAreBounded) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 2, 0, false, 0, 0, 0));
    const std::vector<unsigned char> pixels = test::DiscLayer(1280, 800, 50);
    const int n = int(pixels.size());
    // The valid indices of this job are 0 and 1, so one value on either side is tried.
    EXPECT_EQ(1, job.framework.GenerateLayerData(-1, pixels.data(), n, nullptr));
    EXPECT_EQ(1, job.framework.GenerateLayerData(2, pixels.data(), n, nullptr));
    EXPECT_EQ(1, job.framework.GenerateLayerData(0, pixels.data(), 0, nullptr));
    // One pixel of four bytes is missing. The direct call works on the image at once and can
    // report this itself.
    EXPECT_EQ(10, job.framework.GenerateLayerData(0, pixels.data(), n - 4, nullptr));
    EXPECT_EQ(1, job.framework.GenerateLayerDataThread3(2, 0, pixels.data(), n, nullptr));
    EXPECT_EQ(1, job.framework.GenerateLayerDataThread3(0, 0, pixels.data(), 0, nullptr));
    EXPECT_EQ(1, job.framework.GenerateLayerDataThread(5, pixels.data(), n, nullptr));
    EXPECT_TRUE(job.container.layers.empty());
    // A short buffer passes the checks of the asynchronous calls; the layer
    // fails and the file with it.
    EXPECT_EQ(0, job.framework.GenerateLayerDataThread3(0, 0, pixels.data(), n - 4, nullptr));
    EXPECT_EQ(0, job.framework.GenerateLayerDataThread(1, pixels.data(), n - 4, nullptr));
    // Waiting succeeds although both layers failed; the failure shows only in the result 7 of
    // GeneratePrintFile.
    EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
    EXPECT_EQ(7, job.framework.GeneratePrintFile());
    EXPECT_TRUE(job.container.layers.empty());
}

// Initial must not replace the generator and image size while layers of the old job are still
// queued. A gate in the progress callback holds those layers back until Initial is under way.
TEST(FormattingFramework, ASecondInitialWritesTheQueuedLayersFirst) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 4, 0, false, 0, 0, 0));
    job.framework.SetThreadNumber(2);
    const std::vector<unsigned char> pixels = test::DiscLayer(1280, 800, 200);
    // Each layer's write waits until the gate opens, well after Initial was called.
    static std::atomic<bool> gate;
    // A static keeps its value, so the gate is closed again in case the test is repeated in the
    // same process.
    gate = false;
    const FormattingProgress held = [](float) {
        // The limit keeps a gate that stays shut from hanging the worker, and with it the test,
        // for good.
        EXPECT_TRUE(jov::testing::WaitUntil([] { return gate.load(); }, std::chrono::seconds(30)))
            << "the gate never opened";
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(0, job.framework.GenerateLayerDataThread3(i, i, pixels.data(), int(pixels.size()),
                                                            held));
    }
    // Opening has to happen on another thread: Initial below waits for the held layers, so a later
    // statement of this thread would come too late.
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate = true;
    });
    EXPECT_EQ(0, job.framework.Initial("Arvo120 vR", 2, 0, false, 0, 0, 0));
    jov::testing::JoinWithin(opener, std::chrono::seconds(60), "the thread opener");
    const std::vector<std::string>& calls = job.container.calls;
    // Searching from the back finds the second job's Create; from there to rend() lie the calls
    // made before it.
    const auto second = std::find(calls.rbegin(), calls.rend(), "Create");
    EXPECT_EQ(4, std::count(second, calls.rend(), "WriteLayer"))
        << "every layer of the first job before the second job's Create";
    EXPECT_EQ(1920, job.framework.FileInfo().imageWidth);
}

// Two recorded Create calls show that the second job did reach the container and that its result
// was turned into 10.
TEST(FormattingFramework, AJobTheContainerRefusesFailsInitial) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 2, 0, false, 0, 0, 0));
    job.container.createResult = 1;
    EXPECT_EQ(10, job.framework.Initial("Brisa100 vR", 3, 0, false, 0, 0, 0));
    EXPECT_EQ(2, std::count(job.container.calls.begin(), job.container.calls.end(), "Create"));
}

// Six layers on two workers and no wait before Close, so some are likely to be still queued when
// it is called.
TEST(FormattingFramework, CloseWritesEveryQueuedLayerBeforeTheContainerCloses) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 6, 0, false, 0, 0, 0));
    job.framework.SetThreadNumber(2);
    const std::vector<unsigned char> pixels = test::DiscLayer(1280, 800, 200);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(0, job.framework.GenerateLayerDataThread3(i, i, pixels.data(), int(pixels.size()),
                                                            nullptr));
    }
    job.framework.Close();
    ASSERT_EQ(6u, job.container.layers.size());
    // As the last call recorded, Close shows that no layer was written after it.
    EXPECT_EQ("Close", job.container.calls.back());
    std::vector<bool> seen(6, false);
    for (const auto& l : job.container.layers) seen[std::size_t(l.index)] = true;
    // Six layers and six different indices together mean that none was lost or written twice.
    EXPECT_EQ(std::vector<bool>(6, true), seen);
}

// A container error on a worker has no caller to return to. It is counted in FailedLayers and
// makes GeneratePrintFile answer 7.
TEST(FormattingFramework, AFailedAsynchronousLayerFailsTheFile) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 2, 0, false, 0, 0, 0));
    // Any result but 0 makes WriteLayerData return false.
    job.container.writeResult = 3;
    const std::vector<unsigned char> pixels = test::DiscLayer(1920, 1080, 100);
    ASSERT_EQ(0, job.framework.GenerateLayerDataThread3(0, 0, pixels.data(), int(pixels.size()),
                                                        nullptr));
    EXPECT_EQ(0, job.framework.GetAvailableImageIndex(60000));  // the buffer still comes back
    EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
    EXPECT_EQ(1, job.framework.FailedLayers());
    EXPECT_EQ(7, job.framework.GeneratePrintFile());
    // The refusal happens before the container is asked to produce the file.
    EXPECT_EQ(0u,
              std::count(job.container.calls.begin(), job.container.calls.end(), "GenerateFile"));
}

TEST(FormattingFramework, GenerateFilePassesTheEstimatesAndTheCompressedTotal) {
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 2, 0, false, 0, 0, 0));
    const std::vector<unsigned char> pixels = test::DiscLayer(1920, 1080, 300);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, job.framework.GenerateLayerDataThread(i, pixels.data(), int(pixels.size()),
                                                           nullptr));
    }
    // Called without a wait, yet both layers are read from the records right after, so it has to
    // finish the queued ones itself.
    EXPECT_EQ(0, job.framework.GeneratePrintFile());
    const unsigned total = job.container.layers[0].size + job.container.layers[1].size;
    EXPECT_EQ(total, job.container.compressedTotal);
    // The estimate inherited by Arvo120 vR has a fixed part of 71, and the layers add to it.
    EXPECT_GT(job.container.printTime, 70.0);
    EXPECT_GT(job.container.resin, 0.0);
    // Waiting again after the file is made, with nothing left to do, still succeeds.
    EXPECT_EQ(0, job.framework.WaitAllThreads());
}

// The table is set in both runs; only the flag given to Initial decides whether it takes effect.
TEST(FormattingFramework, CalibrationTableAppliesOnlyWhenSwitchedOnAtInitial) {
    const std::vector<unsigned char> table(1920 * 1080, 128);
    const std::vector<unsigned char> pixels =
        test::LayerPixels(1920, 1080, [](int x, int) -> unsigned char {
            // Three different greys in the first columns, so that inversion and scaling can be
            // told apart.
            return x == 0 ? 100 : x == 1 ? 0 : 255;
        });
    for (bool calibration : {true, false}) {
        Job job;
        ASSERT_EQ(0, job.framework.Initial("Arvo120 vR", 1, 0, calibration, 0, 0, 0));
        job.framework.SetDCFTable(table.data(), 1920, 1080);
        ASSERT_EQ(0,
                  job.framework.GenerateLayerData(0, pixels.data(), int(pixels.size()), nullptr));
        const auto& l = job.container.layers.at(0);
        // The width is given in bits, eight for each grey pixel.
        const auto image = DecodeT85(l.data.data(), l.size, 1920 * 8);
        ASSERT_TRUE(image);
        // With calibration the inverted greys 155, 255 and 0 come out at about half, following the
        // table's 128: 155 gives 78. Without it the pixels are encoded as they were passed in.
        const std::vector<unsigned char> expected = calibration
                                                        ? std::vector<unsigned char>{78, 128, 0}
                                                        : std::vector<unsigned char>{100, 0, 255};
        EXPECT_EQ(expected,
                  std::vector<unsigned char>(image->bits.begin(), image->bits.begin() + 3))
            << calibration;
    }
}

TEST(FormattingFramework, PooledLayersAreDrawnOnThePoolAndWrittenInTheOrderQueued) {
    // The early layers take longest to draw, so they finish last.
    struct Drawing {
        std::vector<unsigned char> pixels;
        std::thread::id caller;
        // Atomic because several workers may run the drawing function at once.
        std::atomic<int> onCaller{0};
        // The layer whose drawing reports an error; -1 matches no layer.
        int failing = -1;
    };
    // Reaches its data through the context pointer, which is why it needs no capture. A return
    // value other than 0 marks the drawing as failed.
    const auto draw = [](void* context, int layer, void* image, int byteCount, int*) {
        auto& d = *static_cast<Drawing*>(context);
        if (std::this_thread::get_id() == d.caller) ++d.onCaller;
        // Layer 0 sleeps 80 ms and layer 7 only 10 ms, so finishing order and queue order differ.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * (8 - layer)));
        std::copy_n(d.pixels.begin(), std::min<std::size_t>(d.pixels.size(), byteCount),
                    static_cast<unsigned char*>(image));
        return layer == d.failing ? 1 : 0;
    };
    for (const int failing : {-1, 5}) {
        Job job;
        ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 8, 0, false, 0, 0, 0));
        job.framework.SetThreadNumber(4);
        Drawing d;
        d.pixels = test::DiscLayer(1280, 800, 200);
        d.caller = std::this_thread::get_id();
        d.failing = failing;
        // One buffer per worker. A later layer gets only a buffer that has been handed back, so no
        // two layers in progress draw into the same memory.
        std::vector<std::vector<unsigned char>> buffers(
            4, std::vector<unsigned char>(d.pixels.size()));
        for (int i = 0; i < 8; ++i) {
            const int b = i < 4 ? i : job.framework.GetAvailableImageIndex(60000);
            ASSERT_GE(b, 0);
            ASSERT_EQ(
                0, job.framework.GenerateLayerDataThread4(i, b, buffers[std::size_t(b)].data(),
                                                          int(d.pixels.size()), draw, &d, nullptr));
        }
        // The drawing data and buffers are locals of this loop, so no worker may still use them
        // when it ends.
        EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
        EXPECT_EQ(0, d.onCaller.load());
        std::vector<int> order;
        for (const auto& l : job.container.layers) order.push_back(l.index);
        std::vector<int> expected;
        for (int i = 0; i < 8; ++i)
            if (i != failing) expected.push_back(i);
        // With layer 5 failing the order is 0, 1, 2, 3, 4, 6, 7: the failed layer passes its turn
        // on and does not hold up those behind it.
        EXPECT_EQ(expected, order) << failing;
        EXPECT_EQ(failing < 0 ? 0 : 7, job.framework.GeneratePrintFile()) << failing;
    }
    Job job;
    ASSERT_EQ(0, job.framework.Initial("Brisa100 vR", 1, 0, false, 0, 0, 0));
    std::vector<unsigned char> buffer(16);
    // A missing drawing function is refused at the call and not left to a worker.
    EXPECT_EQ(1, job.framework.GenerateLayerDataThread4(0, 0, buffer.data(), 16, nullptr, nullptr,
                                                        nullptr));
}

TEST(FormattingFramework, GreyLayerImagesGiveTheLayersOfTheirThirtyTwoBitForm) {
    // The same disc, four bytes a pixel and one; the pixel size holds for
    // the layers queued after it is set and goes back to four at Initial.
    const std::vector<unsigned char> pixels = test::DiscLayer(1280, 800, 200);
    std::vector<unsigned char> grey;
    // Keeps the first of the four bytes of each pixel.
    for (std::size_t i = 0; i < pixels.size(); i += 4) grey.push_back(pixels[i]);
    const auto run = [&](int pixelBytes) {
        Job job;
        EXPECT_EQ(0, job.framework.Initial("Brisa100 vR", 2, 0, false, 0, 0, 0));
        job.framework.SetThreadNumber(2);
        // The refused size of 3 comes first, to show that it does not spoil the valid setting that
        // follows.
        EXPECT_EQ(1, job.framework.SetLayerPixelBytes(3));
        EXPECT_EQ(0, job.framework.SetLayerPixelBytes(pixelBytes));
        const std::vector<unsigned char>& image = pixelBytes == 1 ? grey : pixels;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(0, job.framework.GenerateLayerDataThread3(i, i, image.data(),
                                                                int(image.size()), nullptr));
        EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
        EXPECT_EQ(0, job.framework.GeneratePrintFile());
        // Initial again: four bytes, so the grey buffer is too short.
        EXPECT_EQ(0, job.framework.Initial("Brisa100 vR", 1, 0, false, 0, 0, 0));
        // The grey buffer holds 1024000 bytes, where four bytes a pixel need 4096000. The call
        // accepts it, and the layer fails on the worker.
        EXPECT_EQ(0, job.framework.GenerateLayerDataThread3(0, 0, grey.data(), int(grey.size()),
                                                            nullptr));
        EXPECT_EQ(0, job.framework.WaitAllThreads2(200000));
        EXPECT_EQ(1, job.framework.FailedLayers());
        std::vector<std::vector<unsigned char>> layers;
        // The failed layer writes nothing, so only the two layers of the first job are collected.
        for (const auto& l : job.container.layers) layers.push_back(l.data);
        return layers;
    };
    const auto four = run(4);
    ASSERT_EQ(2u, four.size());
    // Without this check two empty results would compare equal and prove nothing.
    EXPECT_FALSE(four[0].empty());
    EXPECT_EQ(four, run(1));
}
