// The exported container interface, through the public header and the shared
// library only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "JobFixture.h"
#include "jovfile/JovFile.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

using namespace jovfile_test;

namespace {

// The model values BuildJob stores.
const std::vector<float> kModelValues{1, 2, 3, 4, 5, 6, 7, 8, 9};

// Takes the outputs of one ReadLayer call. The tests use a fresh one for each layer, so values
// from an earlier layer cannot pass for the next one's.
struct ReadBack {
    std::vector<unsigned char> data, bytes;
    std::vector<uint16_t> shorts;
    std::vector<float> floats;
    int firstRow = 0, lastRow = 0, v5 = 0, v6 = 0, resin = 0, table = 0;
};

// CRC-32 of bytes [pos, pos + n) of s, continuing crc (0 to start).
uint32_t Crc32(uint32_t crc, const std::string& s, std::size_t pos, std::size_t n) {
    // The inversion here undoes the one at the end of the previous call. A range can therefore be
    // split over several calls, which WithLayerCount uses to leave out the bytes of the CRC
    // itself.
    crc = ~crc;
    for (std::size_t i = pos; i < pos + n; ++i) {
        crc ^= static_cast<unsigned char>(s[i]);
        // Works from the low bit up: the value shifts right once per bit, and the polynomial is
        // folded in when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Puts the file header's CRC right again after a change to its first 28 bytes.
void FixFileHeaderCrc(std::string& job) {
    // The CRC of bytes 0 to 27 is stored in bytes 28 to 31, which makes the file header 32 bytes
    // long and puts the first chunk at offset 32.
    const uint32_t crc = Crc32(0, job, 0, 28);
    std::memcpy(&job[28], &crc, 4);
}

// Passes the result code through, so callers can compare it with the JOVFILE_ codes before looking
// at r.
int Read(int index, ReadBack& r) {
    return ReadLayer(index, r.data, r.firstRow, r.lastRow, r.v5, r.v6, r.resin, r.bytes, r.shorts,
                     r.floats, r.table);
}

// Writes a finished job of n layers (given out of order) to path.
std::string MakeJob(const jov::testing::TempFolder& dir, const std::string& model, int n,
                    int switchAt = -1) {
    // Indices run from n - 1 down to 0, so a reader that took writing order for index order would
    // fail. Layer 1, where there is one, has no data and covers the empty case.
    std::vector<LayerSpec> layers;
    for (int i = n - 1; i >= 0; --i)
        layers.push_back({i, i == 1 ? std::vector<unsigned char>{} : LayerBytes(i)});
    BuildJob(model, n, layers, switchAt);
    const std::string path = dir.File("job.vxn");
    // EXPECT is needed here, because an ASSERT macro returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_EQ(0, SetFile(Wide(path)));
    EXPECT_EQ(0, GenerateFile(123.9, 4.5, 999));
    // Leaves the container empty, so whatever a test reads afterwards comes from the file.
    Close();
    return path;
}

// Each parameter is a model name and the machine ID expected once a job of that model is loaded.
class JovFileModels : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Follows one job from the writer calls through the file and back out of the reader calls. The
// expected values are the constants in BuildJob and the arguments MakeJob gives to GenerateFile.
TEST_P(JovFileModels, WritesLayersOutOfOrderAndReadsThemBackInIndexOrder) {
    const auto [model, machineId] = GetParam();
    jov::testing::TempFolder dir("jovfile");
    const std::string path = MakeJob(dir, model, 6);

    ASSERT_EQ(0, Load(Wide(path)));
    EXPECT_EQ(machineId, GetMachineID());
    EXPECT_EQ(6, GetLayerCount());
    for (int i = 0; i < 6; ++i) {
        ReadBack r;
        ASSERT_EQ(0, Read(i, r)) << i;
        EXPECT_EQ(i == 1 ? std::vector<unsigned char>{} : LayerBytes(i), r.data) << i;
        EXPECT_EQ(i, r.firstRow);
        EXPECT_EQ(i + 9, r.lastRow);
        EXPECT_EQ(100 + i, r.resin);
        EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), r.bytes);
        EXPECT_EQ((std::vector<uint16_t>{1000, 2000}), r.shorts);
        EXPECT_EQ((std::vector<float>{5.0f, 6.5f}), r.floats);
        // MakeJob was called without switchAt, so the job has one table and each layer refers to
        // index 0.
        EXPECT_EQ(0, r.table);
    }
    ReadBack r;
    // Six layers have the indices 0 to 5, so 6 is the first one too high and -1 the first one too
    // low.
    EXPECT_EQ(JOVFILE_INDEX_OUT_OF_RANGE, Read(6, r));
    EXPECT_EQ(JOVFILE_INDEX_OUT_OF_RANGE, Read(-1, r));

    int layers, seconds, quality, modelValue, total;
    float resin, height;
    std::string resinId, formatVersion, fileVersion;
    GetFileArguments(layers, seconds, resinId, resin, height, quality, modelValue, total,
                     formatVersion, fileVersion);
    EXPECT_EQ(6, layers);
    // The print time 123.9 is cut to whole seconds, not rounded to 124.
    EXPECT_EQ(123, seconds);
    EXPECT_EQ("13", resinId);
    EXPECT_FLOAT_EQ(4.5f, resin);
    // The job's own layer height and quality (its power table), not the header's defaults.
    EXPECT_FLOAT_EQ(0.05f, height);
    EXPECT_EQ(1, quality);
    // The std::string makes this a comparison of texts; model is a const char*, and == between two
    // of those would compare addresses.
    EXPECT_EQ(std::string(model) == "Arvo120 vR" ? 24 : 0, modelValue);
    EXPECT_EQ(999, total);
    EXPECT_EQ("0.2.0.5", formatVersion);
    EXPECT_EQ("2.0", fileVersion);

    std::string name, tank, hwid, word;
    float time;
    int calibrated;
    GetPrintInfo2(layers, name, tank, hwid, height, quality, word, time, resin, calibrated);
    EXPECT_EQ(model, name);
    EXPECT_EQ("3", tank);
    EXPECT_EQ("A1B2C3", hwid);
    EXPECT_FLOAT_EQ(0.05f, height);
    EXPECT_EQ(1, quality);
    EXPECT_EQ("1200", word);
    EXPECT_EQ(0, calibrated);

    std::string resinText, toolVersion;
    int j3, j5, j6, j7;
    GetPrintInfo3(layers, resinText, name, toolVersion, height, quality, word, time, resin, j3, j5,
                  j6, j7);
    EXPECT_EQ("L_CLEAR A1", resinText);
    EXPECT_EQ("1.6.3.1", toolVersion);
    EXPECT_FLOAT_EQ(0.05f, height);
    EXPECT_EQ(1, quality);
    EXPECT_EQ("1200", word);
    // BuildJob passes these numbers to Create in the order 11, 12, 3 and 7; here the 7 comes
    // first.
    EXPECT_EQ((std::vector<int>{7, 11, 12, 3}), (std::vector<int>{j3, j5, j6, j7}));

    std::vector<unsigned char> bytes;
    EXPECT_EQ(0, ReadSTL(bytes));
    EXPECT_EQ(84u, bytes.size());
    std::vector<float> modelValues;
    EXPECT_EQ(0, GetModelValues(modelValues));
    EXPECT_EQ(kModelValues, modelValues);
    EXPECT_EQ(0, ReadPreImg(bytes));
    EXPECT_EQ(std::string("\x89PNG preview"), std::string(bytes.begin(), bytes.end()));
    // The file version and the SetHWID text come first, then the twelve module versions in the
    // order BuildJob passed them, with m9 before m8.
    EXPECT_EQ("2.0\nA1B2C3\nm0\nm1\nm2\nm3\nm4\nm5\nm6\nm7\nm9\nm8\nm10\nm11", GetVersionTexts());
    Close();
    // After Close the getters give empty values rather than those of the job just read.
    EXPECT_EQ("", GetMachineID());
    EXPECT_EQ(0, GetLayerCount());
}

// Durano3400 vR is not in the model table, so its job must still be written and read back, with an
// empty machine ID.
INSTANTIATE_TEST_SUITE_P(EveryFamily, JovFileModels,
                         ::testing::Values(std::make_pair("Zerin 1.0A", "MZPRQMT23KVL00001"),
                                           std::make_pair("Zerin Ultrafine", "MZPRQMT33KVL00001"),
                                           std::make_pair("Brisa100 vR", "MZPRQMT53KVL00001"),
                                           std::make_pair("VEMMO TARSA XS", "MZPRQMT43KVL00001"),
                                           std::make_pair("Arvo100 vR", "MZPRQMT73KVL00001"),
                                           std::make_pair("Arvo120 vR", "MZPRQMTC3KVL00001"),
                                           std::make_pair("Arvo150 vR", "MZPRQMT93KVL00001"),
                                           std::make_pair("Durano3400 vR", "")),
                         [](const auto& info) {
                             // GoogleTest does not accept spaces or dots in a parameter's test
                             // name, so just letters and digits are kept: Zerin 1.0A becomes
                             // Zerin10A. The shortened names must stay different from each other.
                             std::string name;
                             for (const char* c = info.param.first; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST(JovFile, LayersReferToThePowerTableCurrentWhenTheyWereWritten) {
    jov::testing::TempFolder dir("jovfile");
    // Layers are written 4, 3, 2, 1, 0; the second table comes before layer 2.
    const std::string path = MakeJob(dir, "Zerin 1.0A", 5, 2);
    ASSERT_EQ(0, Load(Wide(path)));
    ASSERT_EQ(2, GetPowerTableCount());
    std::string name, power, word;
    int p1, p2, p3, p4, p5;
    float height;
    uint16_t flag;
    bool arvo;
    ASSERT_EQ(0, GetPowerTable(1, name, power, p1, p2, p3, p4, p5, height, word, flag, arvo));
    EXPECT_EQ("14", power);
    EXPECT_FLOAT_EQ(0.1f, height);
    // Two tables have the indices 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(JOVFILE_INDEX_OUT_OF_RANGE,
              GetPowerTable(2, name, power, p1, p2, p3, p4, p5, height, word, flag, arvo));
    // Layers 4 and 3 were written under table 0. The second table was set before layer 2, so
    // layers 2, 1 and 0 refer to table 1.
    const int expected[] = {1, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        ReadBack r;
        ASSERT_EQ(0, Read(i, r));
        EXPECT_EQ(expected[i], r.table) << i;
    }
    Close();
}

TEST(JovFile, GenerateFailsUnlessEveryLayerIsPresentOnceAndKeepsTheOldFile) {
    jov::testing::TempFolder dir("jovfile");
    const std::string path = dir.File("job.vxn");
    // Stands at the target path beforehand, so that a failed GenerateFile can be shown to leave it
    // as it was.
    WriteFile(path, "old job");
    // Layer 1 is left out on purpose; the job cannot be generated until it is written further
    // down.
    BuildJob("Arvo150 vR", 3, {{0, LayerBytes(0)}, {2, LayerBytes(2)}});
    ASSERT_EQ(0, SetFile(Wide(path)));
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    // BuildJob has written index 0 already, so a second write is a duplicate even though this one
    // carries no data.
    EXPECT_EQ(JOVFILE_WRITE_DUPLICATE_LAYER,
              WriteLayer(0, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT,
              WriteLayer(3, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT,
              WriteLayer(-1, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    // Five bytes are announced with a null pointer. Null is accepted together with size 0, as the
    // successful call below shows.
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT,
              WriteLayer(1, 5, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    EXPECT_EQ(JOVFILE_WRITE_MISSING_LAYER, GenerateFile(1, 1, 1));
    EXPECT_EQ("old job", ReadFile(path));

    std::atomic<int> called{0};
    // The lambda below captures nothing, so that it can convert to a plain function pointer; it
    // reaches the local counter through this static pointer instead.
    static std::atomic<int>* counter = &called;
    // The failed GenerateFile did not end the job, so the missing layer can still be added. The
    // comparison adds 1 for a call with exactly 100 percent and 0 for others, and one such call is
    // expected.
    EXPECT_EQ(0, WriteLayer(1, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts,
                            [](float percent) { counter->fetch_add(percent == 100.0f); }));
    EXPECT_EQ(1, called.load());
    EXPECT_EQ(0, GenerateFile(1, 1, 1));
    Close();
    EXPECT_EQ(0, Load(Wide(path)));
    Close();
    // Only the job file is left in the folder: the temporary file was renamed.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()),
                               std::filesystem::directory_iterator()));
}

TEST(JovFile, WriterCallsWithoutAJobChangeNothing) {
    // The container is shared by the whole process, so a job left by an earlier test has to go
    // first.
    Close();
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    EXPECT_EQ(JOVFILE_WRITE_NO_JOB, SetFile(u"/tmp/x.vxn"));
    EXPECT_EQ(JOVFILE_WRITE_NO_JOB, SetHWID("x"));
    EXPECT_EQ(JOVFILE_WRITE_NO_JOB,
              WriteLayer(0, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    EXPECT_EQ(JOVFILE_WRITE_NO_JOB, GenerateFile(0, 0, 0));
    // With no job open this call reports a bad argument, unlike the writer calls above, which
    // report that there is no job.
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT, SetProjectKey("id", "key"));
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT,
              Create("", "", "", "", 1, 0, 0, 0, 0, 0, "Arvo120 vR", 0, 0.1f, 0, "", 0));
    // Filled beforehand, to show that a refused read empties its output instead of leaving old
    // contents there. The float list below is checked in the same way.
    std::vector<unsigned char> bytes{1};
    EXPECT_EQ(JOVFILE_NO_LOADED_JOB, ReadSTL(bytes));
    EXPECT_TRUE(bytes.empty());
    std::vector<float> values{1.0f};
    EXPECT_EQ(JOVFILE_NO_LOADED_JOB, GetModelValues(values));
    EXPECT_TRUE(values.empty());
}

TEST(JovFile, RefusesEveryTruncationAndEveryFlippedByte) {
    jov::testing::TempFolder dir("jovfile");
    const std::string good = ReadFile(MakeJob(dir, "Arvo120 vR", 4));
    const std::string path = dir.File("bad.vxn");
    // Tries each length from an empty file to one byte short of the whole. A refused file must
    // also leave no layer count behind.
    for (std::size_t n = 0; n < good.size(); ++n) {
        WriteFile(path, good.substr(0, n));
        const int result = Load(Wide(path));
        EXPECT_TRUE(result == 3 || result == 4) << "length " << n << " gave " << result;
        EXPECT_EQ(0, GetLayerCount());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // The XOR changes exactly one bit, so the byte is sure to differ from the original
        // whatever its value.
        bad[i] = static_cast<char>(bad[i] ^ 0x10);
        WriteFile(path, bad);
        // Which code comes back depends on the field that was hit, so the test asks just for a
        // failure.
        EXPECT_NE(0, Load(Wide(path))) << "byte " << i;
    }
    // One byte too many is refused under the same code as missing bytes, so the file's length has
    // to match exactly.
    WriteFile(path, good + "x");
    EXPECT_EQ(JOVFILE_TRUNCATED, Load(Wide(path)));
    Close();
}

TEST(JovFile, LoadCodesTellWhyAFileCannotBeOpened) {
    jov::testing::TempFolder dir("jovfile");
    EXPECT_EQ(JOVFILE_NOT_FOUND, Load(Wide(dir.File("missing.vxn"))));
    EXPECT_EQ(JOVFILE_NOT_FOUND, LoadHeader(Wide(dir.File("missing.vxn"))));
    // A folder exists but cannot be read as a file, so the result is a read error and not a
    // missing file.
    EXPECT_EQ(JOVFILE_READ_ERROR, Load(Wide(dir.Path())));
    // The text has 37 bytes, more than the 32 of a file header, so it is refused for its content
    // and not for being too short.
    EXPECT_EQ(JOVFILE_NOT_A_JOB,
              Load(Wide(dir.Write("text.vxn", "this is not a job file at all, really"))));

    // A later major version with a valid header checksum.
    std::string job = ReadFile(MakeJob(dir, "Arvo120 vR", 2));
    // Byte 8 holds the major version and is covered by the header CRC. Without the new CRC the
    // file would count as damaged before its version mattered.
    job[8] = 2;
    FixFileHeaderCrc(job);
    EXPECT_EQ(JOVFILE_NEWER_FORMAT, Load(Wide(dir.Write("newer.vxn", job))));
}

// The job with the header's layer count replaced and the HEAD chunk's CRC
// made right again: a file whose checksums all hold.
std::string WithLayerCount(std::string job, int32_t count) {
    // The HEAD chunk follows the 32-byte file header. A chunk starts with 4 bytes of type, 4 of
    // CRC and 8 of payload length, so its payload begins 16 bytes in.
    const std::size_t chunk = 32;
    uint64_t length = 0;
    std::memcpy(&length, &job[chunk + 8], 8);
    std::size_t pos = chunk + 16;
    for (int text = 0; text < 4; ++text) {
        uint32_t n = 0;
        std::memcpy(&n, &job[pos], 4);
        pos += 4 + n;
    }
    pos += 4;  // the header flag
    std::memcpy(&job[pos], &count, 4);
    // The chunk's CRC covers the type, the length and the payload but not its own four bytes,
    // hence three ranges chained together.
    uint32_t crc = Crc32(0, job, chunk, 4);
    crc = Crc32(crc, job, chunk + 8, 8);
    crc = Crc32(crc, job, chunk + 16, std::size_t(length));
    std::memcpy(&job[chunk + 4], &crc, 4);
    return job;
}

TEST(JovFile, CountsTheFileCannotHoldAreRefusedBeforeAnythingIsSized) {
    jov::testing::TempFolder dir("jovfile");
    const std::string good = ReadFile(MakeJob(dir, "Arvo120 vR", 1));
    std::string manyChunks = good;
    const uint32_t chunks = 0xFFFFFFFFu;
    // Bytes 24 to 27 of the file header hold the chunk count. They lie under the header CRC, which
    // is therefore set again.
    std::memcpy(&manyChunks[24], &chunks, 4);
    FixFileHeaderCrc(manyChunks);
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    // The checksums hold in each of these files, so a refusal must come from checking the counts.
    // The first case writes back the count the job already had, which shows that WithLayerCount
    // itself does no damage.
    const Case cases[] = {
        {"the layer count as written", WithLayerCount(good, 1), 0},
        {"twenty million layers", WithLayerCount(good, 20000000), 5},
        {"the largest layer count", WithLayerCount(good, 0x7FFFFFFF), 5},
        {"a layer more than the chunk count", WithLayerCount(good, 5), 5},
        {"four billion chunks", manyChunks, 5},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write("counts.vxn", c.bytes);
        // LoadHeader must refuse the same files as Load, since the layer count is already known
        // and could be used for sizing at that point.
        EXPECT_EQ(c.result, LoadHeader(Wide(path))) << c.name;
        EXPECT_EQ(c.result, Load(Wide(path))) << c.name;
        EXPECT_EQ(c.result == 0 ? 1 : 0, GetLayerCount()) << c.name;
    }
    Close();
}

TEST(JovFile, CreateRefusesMoreLayersThanItsMaximumAndKeepsTheJob) {
    BuildJob("Arvo120 vR", 2, {{0, LayerBytes(0)}});
    // Tries one above the maximum and the largest int. The refused call must not touch the open
    // job, which keeps its count of 2.
    for (int count : {JOVFILE_MAX_LAYER_COUNT + 1, 0x7FFFFFFF}) {
        EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT, Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, count, 0,
                                                     0, 0, 0, "Arvo120 vR", 0, 0.1f, 0, "", 24))
            << count;
        EXPECT_EQ(2, GetLayerCount());
    }
    // The largest count costs nothing until its layers come.
    ASSERT_EQ(0, Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, JOVFILE_MAX_LAYER_COUNT, 0, 0, 0, 0,
                        "Arvo120 vR", 0, 0.1f, 0, "", 24));
    EXPECT_EQ(JOVFILE_MAX_LAYER_COUNT, GetLayerCount());
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    // The highest valid index is the count minus one; the next call uses the count itself and is
    // refused.
    EXPECT_EQ(0, WriteLayer(JOVFILE_MAX_LAYER_COUNT - 1, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts,
                            nullptr));
    EXPECT_EQ(
        1, WriteLayer(JOVFILE_MAX_LAYER_COUNT, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    jov::testing::TempFolder dir("jovfile");
    ASSERT_EQ(0, SetFile(Wide(dir.File("job.vxn"))));
    // A single layer of the announced number is there, so the job is incomplete.
    EXPECT_EQ(JOVFILE_WRITE_MISSING_LAYER, GenerateFile(0, 0, 0));
    Close();
}

TEST(JovFile, PrintTimeInWholeSecondsStaysInTheIntRange) {
    jov::testing::TempFolder dir("jovfile");
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double outside the range of int is undefined in C++, so the limits are pinned
    // here. 2147483646.9 still fits and loses its fraction, while 2147483648.0 is one above
    // INT_MAX and is clamped. Fractions are cut towards zero, -5.5 giving -5, and NaN becomes 0.
    const struct {
        double time;
        int seconds;
    } cases[] = {{123.9, 123},    {-5.5, -5},        {2147483646.9, 2147483646},
                 {1e62, INT_MAX}, {-1e62, INT_MIN},  {inf, INT_MAX},
                 {-inf, INT_MIN}, {std::nan(""), 0}, {2147483648.0, INT_MAX}};
    const std::string path = dir.File("job.vxn");
    for (const auto& c : cases) {
        BuildJob("Arvo150 vR", 1, {{0, LayerBytes(0)}});
        ASSERT_EQ(0, SetFile(Wide(path)));
        ASSERT_EQ(0, GenerateFile(c.time, 1.0, 1));
        ASSERT_EQ(0, LoadHeader(Wide(path)));
        // Starts at -1, so that an output left unset cannot pass for the 0 expected from NaN.
        int layers, seconds = -1, quality, modelValue, total;
        float resin, height;
        std::string resinId, formatVersion, fileVersion;
        GetFileArguments(layers, seconds, resinId, resin, height, quality, modelValue, total,
                         formatVersion, fileVersion);
        EXPECT_EQ(c.seconds, seconds) << c.time;
    }
    Close();
}

TEST(JovFile, ReadersGiveTheFirstPowerTablesHeightAndQualityElseTheHeaders) {
    jov::testing::TempFolder dir("jovfile");
    const std::string path = dir.File("job.vxn");
    struct Case {
        bool tables;
        float height;
        int quality;
        const char* word;
    };
    // The first case has tables that differ from the header; the second has none, so the header's
    // values given to Create must appear.
    for (const Case& c : {Case{true, 0.05f, 1, "1200"}, Case{false, 0.1f, 0, "600"}}) {
        // The header holds the model's defaults, as the formatting library gives them.
        ASSERT_EQ(0, Create("1.6.3.1", "NA", "NA", "0.1.0.3", 1, 1, 0, 0, 0, 1, "Arvo150 vR", 0,
                            0.1f, 0, "600", 0));
        if (c.tables) {
            // The job's resin, then the low-resolution table for its first layers.
            ASSERT_EQ(0, SetPowerTable("L_CLEAR A1", "13", 1, 2, 3, 4, 5, 0.05f, "1200", 1, true));
            // This table repeats the header's 0.1, 600 and 0. The expected 0.05, 1200 and 1 can
            // therefore come from the first table alone, not from the last table or the header.
            ASSERT_EQ(0, SetPowerTable("L_CLEAR A1", "14", 1, 2, 3, 4, 5, 0.1f, "600", 0, true));
        }
        const std::vector<unsigned char> none;
        const std::vector<uint16_t> noShorts;
        ASSERT_EQ(0, WriteLayer(0, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
        ASSERT_EQ(0, SetFile(Wide(path)));
        ASSERT_EQ(0, GenerateFile(1, 1, 1));
        // The choice between table and header must be the same whether the layers were loaded or
        // not.
        for (bool headerOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.tables ? "tables" : "no table") +
                         (headerOnly ? ", header" : ", whole job"));
            ASSERT_EQ(0, headerOnly ? LoadHeader(Wide(path)) : Load(Wide(path)));
            int n, seconds, quality = -1, modelValue, total, calibrated;
            float resin, height = 0, time;
            std::string resinId, formatVersion, fileVersion, model, tank, hwid, word, tool;
            GetFileArguments(n, seconds, resinId, resin, height, quality, modelValue, total,
                             formatVersion, fileVersion);
            EXPECT_FLOAT_EQ(c.height, height);
            EXPECT_EQ(c.quality, quality);
            GetPrintInfo2(n, model, tank, hwid, height, quality, word, time, resin, calibrated);
            EXPECT_FLOAT_EQ(c.height, height);
            EXPECT_EQ(c.quality, quality);
            EXPECT_EQ(c.word, word);
            int j3, j5, j6, j7;
            GetPrintInfo3(n, resinId, model, tool, height, quality, word, time, resin, j3, j5, j6,
                          j7);
            EXPECT_FLOAT_EQ(c.height, height);
            EXPECT_EQ(c.quality, quality);
            EXPECT_EQ(c.word, word);
        }
    }
    Close();
}

TEST(JovFile, HeaderLoadSkipsTheLayersAndAFailedLoadEmptiesTheContainer) {
    jov::testing::TempFolder dir("jovfile");
    std::string job = ReadFile(MakeJob(dir, "Arvo150 vR", 3));
    job[job.size() - 30] ^= 0x55;  // inside the last layer chunk
    const std::string path = dir.Write("damaged.vxn", job);

    // The header load succeeds although a layer is damaged, because it does not check the layers'
    // contents.
    ASSERT_EQ(0, LoadHeader(Wide(path)));
    EXPECT_EQ("MZPRQMT93KVL00001", GetMachineID());
    EXPECT_EQ(3, GetLayerCount());
    ReadBack r;
    // The layer count is known after a header load, yet reading a layer is refused because no
    // layers were loaded.
    EXPECT_EQ(JOVFILE_NO_LOADED_JOB, Read(0, r));

    // The full load does meet the damage. It must then also drop what the header load had put into
    // the container, as the checks below show.
    EXPECT_EQ(JOVFILE_CORRUPTED, Load(Wide(path)));
    EXPECT_EQ("", GetMachineID());
    // Starts at -1, so the 0 expected below shows that the call sets its outputs with no job
    // loaded.
    int layers = -1, seconds, quality, modelValue, total;
    float resin, height;
    std::string resinId, formatVersion, fileVersion;
    GetFileArguments(layers, seconds, resinId, resin, height, quality, modelValue, total,
                     formatVersion, fileVersion);
    EXPECT_EQ(0, layers);
    EXPECT_EQ("", fileVersion);
}

TEST(JovFile, HeldLockKeepsOtherThreadsFromReplacingTheJob) {
    jov::testing::TempFolder dir("jovfile");
    const std::string a = MakeJob(dir, "Arvo120 vR", 2);
    const std::string b = dir.File("b.vxn");
    // MakeJob uses the same file name each time, so the first job is moved away before the second
    // one would replace it.
    std::filesystem::rename(a, b);
    const std::string c = MakeJob(dir, "Arvo150 vR", 2);

    ASSERT_EQ(0, LockContainer());
    // Load waits for the container while another thread holds it, as the thread below shows. The
    // holder itself must get through, so the lock can be entered again by its owner.
    ASSERT_EQ(0, Load(Wide(b)));
    std::atomic<bool> loaded{false};
    std::thread other([&] {
        Load(Wide(c));
        loaded = true;
    });
    // Gives a Load that ignored the lock time to finish, so that the check after it has a chance
    // to catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(loaded.load());
    EXPECT_EQ("MZPRQMTC3KVL00001", GetMachineID());
    EXPECT_EQ(0, UnlockContainer());
    jov::testing::JoinWithin(other, std::chrono::seconds(60), "the thread other");
    // Once unlocked, the waiting Load went through, so the container now holds the other thread's
    // job.
    EXPECT_EQ("MZPRQMT93KVL00001", GetMachineID());
    // This thread's single hold was given back above, so a second unlock reports 1.
    EXPECT_EQ(1, UnlockContainer());
    Close();
}

TEST(JovFile, ABuildsThreadsShareItsHoldWhileOthersWaitOrAreToldBusy) {
    jov::testing::TempFolder dir("jovfile");
    const std::string other = MakeJob(dir, "Arvo150 vR", 2);
    const std::string built = dir.File("built.vxn");

    // The building thread holds the container; its helper writes under
    // that hold; a reader is told busy within its time-out, then waits.
    ASSERT_EQ(0, LockContainer());
    // The helper thread needs this value to act under the same hold. It must not be 0, because 0
    // is what ends such acting further down.
    const uint64_t owner = GetContainerOwner();
    EXPECT_NE(0u, owner);
    BuildJob("Arvo120 vR", 3, {{0, LayerBytes(0)}});
    // Plain ints are enough, since each is written by one thread and read after that thread was
    // joined. readerDone is read while the reader still runs, so it has to be atomic.
    int busy = -1, helperWrote = -1, readerLoaded = -1;
    std::atomic<bool> readerDone{false};
    std::thread reader([&] {
        const auto start = std::chrono::steady_clock::now();
        busy = TryLockContainer(30);
        // Shows that the 30 ms time-out really ends the wait. The limit is generous and scaled, so
        // a slow machine does not fail the test.
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  jov::testing::Scaled(std::chrono::seconds(5)));
        // Waits up to a minute for the building thread to unlock. A failed ASSERT leaves just this
        // lambda, and the checks after the join then see readerLoaded still at -1.
        ASSERT_EQ(0, TryLockContainer(60000));
        readerLoaded = Load(Wide(other));
        // Closes its job before unlocking, so the next holder finds an empty container.
        Close();
        EXPECT_EQ(0, UnlockContainer());
        readerDone = true;
    });
    std::thread helper([&] {
        // A thread starts with an owner value of its own; under that one the writes below would
        // have to wait for the lock.
        EXPECT_NE(owner, GetContainerOwner());
        ActForContainerOwner(owner);
        EXPECT_EQ(owner, GetContainerOwner());
        std::vector<unsigned char> bytes = LayerBytes(1);
        helperWrote =
            WriteLayer(1, unsigned(bytes.size()), 0, 0, 0, 0, 0, bytes.data(), {}, {}, nullptr);
        bytes = LayerBytes(2);
        WriteLayer(2, unsigned(bytes.size()), 0, 0, 0, 0, 0, bytes.data(), {}, {}, nullptr);
        // Ends the acting, so the thread no longer counts as the building thread.
        ActForContainerOwner(0);
    });
    // GenerateFile needs layers 1 and 2, so the helper must have finished before the job is
    // generated.
    jov::testing::JoinWithin(helper, std::chrono::seconds(60), "the thread helper");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The helper got in and the reader did not, although the container was held all along.
    EXPECT_FALSE(readerDone.load());
    ASSERT_EQ(0, SetFile(Wide(built)));
    EXPECT_EQ(0, GenerateFile(1, 1, 1));
    // Closes under the hold, so that the reader does not find a half-finished build when its turn
    // comes.
    Close();
    EXPECT_EQ(0, UnlockContainer());
    jov::testing::JoinWithin(reader, std::chrono::seconds(60), "the thread reader");
    EXPECT_EQ(JOVFILE_BUSY, busy);
    EXPECT_EQ(0, helperWrote);
    EXPECT_EQ(0, readerLoaded);
    ASSERT_EQ(0, Load(Wide(built)));
    EXPECT_EQ(3, GetLayerCount());
    Close();
}

TEST(JovFile, ProjectKeyIsKeptOnlyAsItsDigest) {
    jov::testing::TempFolder dir("jovfile");
    BuildJob("Arvo120 vR", 1, {{0, LayerBytes(0)}});
    EXPECT_EQ(JOVFILE_WRITE_BAD_ARGUMENT, SetProjectKey("", "key"));
    EXPECT_EQ(0, SetProjectKey("project-7", "secret-key-value"));
    const std::string path = dir.File("job.vxn");
    SetFile(Wide(path));
    ASSERT_EQ(0, GenerateFile(0, 0, 0));
    Close();
    const std::string bytes = ReadFile(path);
    // The project ID is stored as plain text, which also shows that searching the file's bytes can
    // find such a text at all.
    EXPECT_NE(std::string::npos, bytes.find("project-7"));
    EXPECT_EQ(std::string::npos, bytes.find("secret-key-value"));
}

// Little-endian reads of the header parts.
struct PartReader {
    const std::vector<unsigned char>& b;
    std::size_t pos = 0;
    uint32_t U32() {
        // A read past the end records a failure and gives 0 without touching memory outside b. The
        // position moves on regardless, so later reads fail as well.
        uint32_t v = 0;
        EXPECT_LE(pos + 4, b.size());
        if (pos + 4 <= b.size()) std::memcpy(&v, b.data() + pos, 4);
        pos += 4;
        return v;
    }
    uint64_t U64() { return U32() | uint64_t(U32()) << 32; }
    std::string Text() {
        const uint32_t n = U32();
        // The comma expression first records the failure and then returns an empty string, since
        // ADD_FAILURE has no value to return.
        if (pos + n > b.size()) return ADD_FAILURE() << "text past the end", std::string();
        std::string s(b.begin() + long(pos), b.begin() + long(pos + n));
        pos += n;
        return s;
    }
};

TEST(JovFile, MaterialAndProjectIdsAndTheHeaderPartsComeBackFromTheFile) {
    jov::testing::TempFolder dir("jovfile");
    // Layer 1 is empty and is written last, after the second power table was set. It is thus the
    // one layer that refers to table 1, and writing order differs from index order.
    BuildJob("Arvo120 vR", 3, {{2, LayerBytes(2)}, {0, LayerBytes(0)}, {1, {}}}, 1);
    EXPECT_EQ(0, SetMaterialID("SPLINT"));
    EXPECT_EQ(0, SetProjectKey("project-7", "key"));
    const std::string path = dir.File("job.vxn");
    SetFile(Wide(path));
    ASSERT_EQ(0, GenerateFile(60.0, 2.0, 33));
    Close();
    std::vector<unsigned char> part;
    EXPECT_EQ(JOVFILE_NO_LOADED_JOB, ReadL101(part)) << "no job loaded";

    ASSERT_EQ(0, Load(Wide(path)));
    EXPECT_EQ("SPLINT", GetMaterialID());
    EXPECT_EQ("project-7", GetProjectID());

    // 101: the job header, texts first.
    ASSERT_EQ(0, ReadL101(part));
    // The reader refers to part and does not copy it, so it is good until the next ReadL call
    // fills part again.
    PartReader h{part};
    EXPECT_EQ("1.6.3.1", h.Text());
    EXPECT_EQ("NA", h.Text());

    // 102: both power tables, each behind its length.
    ASSERT_EQ(0, ReadL102(part));
    PartReader t{part};
    ASSERT_EQ(2u, t.U32());
    const uint32_t first = t.U32();
    EXPECT_EQ("L_CLEAR A1", t.Text());
    EXPECT_EQ("13", t.Text());
    // The part starts with the 4-byte table count and the first table's 4-byte length, so the
    // second table's length stands at 8 + first. Its length and name are read past to reach the
    // second text.
    t.pos = 8 + first;
    t.U32();
    t.Text();
    EXPECT_EQ("14", t.Text());

    // 103: the layers' parameters in index order, with their data sizes.
    ASSERT_EQ(0, ReadL103(part));
    PartReader l{part};
    ASSERT_EQ(3u, l.U32());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t(i), l.U32());        // index
        EXPECT_EQ(uint32_t(i), l.U32());        // first row
        EXPECT_EQ(uint32_t(i + 9), l.U32());    // last row
        l.U32();                                // value5
        l.U32();                                // value6
        EXPECT_EQ(uint32_t(100 + i), l.U32());  // resin amount
        EXPECT_EQ(i == 1 ? 1u : 0u, l.U32());   // power table
        EXPECT_EQ(3u, l.U32());                 // u8 list
        // The lists' contents are skipped by count times element size: 3 bytes, then 2 * 2 = 4,
        // then 2 * 4 = 8.
        l.pos += 3;
        EXPECT_EQ(2u, l.U32());  // u16 list
        l.pos += 4;
        EXPECT_EQ(2u, l.U32());  // f32 list
        l.pos += 8;
        // Just the size of the layer's data is in this part, as 64 bits; for the empty layer 1 it
        // is 0.
        EXPECT_EQ(i == 1 ? 0u : LayerBytes(i).size(), l.U64());
    }
    // Ending exactly at the size shows that nothing follows the third layer's entry.
    EXPECT_EQ(part.size(), l.pos);

    // A header load gives 101 and 102 but not the layers' part.
    ASSERT_EQ(0, LoadHeader(Wide(path)));
    EXPECT_EQ("SPLINT", GetMaterialID());
    EXPECT_EQ(0, ReadL102(part));
    // The refusal also empties part, which still held the bytes of 102 from the line before.
    EXPECT_EQ(JOVFILE_NO_LOADED_JOB, ReadL103(part));
    EXPECT_TRUE(part.empty());
    Close();
    EXPECT_EQ("", GetProjectID());
}

TEST(JovFileInfo, PrintsTheFieldsNoReaderExportGives) {
    jov::testing::TempFolder dir("jovfile");
    ASSERT_EQ(0, Create("1.6.3.1", "second text", "info text", "0.1.0.3", 3, 1, 0, 0, 0, 1,
                        "Arvo150 vR", 0, 0.1f, 0, "600", 0));
    const std::string stl(84, '\0');
    ASSERT_EQ(0, SetSTL(stl.data(), unsigned(stl.size()), 1.5f, 2, 3, 4, 5, 6, 7, 8, -9));
    ASSERT_EQ(0, SetProjectKey("project-7", "secret-key-value"));
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    ASSERT_EQ(0, WriteLayer(0, 0, 0, 0, 0, 0, 0, nullptr, none, noShorts, nullptr));
    const std::string path = dir.File("job.vxn");
    ASSERT_EQ(0, SetFile(Wide(path)));
    ASSERT_EQ(0, GenerateFile(1, 1, 1));
    Close();

    const std::string key = "secret-key-value";
    unsigned char* hex = nullptr;
    // The call allocates the buffer and returns the digest's length of 64. The string is built
    // with that length and so needs no terminator; the buffer must be freed here.
    ASSERT_EQ(64, GetChecksum_SHA2(reinterpret_cast<const unsigned char*>(key.data()),
                                   int(key.size()), &hex));
    const std::string digest(reinterpret_cast<char*>(hex), 64);
    std::free(hex);

    // popen runs a shell, so the path is quoted to stay one argument if it contains spaces.
    FILE* tool = ::popen((std::string(JOVFILE_INFO_TOOL) + " '" + path + "'").c_str(), "r");
    ASSERT_NE(nullptr, tool);
    std::string out;
    char buffer[4096];
    // Reads up to the end of the output before pclose, so the tool is not cut off by a closed pipe
    // and its exit code can be checked.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), tool)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(0, ::pclose(tool));
    // The loop's braced list needs a single element type. Joining the digest makes the first entry
    // a std::string, and the second is converted explicitly to match.
    for (const std::string& line :
         {"header: text2 \"second text\", info text \"info text\", header flag 3, layer height "
          "0.1, quality 0, quality word \"600\", project key digest \"" +
              digest + "\"\n",
          std::string("model values: 1.5 2 3 4 5 6 7 8 -9\n")}) {
        EXPECT_NE(std::string::npos, out.find(line)) << line << "in:\n" << out;
    }
    EXPECT_EQ(std::string::npos, out.find(key));
}

TEST(JovFile, ReadsAFormatOneZeroFileWithoutTheAppendedFields) {
    const std::string path = std::string(JOVFILE_TEST_DATA) + "/three-layers.vxn";
    ASSERT_EQ(0, Load(Wide(path)));
    EXPECT_EQ(3, GetLayerCount());
    EXPECT_EQ("", GetMaterialID());
    std::vector<unsigned char> part;
    EXPECT_EQ(0, ReadL103(part));
    // The part begins with the layer count as a little-endian 32-bit value, so its lowest byte
    // comes first and is 3.
    EXPECT_EQ(3u, part.empty() ? 0u : part[0]);
    Close();
}

}  // namespace

namespace {

// Resident memory of this process in KiB.
long ResidentKiB() {
    // Linux reports the value on a line starting with VmRSS. The result stays -1 if the file
    // cannot be opened or has no such line.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

}  // namespace

TEST(JovFile, WrittenLayersWaitOnDiskNotInMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer keeps freed memory resident";
#endif
    jov::testing::TempFolder dir("jovfile");
    constexpr int kLayers = 160;
    constexpr std::size_t kLayerBytes = 1 << 20;  // 160 MiB of layers in all
    ASSERT_EQ(0, Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, kLayers, 11, 12, 3, 1, "Arvo150 vR", 7,
                        0.1f, 0, "600", 0));
    const std::string path = dir.File("big.vxn");
    ASSERT_EQ(0, SetFile(Wide(path)));
    const std::vector<unsigned char> none;
    const std::vector<uint16_t> noShorts;
    // Measured after the job exists and before the first layer, so the growth counts the layers
    // alone.
    const long before = ResidentKiB();
    for (int i = 0; i < kLayers; ++i) {
        // The buffer is freed at the end of each round, so the test itself holds one mebibyte at a
        // time. Each layer has its own fill value, as 160 values fit in a byte.
        std::vector<unsigned char> data(kLayerBytes, static_cast<unsigned char>(i));
        ASSERT_EQ(0, WriteLayer(i, static_cast<unsigned>(data.size()), 0, 1, 0, 0, 0, data.data(),
                                none, noShorts, nullptr));
    }
    const long grown = ResidentKiB() - before;
    // 48 MiB leaves room for buffers and allocator slack but is far below the 160 MiB that kept
    // layers would take.
    EXPECT_LT(grown, 48 * 1024) << "the layers stayed in memory";
    ASSERT_EQ(0, GenerateFile(1, 1, 1));
    Close();
    ASSERT_EQ(0, Load(Wide(path)));
    ReadBack r;
    ASSERT_EQ(0, Read(kLayers - 1, r));
    EXPECT_EQ(r.data.size(), kLayerBytes);
    // Layer 159 is filled with the value 159, so one byte from its middle shows that the right
    // layer came back.
    EXPECT_EQ(r.data[12345], static_cast<unsigned char>(kLayers - 1));
    Close();
    // The spool left nothing in the folder.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()),
                               std::filesystem::directory_iterator()));
}

namespace {

// The offset of the first chunk of that type in a job's bytes.
std::size_t ChunkAt(const std::string& job, const char* type) {
    // Walks from chunk to chunk, starting behind the 32-byte file header. With a chunk header of
    // 16 bytes, a payload of 100 puts the next chunk 116 bytes further on. The loop ends when no
    // whole chunk header is left, and npos then means that the type was not found.
    for (std::size_t pos = 32; pos + 16 <= job.size();) {
        if (job.compare(pos, 4, type) == 0) return pos;
        uint64_t length = 0;
        std::memcpy(&length, &job[pos + 8], 8);
        pos += 16 + length;
    }
    return std::string::npos;
}

// Runs the info tool on path: its exit code and its peak resident memory.
int RunInfoTool(const std::string& path, long& peakKiB) {
    const pid_t child = ::fork();
    // The child sends both outputs to /dev/null and becomes the tool. If that fails it leaves
    // through _exit with 127, so it does not run the test program's own exit handlers.
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(JOVFILE_INFO_TOOL, JOVFILE_INFO_TOOL, path.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, so children run by other tests do not count in the
    // peak.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    peakKiB = usage.ru_maxrss;
    // A tool killed by a signal gives 128 plus the signal number, as in a shell: signal 9 becomes
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(JovFile, AChunkLongerThanTheBytesItHoldsIsRefusedWithoutItsLengthInMemory) {
    jov::testing::TempFolder dir("jovfile");
    std::string job = ReadFile(MakeJob(dir, "Arvo120 vR", 1));
    // The layer chunk claims a gibibyte; the file grows to hold it as a
    // hole, a few kilobytes on disk.
    const std::size_t layer = ChunkAt(job, "LAYR");
    ASSERT_NE(std::string::npos, layer);
    // Keeps the layer chunk's 16-byte header, with its type and CRC, and drops the real payload.
    job.resize(layer + 16);
    const uint64_t length = uint64_t(1) << 30;
    std::memcpy(&job[layer + 8], &length, 8);
    const uint64_t size = job.size() + length;
    // The total size at offset 16 has to agree with the lengthened file, so that the refusal comes
    // from the layer chunk and not from a wrong file size.
    std::memcpy(&job[16], &size, 8);
    FixFileHeaderCrc(job);
    const std::string path = dir.Write("sparse.vxn", job);
    // Lengthening a file this way adds bytes that read as zero and take no disk space.
    ASSERT_EQ(0, ::truncate(path.c_str(), off_t(size)));

    // The chunk still carries the CRC of its former header and payload, which the claimed gibibyte
    // of zeros does not match.
    EXPECT_EQ(JOVFILE_CORRUPTED, Load(Wide(path)));
    EXPECT_EQ(0, GetLayerCount());
    long peakKiB = 0;
    EXPECT_EQ(5, RunInfoTool(path, peakKiB));
    // 200 MiB is well below the claimed 1024 MiB, so a tool that allocated and filled the whole
    // length would exceed it.
    EXPECT_LT(peakKiB, 200 * 1024) << "the claimed length was allocated";
    Close();
}

TEST(JovFile, LayersOverHolesOfASparseFileReadAsTheirZeros) {
    jov::testing::TempFolder dir("jovfile");
    // Three mebibytes of zeros between two marks: more than one piece of
    // the CRC's reading, and holes once the zeros are punched out.
    std::vector<unsigned char> data(3 << 20, 0);
    // The marks at both ends show that the data before and after the hole is read from its right
    // place.
    data.front() = 0xA5;
    data.back() = 0x5A;
    BuildJob("Arvo120 vR", 1, {{0, data}});
    const std::string path = dir.File("holes.vxn");
    ASSERT_EQ(0, SetFile(Wide(path)));
    ASSERT_EQ(0, GenerateFile(1, 1, 1));
    Close();
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_LE(0, fd);
    // Starts on a 4096-byte boundary more than a page after the chunk's start, so the layer's
    // fields and the first mark are left alone. A chunk at offset 500 would give 8192. The 2 MiB
    // punched from there end well before the last mark.
    const off_t zerosFrom = ((ChunkAt(ReadFile(path), "LAYR") + 4096) / 4096 + 1) * 4096;
    // The punched range held zeros already and still reads as zeros, so the file's length and
    // checksums stay valid.
    const int punched =
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, zerosFrom, 2 << 20);
    ::close(fd);
    // Without hole support the test goes on with the zeros on disk, and the same result is
    // expected.
    if (punched != 0) std::printf("holes not supported here: the zeros are read\n");

    ASSERT_EQ(0, Load(Wide(path)));
    ReadBack r;
    ASSERT_EQ(0, Read(0, r));
    EXPECT_TRUE(r.data == data);
    Close();
}
