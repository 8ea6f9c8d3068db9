/*
 * Checks how power rows are keyed, added, found and replaced, first on an empty table that the
 * tests fill themselves, then on the tables CreatePowerTable makes for the printers. A row's key
 * is text made from names, height, quality and variant, so lookups depend on how each part prints.
 */
#include <gtest/gtest.h>

#include "CatalogueIds.h"
#include "PowerTableBase.h"

using namespace JovResin;
using V = std::vector<int>;

namespace {

/// A table whose Build adds nothing, to drive AddRow directly.
class EmptyTable final : public PowerTableBase {
  public:
    void Build() override {}
};

}  // namespace

TEST(PowerTableBase, MakesKeysFromTheNameTables) {
    EXPECT_EQ(PowerTableBase::MakeKey(0, 0, 0.2, 0, 0), "A1-L_CLEAR-0.200000-QUALITY_STANDARD-0");
    EXPECT_EQ(PowerTableBase::MakeKey(24, 4, 0.1, 1, 3), "M3-L_BLUE-0.100000-QUALITY_FINE-3");
    EXPECT_EQ(PowerTableBase::MakeKey(35, 15, 0.025, 0, 0),
              "TEMPA2-L_TARSASMILE-0.025000-QUALITY_STANDARD-0");
    // The variant is printed with its sign, so -1 after the separator gives two dashes.
    EXPECT_EQ(PowerTableBase::MakeKey(0, 0, 0.2, 0, -1), "A1-L_CLEAR-0.200000-QUALITY_STANDARD--1");
    EXPECT_EQ(PowerTableBase::MakeKey(0, 25, 0.1, 3, 0), "A1-UNKOWN-0.100000-UNKNOWN-0");
}

TEST(PowerTableBase, FirstRowOfAKeyWinsAndLengthOnlyGrows) {
    EmptyTable table;
    EXPECT_EQ(table.MaxRowLength(), 0);
    EXPECT_EQ(table.FindRow(0, 0, 0.1, 0, 0), V{});
    table.AddRow(0, 0, 0.1, 0, {1, 2, 3}, 0);
    // The refused second row stores nothing, yet its five values still raise the maximum length
    // from 3 to 5.
    table.AddRow(0, 0, 0.1, 0, {4, 5, 6, 7, 8}, 0);
    EXPECT_EQ(table.FindRow(0, 0, 0.1, 0, 0), (V{1, 2, 3}));
    EXPECT_EQ(table.MaxRowLength(), 5);
    table.AddRow(1, 0, 0.1, 0, {1}, 0);
    EXPECT_EQ(table.MaxRowLength(), 5);
    EXPECT_EQ(table.AllRows().size(), 2u);
}

TEST(PowerTableBase, FindsRowsByPrintedHeight) {
    EmptyTable table;
    table.AddRow(Code::E1, Resin::L_CLEAR, 0.05, 0, {9}, 0);
    // Six decimals are printed, so 0.0500004 becomes 0.050000 and meets the stored key.
    EXPECT_EQ(table.FindRow(Code::E1, Resin::L_CLEAR, 0.0500004, 0, 0), V{9});
    EXPECT_EQ(table.FindRow(Code::E1, Resin::L_CLEAR, 0.06, 0, 0), V{});
    EXPECT_EQ(table.FindRow(Code::E1, Resin::L_CLEAR, 0.05, 0, 1), V{});
    // Indices outside the name tables name no row.
    EXPECT_EQ(table.FindRow(36, Resin::L_CLEAR, 0.05, 0, 0), V{});
    EXPECT_EQ(table.FindRow(Code::E1, 26, 0.05, 0, 0), V{});
    EXPECT_EQ(table.FindRow(Code::E1, Resin::L_CLEAR, 0.05, 4, 0), V{});
}

TEST(PowerTableBase, ReplacesOnlyExistingRowsOfEqualLength) {
    EmptyTable table;
    table.AddRow(0, 0, 0.1, 0, {1, 2, 3}, 0);
    // A row must keep its length of three. A refused replacement leaves the old values, and one
    // for a missing key must not add a row, which the last two checks show.
    EXPECT_FALSE(table.ReplaceRow(0, 0, 0.1, 0, 0, {1, 2, 3, 4}));
    EXPECT_FALSE(table.ReplaceRow(0, 0, 0.1, 0, 0, {1, 2}));
    EXPECT_EQ(table.FindRow(0, 0, 0.1, 0, 0), (V{1, 2, 3}));
    EXPECT_TRUE(table.ReplaceRow(0, 0, 0.1, 0, 0, {7, 8, 9}));
    EXPECT_EQ(table.FindRow(0, 0, 0.1, 0, 0), (V{7, 8, 9}));
    EXPECT_FALSE(table.ReplaceRow(0, 0, 0.2, 0, 0, {7, 8, 9}));
    EXPECT_EQ(table.FindRow(0, 0, 0.2, 0, 0), V{});
    EXPECT_EQ(table.AllRows().size(), 1u);
}

TEST(PowerTableFactory, MakesTheModelTables) {
    // Indexed by printer. Entry 0 is not read, because printer 0 has no table and the loop starts
    // at 1.
    const int lengths[] = {0, 17, 56, 17, 47, 50, 47, 47, 47, 47, 17, 56};
    EXPECT_EQ(CreatePowerTable(0), nullptr);
    for (int printer = 1; printer < 12; ++printer) {
        auto table = CreatePowerTable(printer);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->MaxRowLength(), lengths[printer]) << printer;
    }
    for (int printer : {12, -1}) {
        try {
            CreatePowerTable(printer);
            ADD_FAILURE() << printer;
        } catch (const char* message) {
            EXPECT_STREQ(message, "PrintrType is not implemented.");
        }
    }
}

TEST(PowerTableFactory, TablesOfOneClassAreSeparate) {
    auto zuf = CreatePowerTable(4);
    auto tarsa = CreatePowerTable(7);
    EXPECT_EQ(zuf->AllRows(), tarsa->AllRows());
    V row = zuf->FindRow(Code::E1, Resin::L_PURPLE, 0.1, 0, 0);
    // Position 4 was 19000, so the change is real, and the length stays 47 as ReplaceRow demands.
    // Printer 7 must keep its own old row.
    row[4] = 1;
    EXPECT_TRUE(zuf->ReplaceRow(Code::E1, Resin::L_PURPLE, 0.1, 0, 0, row));
    EXPECT_NE(tarsa->FindRow(Code::E1, Resin::L_PURPLE, 0.1, 0, 0), row);
}
