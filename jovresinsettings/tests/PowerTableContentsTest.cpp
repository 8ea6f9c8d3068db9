/*
 * Checks the built-in power tables against a list of keys and against rows written out in full.
 * Cases() describes the tables of eight printers line by line; the first test expands it into keys
 * and demands exactly that set. Later tests compare rows within a table or between tables, naming
 * the positions that may differ. Row() answers a missing key with an empty row, so comparisons
 * must also guard against two missing rows matching each other. The tests share only constants and
 * build their own tables.
 */
#include <gtest/gtest.h>

#include <set>

#include "CatalogueIds.h"
#include "CatalogueNames.h"
#include "PowerTables.h"

using namespace JovResin;
using V = std::vector<int>;
using D = std::vector<double>;

namespace {

/// One line of a table's key list: the heights per quality and the values at
/// positions 0 and 1 shared by all its rows.
struct KeyLine {
    const char* code;
    const char* resin;
    // One list per quality index, 0 to 2 in this order; an empty list means that the code and
    // resin have no row of that quality.
    D standard, fine, ultrafine;
    int position0, position1;
};

struct TableCase {
    const char* name;
    int printer;
    std::size_t rows;
    int length;
    std::vector<KeyLine> lines;
};

// The digit is the number of heights: k3 leaves out 0.2, k2 also leaves out 0.1, and k0 marks a
// quality without rows.
const D k4{0.2, 0.1, 0.05, 0.025};
const D k3{0.1, 0.05, 0.025};
const D k2{0.05, 0.025};
const D k0{};

// Both names must stand in the name tables, since the Find results are dereferenced without a
// test. The height is passed as a number and printed by MakeKey, so 0.2 ends up as 0.200000 in the
// key.
std::string Key(const char* code, const char* resin, double height, int quality, int variant = 0) {
    return PowerTableBase::MakeKey(*MaterialCodeNames().Find(code), *ResinKeyNames().Find(resin),
                                   height, quality, variant);
}

std::vector<TableCase> Cases() {
    std::vector<TableCase> cases = {
        {"LSU",
         1,
         111,
         17,
         {{"A1", "L_CLEAR", k4, k4, k4, 0, 0},
          {"A1", "L_MAGENTA", k4, k4, k4, 1, 3},
          {"A1", "L_BLUE", k4, k4, k4, 2, 6},
          {"A1", "L_WHITE", k4, k4, k4, 3, 7},
          {"B1", "L_FLEX", k4, k4, k4, 4, 12},
          {"C1", "L_CASTABLE", k4, k4, k4, 5, 13},
          {"F1", "L_CASTABLE", k4, k4, k4, 5, 8},
          {"D1", "L_RIGID", k4, k4, k4, 6, 14},
          {"D2", "L_TOUGH", k4, k4, k4, 7, 17},
          {"P2", "L_PROFESSIONAL", k3, k0, k0, 8, 19}}},
        {"ZUF",
         4,
         58,
         47,
         {{"E1", "L_PURPLE", k3, k0, k2, 0, 4},
          {"E1", "L_CLEAR", k3, k0, k2, 1, 15},
          {"E3", "L_BLACK", k3, k0, k0, 2, 36},
          {"F1", "L_CASTABLE", k2, k0, k2, 3, 8},
          {"F2", "L_CASTABLE_F2", k2, k0, k0, 4, 10},
          {"G1", "L_BIOMEDICAL", {0.1}, k0, k0, 5, 9},
          {"G2", "L_BIOMEDICAL", {0.1, 0.05}, k0, k0, 5, 23},
          {"G3", "L_BIOMEDICAL", {0.1}, k0, k0, 5, 32},
          {"E2", "L_GREY", k3, k0, k0, 6, 22},
          {"D3", "L_RIGID", k3, k0, k0, 7, 21},
          {"K1", "L_HIGH_TEMP", k2, k0, k0, 8, 24},
          {"P3", "L_PROFESSIONAL", k3, k0, k0, 9, 19}}},
        {"ZUFEngVer",
         9,
         30,
         47,
         {{"A1", "L_CLEAR", k3, k0, k3, 0, 0},
          {"E1", "L_PURPLE", k3, k0, k3, 1, 4},
          {"E1", "L_CLEAR", k3, k0, k3, 2, 15},
          {"G1", "L_BIOMEDICAL", k3, k0, k3, 3, 9},
          {"F1", "L_CASTABLE", k3, k0, k3, 3, 8}}},
        {"Brisa",
         6,
         17,
         47,
         {{"F1", "L_CASTABLE", k2, k0, k2, 0, 29},
          {"F2", "L_CASTABLE_F2", k2, k0, k0, 1, 31},
          {"K1", "L_HIGH_TEMP", k2, k0, k0, 2, 25},
          {"E2", "L_GREY", k3, k0, k0, 3, 28},
          {"D3", "L_RIGID", k3, k0, k0, 4, 30},
          {"P2", "L_PROFESSIONAL", k3, k0, k0, 6, 19}}},
        {"Arvo",
         8,
         20,
         47,
         {{"D3", "L_RIGID", k3, k0, k0, 0, 30},
          {"E2", "L_GREY", k3, k0, k0, 1, 28},
          {"E3", "L_BLACK", k3, k0, k0, 2, 36},
          {"K1", "L_HIGH_TEMP", k2, k0, k0, 3, 26},
          {"F1", "L_CASTABLE", k2, k0, k2, 4, 29},
          {"F2", "L_CASTABLE_F2", k2, k0, k0, 5, 31},
          {"P2", "L_PROFESSIONAL", k3, k0, k0, 7, 19}}},
        {"Arvo120vR",
         5,
         32,
         50,
         {{"M3", "L_BLUE", {0.1}, {0.1}, {0.1}, 0, 46},
          {"E2", "L_GREY_28", k0, k0, k3, 2, 28},
          {"D3", "L_ORANGE", k0, k0, k3, 3, 30},
          {"F2", "L_BROWN", k0, k0, k3, 5, 31},
          {"B2", "L_FLEX", k0, {0.1}, k0, 6, 42},
          {"K2", "L_ORANGE_K2", k0, k0, {0.1, 0.05}, 7, 43},
          {"G3", "L_AQUA_GREEN", k0, k0, {0.1, 0.05}, 8, 32},
          {"E3", "L_BLACK", k0, k0, k3, 9, 36},
          {"P2", "L_PROFESSIONAL", k0, k3, k3, 10, 19}}},
        {"Arvo150vR",
         2,
         19,
         56,
         {{"A2", "L_CLEAR", k0, k3, k0, 0, 33},
          {"A2", "L_WHITE", k0, k3, k0, 1, 40},
          {"A2", "L_BLACK", k0, k3, k0, 2, 39},
          {"D5", "L_CLEAR_D5", k0, {0.2, 0.1}, k0, 3, 35},
          {"D6", "L_CLEAR_D6", k0, {0.1}, k0, 4, 41},
          {"K3", "L_HIGH_TEMP", k0, k0, k3, 5, 44},
          {"B2", "L_FLEX", k0, {0.1}, k0, 6, 42},
          {"P2", "L_PROFESSIONAL", k0, k3, k0, 7, 19}}},
        {"Durano3400vR", 3, 8, 17, {{"A1", "L_CLEAR", k4, k4, k0, 0, 0}}},
    };
    for (const char* code : {"MODEL", "SUGICAL", "CAD", "TRAY"}) {
        // Index 1 is the entry for printer 4, so the order of the list above matters. These two
        // loops add 8 codes with 3 heights each, 24 rows, to the 34 listed above, which makes the
        // 58 expected.
        cases[1].lines.push_back({code, "L_TARSAWAX", k3, k0, k0, 4, 20});
    }
    for (const char* code : {"SPLINT", "SPLINTE", "TEMP", "TEMPA2"}) {
        cases[1].lines.push_back({code, "L_TARSASMILE", k3, k0, k0, 4, 20});
    }
    return cases;
}

// Returns a copy, or an empty row for a missing key. Rows of the tables listed in Cases() are 17
// to 56 values long, so an empty result there can only mean a missing key.
V Row(const PowerTableBase& table, const std::string& key) {
    auto it = table.AllRows().find(key);
    return it == table.AllRows().end() ? V{} : it->second;
}

/// a equals b in every position not listed in except.
void ExpectEqualExcept(const V& a, const V& b, std::set<int> except, const std::string& what) {
    // ASSERT leaves only this helper, and the calling test goes on. Equal sizes are needed before
    // b is read by a's positions.
    ASSERT_EQ(a.size(), b.size()) << what;
    // Two missing keys give two empty rows of equal size; without this the comparison would pass
    // having compared nothing.
    ASSERT_FALSE(a.empty()) << what;
    for (int i = 0; i < static_cast<int>(a.size()); ++i) {
        if (except.count(i)) continue;
        EXPECT_EQ(a[i], b[i]) << what << " position " << i;
    }
}

}  // namespace

TEST(PowerTableContents, EveryTableHoldsExactlyItsKeysRowsAndLengths) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto table = CreatePowerTable(c.printer);
        EXPECT_EQ(table->AllRows().size(), c.rows);
        EXPECT_EQ(table->MaxRowLength(), c.length);
        std::set<std::string> expected;
        for (const auto& line : c.lines) {
            const D* heights[3] = {&line.standard, &line.fine, &line.ultrafine};
            for (int quality = 0; quality < 3; ++quality) {
                for (double height : *heights[quality]) {
                    const std::string key = Key(line.code, line.resin, height, quality);
                    expected.insert(key);
                    const V row = Row(*table, key);
                    // A missing key gives an empty row, so the length must hold before positions 0
                    // and 1 are read.
                    ASSERT_EQ(static_cast<int>(row.size()), c.length) << key;
                    EXPECT_EQ(row[0], line.position0) << key;
                    EXPECT_EQ(row[1], line.position1) << key;
                }
            }
        }
        // The lines describe variant 0 only, 26 rows for this printer. M3 with L_BLUE also has
        // variants 1 to 3, for qualities 0 and 1 but not 2, which adds 2 x 3 = 6 keys and makes
        // the 32 expected.
        if (c.printer == 5) {
            for (int quality : {0, 1}) {
                for (int variant : {1, 2, 3})
                    expected.insert(Key("M3", "L_BLUE", 0.1, quality, variant));
            }
        }
        std::set<std::string> actual;
        for (const auto& [key, row] : table->AllRows()) {
            actual.insert(key);
            EXPECT_EQ(static_cast<int>(row.size()), c.length) << key;
        }
        // Comparing whole sets shows a surplus key as well as a missing one; the loop over the
        // lines alone would notice only the missing ones.
        EXPECT_EQ(actual, expected);
    }
}

TEST(PowerTableContents, RowsFollowTheirLayouts) {
    for (int printer : {1, 2, 3, 4, 5, 6, 8, 9}) {
        auto table = CreatePowerTable(printer);
        for (const auto& [key, r] : table->AllRows()) {
            // The row length picks the layout: 17 values, or 47, with 50 being the same layout
            // plus three values at the end.
            if (r.size() == 17) {
                EXPECT_EQ(r[4], 0) << key;
                EXPECT_EQ(r[6], 0) << key;
            } else if (r.size() == 47 || r.size() == 50) {
                EXPECT_EQ(r[40], 0) << key;
                EXPECT_EQ(r[41], r[42]) << key;
                EXPECT_EQ(r[43], r[44]) << key;
                EXPECT_EQ(r[45], r[46]) << key;
                // Blocks of twelve positions start at 4, 16 and 28, and the ninth value of each,
                // at 12, 24 and 36, is 0.
                for (int block : {4, 16, 28}) EXPECT_EQ(r[block + 8], 0) << key;
                for (int light : {41, 43, 45}) EXPECT_TRUE(r[light] >= 0 && r[light] <= 7);
            }
            if (r.size() == 50) {
                EXPECT_TRUE(r[47] == 0 || r[47] == 1) << key;
            }
        }
    }
}

TEST(PowerTableContents, TellingRowsInFull) {
    struct Case {
        int printer;
        std::string key;
        V values;
    };
    V a2clear = {0, 33, 2, 3, 25, 45, 105, 0, 160, 160};
    // Pads positions 10 to 28 with zeros; the 27 values appended below then fill positions 29 to
    // 55, 56 values in all.
    a2clear.resize(29, 0);
    for (int v : {10, 50, 4, 8, 0, 0,   0,  50, 4, 8, 0, 0, 0, 50,
                  4,  8,  0, 0, 0, 160, 10, 10, 0, 0, 0, 0, 0}) {
        a2clear.push_back(v);
    }
    V k3 = {5, 44, 5, 0, 0, 0, 0, 0, 150, 130, 0, 16};
    k3.resize(29, 0);
    for (int v : {10, 50, 4, 8, 0, 0,   0,  50, 4,  8,  0, 0, 0, 50,
                  4,  8,  0, 0, 0, 130, 10, 10, 32, 32, 0, 0, 0}) {
        k3.push_back(v);
    }
    V d1 = {6, 14};
    d1.resize(17, 0);
    const V clear = {0, 0, 2, 30, 0, 65, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 10};
    const Case cases[] = {
        {1, "A1-L_CLEAR-0.200000-QUALITY_STANDARD-0", clear},
        {1,
         "F1-L_CASTABLE-0.025000-QUALITY_ULTRAFINE-0",
         {5, 8, 8, 150, 0, 150, 0, 100, 100, 1, 16, 40, 18, 170, 170, 2, 10}},
        {1, "D1-L_RIGID-0.200000-QUALITY_STANDARD-0", d1},
        {4,
         "E1-L_PURPLE-0.100000-QUALITY_STANDARD-0",
         {0, 4, 8,  0, 19000, 1, 50, 30000, 1, 0, 0, 1, 0, 0, 60, 0, 1400, 2, 30, 0, 2, 0, 0, 4,
          0, 0, 70, 0, 1400,  2, 30, 0,     2, 0, 0, 4, 0, 0, 70, 0, 0,    4, 4,  7, 7, 7, 7}},
        {4,
         "F1-L_CASTABLE-0.050000-QUALITY_STANDARD-0",
         {3,     8,  8,  0, 9000, 1,    50, 0,    1, 0,    20000, 1,    0,     10000, 54, 0,
          10000, 11, 15, 0, 6,    45,   0,  8,    0, 2000, 54,    2000, 10000, 11,    15, 0,
          6,     45, 0,  8, 0,    2000, 54, 2000, 0, 7,    7,     1,    1,     1,     1}},
        {4,
         "MODEL-L_TARSAWAX-0.050000-QUALITY_STANDARD-0",
         {4, 20, 8,  0, 19000, 1, 50, 30000, 1, 0, 0, 1, 0, 0, 60, 0, 8300, 1, 50, 0, 1, 0, 0, 1,
          0, 0,  53, 0, 8300,  1, 50, 0,     1, 0, 0, 1, 0, 0, 53, 0, 0,    4, 4,  4, 4, 4, 4}},
        {9,
         "G1-L_BIOMEDICAL-0.100000-QUALITY_STANDARD-0",
         {3, 9, 8,  0, 19000, 1, 50, 30000, 1, 0, 0, 1, 0, 0, 60, 0, 1800, 2, 50, 1, 2, 0, 0, 4,
          0, 0, 53, 0, 1800,  2, 50, 1,     2, 0, 0, 4, 0, 0, 53, 0, 0,    4, 4,  7, 7, 7, 7}},
        {8,
         "E3-L_BLACK-0.100000-QUALITY_STANDARD-0",
         {2, 36,  8,  0, 19000, 1, 30, 0, 6, 20, 0, 6, 0, 10000, 100, 0, 1400, 2, 30, 0, 2, 0, 0, 4,
          0, 500, 70, 0, 2300,  1, 20, 0, 6, 40, 0, 6, 0, 1000,  53,  0, 0,    1, 1,  7, 7, 3, 3}},
        {5,
         "M3-L_BLUE-0.100000-QUALITY_STANDARD-0",
         {0, 46, 3, 10,   2000, 2, 15, 0, 4,    10,  0, 2,   0, 10000, 120,   0,    510,
          2, 15, 0, 4,    10,   0, 2,  0, 6000, 120, 0, 510, 2, 5,     0,     4,    10,
          0, 2,  0, 5090, 120,  0, 0,  7, 7,    7,   7, 7,   7, 1,     10034, 10053}},
        {5,
         "E2-L_GREY_28-0.050000-QUALITY_ULTRAFINE-0",
         {2, 28, 8, 0,    10000, 1,    30, 0, 4,    20, 20000, 2,    0, 10000, 60,    0,    2300,
          1, 5,  0, 6,    40,    0,    6,  0, 4000, 68, 1000,  2300, 1, 5,     0,     6,    40,
          0, 6,  0, 4000, 68,    1000, 0,  1, 1,    2,  2,     2,    2, 1,     10000, 10000}},
        {2, "A2-L_CLEAR-0.100000-QUALITY_FINE-0", a2clear},
        {2, "K3-L_HIGH_TEMP-0.050000-QUALITY_ULTRAFINE-0", k3},
    };
    for (const auto& c : cases) {
        auto table = CreatePowerTable(c.printer);
        // Keys are written out as text in the cases, so a change in MakeKey's format fails this
        // test instead of moving with it.
        EXPECT_EQ(Row(*table, c.key), c.values) << c.key;
    }
}

TEST(PowerTableContents, LsuRowsShareTheirValues) {
    auto lsu = CreatePowerTable(1);
    const V clear = Row(*lsu, Key("A1", "L_CLEAR", 0.2, 0));
    for (int quality = 0; quality < 3; ++quality) {
        for (double h : {0.2, 0.1, 0.05})
            EXPECT_EQ(Row(*lsu, Key("A1", "L_CLEAR", h, quality)), clear);
        V thin = clear;
        // Only position 5 changes at the thinnest height, from 65 to 80.
        thin[5] = 80;
        EXPECT_EQ(Row(*lsu, Key("A1", "L_CLEAR", 0.025, quality)), thin);
    }
    int zeroRows = 0;
    for (const auto& [key, row] : lsu->AllRows()) {
        // Positions 0 and 1 are skipped because they are not zero even in these rows: 6 and 14 for
        // D1, 7 and 17 for D2.
        if (std::all_of(row.begin() + 2, row.end(), [](int v) { return v == 0; })) ++zeroRows;
        if (key.rfind("F1-L_CASTABLE-", 0) == 0) {
            EXPECT_EQ(row[9], 1) << key;
        }
    }
    // D1 and D2 each have zero rows at 0.2 for three qualities and at 0.1, 0.05 and 0.025 for
    // quality 2, so 2 x (3 + 3) = 12. The exact count shows that no other row is all zeros.
    EXPECT_EQ(zeroRows, 12);
    for (const char* code : {"D1", "D2"}) {
        const char* resin = code[1] == '1' ? "L_RIGID" : "L_TOUGH";
        for (int quality = 0; quality < 3; ++quality) {
            const V row = Row(*lsu, Key(code, resin, 0.2, quality));
            EXPECT_TRUE(std::all_of(row.begin() + 2, row.end(), [](int v) { return v == 0; }));
        }
        for (double h : {0.1, 0.05, 0.025}) {
            const V row = Row(*lsu, Key(code, resin, h, 2));
            EXPECT_EQ(row.size(), 17u);
            EXPECT_TRUE(std::all_of(row.begin() + 2, row.end(), [](int v) { return v == 0; }));
        }
    }
    auto durano = CreatePowerTable(3);
    // Every key of printer 3 must exist in printer 1's table with the same values; a missing one
    // gives an empty row and fails.
    for (const auto& [key, row] : durano->AllRows()) EXPECT_EQ(Row(*lsu, key), row) << key;
}

TEST(PowerTableContents, BrisaAndArvoFollowTheUltrafineRows) {
    auto zuf = CreatePowerTable(4);
    auto brisa = CreatePowerTable(6);
    auto arvo = CreatePowerTable(8);
    for (const auto* table : {brisa.get(), arvo.get()}) {
        for (const auto& [key, row] : table->AllRows()) {
            const V z = Row(*zuf, key);
            // Keys that printer 4's table does not hold, such as those of P2, are passed over
            // here; the P2 rows are compared with D3 below.
            if (!z.empty()) {
                ExpectEqualExcept(row, z, {0, 1}, key);
            }
        }
        for (double h : {0.1, 0.05, 0.025}) {
            ExpectEqualExcept(Row(*table, Key("P2", "L_PROFESSIONAL", h, 0)),
                              Row(*table, Key("D3", "L_RIGID", h, 0)), {0, 1}, "P2");
        }
    }
    // Full equality is asked for, because E3 has 2 and 36 at positions 0 and 1 in both tables.
    for (double h : {0.1, 0.05, 0.025}) {
        const std::string key = Key("E3", "L_BLACK", h, 0);
        EXPECT_EQ(Row(*arvo, key), Row(*zuf, key)) << key;
    }
    for (const auto& [key, row] : brisa->AllRows()) {
        // Position 0 may differ throughout, but position 1 only for K1, where it is 25 for printer
        // 6 and 26 for printer 8.
        const bool highTemp = key.rfind("K1-L_HIGH_TEMP", 0) == 0;
        ExpectEqualExcept(row, Row(*arvo, key), highTemp ? std::set<int>{0, 1} : std::set<int>{0},
                          key);
    }
    EXPECT_EQ(Row(*brisa, Key("K1", "L_HIGH_TEMP", 0.05, 0)).at(2), 4);
    // Builds the expected row from printer 6's by changing position 0 from 2 to 3 and position 1
    // from 25 to 26, so any other difference fails.
    EXPECT_EQ(Row(*arvo, Key("K1", "L_HIGH_TEMP", 0.05, 0)), [&] {
        V r = Row(*brisa, Key("K1", "L_HIGH_TEMP", 0.05, 0));
        r[0] = 3;
        r[1] = 26;
        return r;
    }());
}

TEST(PowerTableContents, UltrafineTablesShareTheirValues) {
    auto zuf = CreatePowerTable(4);
    for (double h : {0.1, 0.05, 0.025}) {
        const V model = Row(*zuf, Key("MODEL", "L_TARSAWAX", h, 0));
        ASSERT_EQ(model.size(), 47u);
        for (const char* code : {"SUGICAL", "CAD", "TRAY"}) {
            EXPECT_EQ(Row(*zuf, Key(code, "L_TARSAWAX", h, 0)), model);
        }
        for (const char* code : {"SPLINT", "SPLINTE", "TEMP", "TEMPA2"}) {
            EXPECT_EQ(Row(*zuf, Key(code, "L_TARSASMILE", h, 0)), model);
            // These four codes have rows only under L_TARSASMILE and only for quality 0, though
            // the values are those of MODEL under L_TARSAWAX.
            EXPECT_EQ(Row(*zuf, Key(code, "L_TARSAWAX", h, 0)), V{});
            EXPECT_EQ(Row(*zuf, Key(code, "L_TARSASMILE", h, 1)), V{});
            EXPECT_EQ(Row(*zuf, Key(code, "L_TARSASMILE", h, 2)), V{});
        }
    }
    auto eng = CreatePowerTable(9);
    for (const auto& [key, r] : eng->AllRows()) {
        EXPECT_EQ(r[5], 1);
        EXPECT_EQ(r[6], 50);
        EXPECT_EQ(r[7], 30000);
        EXPECT_EQ(r[8], 1);
        EXPECT_EQ(r[11], 1);
        EXPECT_EQ(r[13], 0);
        EXPECT_EQ(r[25], 0);
        EXPECT_EQ(r[37], 0);
        // Of this table's rows, E1 at any quality and F1 at quality 2 are expected to match
        // printer 4's. Other rows, such as F1 at quality 0, are left uncompared.
        const bool follows =
            key.rfind("E1-", 0) == 0 ||
            (key.rfind("F1-", 0) == 0 && key.find("ULTRAFINE") != std::string::npos);
        const V z = Row(*zuf, key);
        // For E1 and F1 this table has a row at height 0.1 and quality 2 that printer 4 lacks, so
        // an empty z is skipped.
        if (follows && !z.empty()) {
            // Position 0 differs between the tables: E1 with L_PURPLE has 1 here and 0 there.
            // Position 7 is 30000, and 13, 25 and 37 are 0, in every row of this table whatever
            // printer 4 holds.
            ExpectEqualExcept(r, z, {0, 7, 13, 25, 37}, key);
        }
    }
}

TEST(PowerTableContents, ArvoVariantsDifferInFivePositions) {
    auto arvo120 = CreatePowerTable(5);
    const V standard = Row(*arvo120, Key("M3", "L_BLUE", 0.1, 0));
    const V fine = Row(*arvo120, Key("M3", "L_BLUE", 0.1, 1));
    // The standard row holds 510, 5090 and 120 at these positions, the fine row 1000, 4600 and 60.
    ExpectEqualExcept(fine, standard, {28, 37, 38}, "fine");
    EXPECT_EQ(fine[28], 1000);
    EXPECT_EQ(fine[37], 4600);
    EXPECT_EQ(fine[38], 60);
    EXPECT_EQ(Row(*arvo120, Key("M3", "L_BLUE", 0.1, 2)), fine);
    const int positions[] = {29, 30, 32, 33, 37};
    // Indexed by quality, then by variant minus 1; the five values belong to the positions above.
    // Variant 1 of quality 0 turns 2, 5, 4, 10 and 5090 into 4, 7, 2, 0 and 1190.
    const V variants[2][3] = {
        {{4, 7, 2, 0, 1190}, {4, 3, 2, 0, 590}, {5, 2, 2, 0, 356}},
        {{4, 15, 2, 0, 2700}, {4, 13, 2, 0, 800}, {4, 10, 2, 0, 400}},
    };
    for (int quality : {0, 1}) {
        // Each variant is compared with variant 0 of its own quality, so the fine variants keep
        // 1000 at position 28 and 60 at 38.
        const V& base = quality == 0 ? standard : fine;
        for (int variant = 1; variant <= 3; ++variant) {
            const V row = Row(*arvo120, Key("M3", "L_BLUE", 0.1, quality, variant));
            ExpectEqualExcept(row, base, {29, 30, 32, 33, 37}, "variant");
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(row[positions[i]], variants[quality][variant - 1][i]);
            }
        }
    }
    for (int variant = 1; variant <= 3; ++variant) {
        EXPECT_EQ(Row(*arvo120, Key("M3", "L_BLUE", 0.1, 2, variant)), V{});
    }
    auto arvo150 = CreatePowerTable(2);
    for (double h : {0.1, 0.05, 0.025}) {
        ExpectEqualExcept(Row(*arvo150, Key("P2", "L_PROFESSIONAL", h, 1)),
                          Row(*arvo150, Key("A2", "L_CLEAR", h, 1)), {0, 1}, "P2");
    }
}

TEST(PowerTableContents, HeightOfTwoTenthsOnlyInLaserTablesAndClearD5) {
    // Starts at 1 because CreatePowerTable(0) gives null, which the loop body would dereference.
    for (int printer = 1; printer < 12; ++printer) {
        auto table = CreatePowerTable(printer);
        for (const auto& [key, row] : table->AllRows()) {
            if (key.find("-0.200000-") == std::string::npos) continue;
            const bool laser = printer == 1 || printer == 3 || printer == 10;
            const bool clearD5 =
                (printer == 2 || printer == 11) && key.rfind("D5-L_CLEAR_D5", 0) == 0;
            EXPECT_TRUE(laser || clearD5) << printer << " " << key;
        }
    }
}
