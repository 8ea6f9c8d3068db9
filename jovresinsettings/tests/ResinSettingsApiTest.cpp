// The exported interface, through the public header and the shared library.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TempFile.h"
#include "jovresinsettings/JovResinSettings.h"
#include "testing/BoundedWait.h"

using JovResinTest::TempFile;
using V = std::vector<int>;

namespace {

// Gives the caller a vector of its own, so that answers can be compared after further library
// calls. With a count of zero or less the pointer is not read at all.
template <typename T>
std::vector<T> Copy(const T* values, int count) {
    return count > 0 ? std::vector<T>(values, values + count) : std::vector<T>();
}

V Resins() {
    // Starts at -1 so that a count the library leaves unwritten ends as an empty vector instead of
    // a read of random length.
    int count = -1;
    const int* resins = GetResinMaterialTypes(&count);
    return Copy(resins, count);
}

// Looks a row up by names and returns a copy; an empty vector stands for no row.
V PowerByStr(const char* code, const char* resin, double height, int quality, int variant = 0) {
    int count = -1;
    const int* row = GetPowerTable_By_Str(code, resin, height, quality, variant, &count);
    return Copy(row, count);
}

/// Every test starts from the library's state after loading.
class ResinSettingsApi : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mode and the selected printer stay set between calls, so each test must put both
        // back. Selecting a printer also drops tables loaded from a parameter file.
        SetProfessional(false);
        Set_printertype("Zerin 1.0A");
    }
};

}  // namespace

TEST_F(ResinSettingsApi, AnswersForZerin10AAfterLoading) {
    EXPECT_FALSE(GetProfessional());
    EXPECT_EQ(Resins(), (V{0, 3, 4, 5, 6, 7, 11, 12}));
    EXPECT_EQ(get_powertablelength(), 17);
    SetProfessional(true);
    EXPECT_TRUE(GetProfessional());
    // Professional mode puts resin 10 at the end, behind 12, so the list is not in numeric order
    // and positions in it must not be taken for resin numbers.
    EXPECT_EQ(Resins().back(), 10);
}

TEST_F(ResinSettingsApi, UnknownPrinterNameChangesNothing) {
    Set_printertype("Arvo120 vR");
    const V before = Resins();
    // Names are compared with regard to case: this one differs from the selected printer only in
    // its small letters and is ignored, as are the unlisted name and the null pointer.
    Set_printertype("arvo120 vr");
    Set_printertype("Zerin 10A EngVer");
    Set_printertype(nullptr);
    EXPECT_EQ(Resins(), before);
    // 50 belongs to the printer selected first; the state after SetUp would give 17.
    EXPECT_EQ(get_powertablelength(), 50);
}

// Each answer supplies the argument for the next call: printer, resin, material code, layer
// height, quality and at last the power row.
TEST_F(ResinSettingsApi, WalksTheCallingOrderOfTheFormattingLibrary) {
    Set_printertype("Zerin Ultrafine");
    int count = 0;
    const int* resins = GetResinMaterialTypes(&count);
    ASSERT_GT(count, 0);
    // Saved because later calls need the resin number, while count is reused by each of them.
    const int purple = resins[0];
    EXPECT_EQ(purple, 9);
    const int* codes = GetResinTypes(purple, &count);
    ASSERT_EQ(Copy(codes, count), V{11});  // E1
    const double* heights = GetLayerHeightsAll(purple, 11, &count);
    ASSERT_EQ(Copy(heights, count), (std::vector<double>{0.025, 0.05, 0.1}));
    const int* qualities = GetPrintQuality(purple, 11, 0.1, &count);
    ASSERT_EQ(Copy(qualities, count), V{0});

    // The first 0 is a position in the resin list of the selected printer, not a resin number.
    // Position 0 is resin 9 here, so the lookup by the name L_PURPLE must give the same row.
    const int* row = GetPowerTable_By_Idx("E1", 0, 0.1, 0, 0, &count);
    ASSERT_EQ(count, 47);
    const V byIdx = Copy(row, count);
    EXPECT_EQ(byIdx[0], 0);
    EXPECT_EQ(byIdx[1], 4);
    EXPECT_EQ(PowerByStr("E1", "L_PURPLE", 0.1, 0), byIdx);
    // The caller owns this buffer and must size it by get_powertablelength before the call. The -1
    // filling exposes places that were not written, and the comparison below also proves that the
    // length is 47.
    std::vector<int> out(get_powertablelength(), -1);
    EXPECT_EQ(get_powertable2("E1", "L_PURPLE", 0.1, 0, 0, out.data()), 47);
    EXPECT_EQ(out, byIdx);
    EXPECT_EQ(get_qualityindex("E1", 0, 0.1, 0), 0);
    EXPECT_EQ(get_qualityindex2("E1", "L_PURPLE", 0.1, 0), 0);
    EXPECT_EQ(get_qualityindex("E1", 0, 0.1, 1), -1);  // the length of the list
    // Turns a list position into a resin number. Positions outside the list give 0, which is also
    // a real resin number, so a 0 alone does not tell a bad position.
    EXPECT_EQ(ParseMaterialType(0), 9);
    EXPECT_EQ(ParseMaterialType(-1), 0);
    EXPECT_EQ(ParseMaterialType(1000), 0);

    Set_printertype("VEMMO TARSA XS");
    EXPECT_EQ(PowerByStr("SPLINT", "L_TARSASMILE", 0.1, 0).size(), 47u);
    EXPECT_EQ(get_qualityindex2("SPLINT", "L_TARSASMILE", 0.1, 0), 0);
}

TEST_F(ResinSettingsApi, BadArgumentsGiveEmptyAnswers) {
    // Preset to 7 before the calls so that a count of 0 can only have been written by the library.
    int count = 7;
    EXPECT_EQ(PowerByStr("A2", "L_BLACK", 0.1, 0), V{});  // not offered by Zerin 1.0A
    EXPECT_EQ(PowerByStr("XX", "L_CLEAR", 0.1, 0), V{});
    GetPowerTable_By_Str(nullptr, "L_CLEAR", 0.1, 0, 0, &count);
    EXPECT_EQ(count, 0);
    count = 7;
    GetPowerTable_By_Idx(nullptr, 0, 0.1, 0, 0, &count);
    EXPECT_EQ(count, 0);
    count = 7;
    GetPowerTable_By_Enum(99, -4, 0.1, 17, 0, &count);
    EXPECT_EQ(count, 0);
    count = 7;
    GetResinTypes(1000, &count);
    EXPECT_EQ(count, 0);
    count = 7;
    GetPrintQuality(0, -3, 0.1, &count);
    EXPECT_EQ(count, 0);
    GetResinMaterialTypes(nullptr);  // no count: nothing written, nothing fails
    // Without a buffer the call still returns the row length, 17 here, and an unknown resin gives
    // 0.
    EXPECT_EQ(get_powertable2("A1", "L_CLEAR", 0.1, 0, 0, nullptr), 17);
    EXPECT_EQ(get_powertable2("A1", "L_NOPE", 0.1, 0, 0, nullptr), 0);
    EXPECT_EQ(get_qualityindex("", 0, 0.1, 0), -1);
    EXPECT_EQ(get_qualityindex2("A1", "", 0.1, 0), -1);
    EXPECT_FALSE(
        GetThreshold(nullptr, "L_CLEAR", 0.1, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(UpdatePowerTable(nullptr), 1);
    EXPECT_EQ(UpdatePowerTable("/nonexistent/file.csv"), 1);

    Set_printertype("Zerin 1.0");
    // This printer has no power tables, so even a pair that Zerin 1.0A offers finds nothing.
    EXPECT_EQ(get_powertablelength(), 0);
    EXPECT_EQ(PowerByStr("A1", "L_CLEAR", 0.1, 0), V{});
}

TEST_F(ResinSettingsApi, ThresholdWritesAllOrNothing) {
    const int* columns[4] = {};
    int rows = -1;
    // L_CLEAR with A1 at 0.1 has qualities 0, 1 and no judge-level key.
    ASSERT_TRUE(GetThreshold("A1", "L_CLEAR", 0.1, 1, &columns[0], &columns[1], &columns[2],
                             &columns[3], &rows));
    // A combination that is offered but has no judge-level key still succeeds, with one row of
    // zeros in all four columns.
    ASSERT_EQ(rows, 1);
    for (const int* column : columns) EXPECT_EQ(column[0], 0);

    // The address of a local variable serves as a recognisable value; it is only compared, so the
    // test sees whether a failed call overwrote an output.
    const int* marker = reinterpret_cast<const int*>(&rows);
    const int* untouched[4] = {marker, marker, marker, marker};
    rows = 42;
    // Quality 2 lies outside the offered 0 and 1, and the next call fails on the resin instead.
    // Neither may touch the row count or a column pointer.
    EXPECT_FALSE(GetThreshold("A1", "L_CLEAR", 0.1, 2, &untouched[0], &untouched[1], &untouched[2],
                              &untouched[3], &rows));
    EXPECT_FALSE(GetThreshold("A1", "L_UNKNOWN", 0.1, 0, &untouched[0], &untouched[1],
                              &untouched[2], &untouched[3], &rows));
    EXPECT_EQ(rows, 42);
    for (const int* column : untouched) EXPECT_EQ(column, marker);
    EXPECT_EQ(PowerByStr("A1", "L_UNKNOWN", 0.1, 0), V{});
}

TEST_F(ResinSettingsApi, ParameterFileAppliesUntilTheNextSelection) {
    Set_printertype("Arvo120 vR");
    const V original = PowerByStr("M3", "L_BLUE", 0.1, 0);
    ASSERT_EQ(original.size(), 50u);
    std::string values;
    // Fifty values match both the count 50 in the power row below and the row length of this
    // printer.
    for (int i = 0; i < 50; ++i) values += ", 3";
    TempFile file(
        "; resin parameters\r\n"
        "SlicingJudgeLevelTable\r\n1\r\n2, M3, L_BLUE, 0.1, QUALITY_STANDARD\r\n"
        "1, 2, 3, 4\r\n5, 6, 7, 8\r\n"
        "PowerTable\r\n1\r\nM3, L_BLUE, 0.1, QUALITY_STANDARD, 0, 50" +
        values);
    ASSERT_EQ(UpdatePowerTable(file.Path().c_str()), 0);
    EXPECT_EQ(PowerByStr("M3", "L_BLUE", 0.1, 0), V(50, 3));
    const int* columns[4] = {};
    int rows = 0;
    ASSERT_TRUE(GetThreshold("M3", "L_BLUE", 0.1, 0, &columns[0], &columns[1], &columns[2],
                             &columns[3], &rows));
    ASSERT_EQ(rows, 2);
    // Fourth column, second row: the 8 of "5, 6, 7, 8".
    EXPECT_EQ(columns[3][1], 8);
    // The built-in fine key is gone with the file.
    ASSERT_TRUE(GetThreshold("M3", "L_BLUE", 0.1, 1, &columns[0], &columns[1], &columns[2],
                             &columns[3], &rows));
    // The file replaces the judge-level tables as a whole. It has no key for quality 1, so the
    // answer falls back to a single row.
    EXPECT_EQ(rows, 1);

    // Selecting the same printer again is enough to bring back the built-in tables, including the
    // four rows for quality 1.
    Set_printertype("Arvo120 vR");
    EXPECT_EQ(PowerByStr("M3", "L_BLUE", 0.1, 0), original);
    ASSERT_TRUE(GetThreshold("M3", "L_BLUE", 0.1, 1, &columns[0], &columns[1], &columns[2],
                             &columns[3], &rows));
    EXPECT_EQ(rows, 4);
}

TEST_F(ResinSettingsApi, TwoThreadsShareTheFacade) {
    Set_printertype("Zerin Ultrafine");
    // Each thread has its own counter and buffers, so the library is the only thing shared. The
    // buffer of 64 leaves room for the 47 values expected.
    auto worker = [](const char* code, const char* resin, std::size_t length, int* failures) {
        for (int i = 0; i < 2000; ++i) {
            std::vector<int> out(64);
            if (get_powertable2(code, resin, 0.05, 0, 0, out.data()) != static_cast<int>(length)) {
                ++*failures;
            }
            if (get_qualityindex2(code, resin, 0.05, 0) != 0) ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(worker, "E1", "L_CLEAR", 47, &failuresA);
    std::thread b(worker, "F1", "L_CASTABLE", 47, &failuresB);
    // Both threads must be joined before the counters are read, since they are plain ints without
    // a lock.
    jov::testing::JoinWithin(a, std::chrono::seconds(60), "the thread a");
    jov::testing::JoinWithin(b, std::chrono::seconds(60), "the thread b");
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}
