/*
 * Checks the four name tables in both directions: index to name, and exact name to index. Some
 * entries exist only in the index direction, and the tests hold the tables to that difference.
 */
#include <gtest/gtest.h>

#include "CatalogueNames.h"

using namespace JovResin;

TEST(CatalogueNames, TablesHaveTheirSizesAndArrayOnlyEntries) {
    EXPECT_EQ(PrinterModelNames().Size(), 12);
    EXPECT_EQ(ResinKeyNames().Size(), 26);
    // One less than Size(): entry 25 has a name for its index, but Find does not know that name.
    // The quality table does the same with entry 3.
    EXPECT_EQ(ResinKeyNames().MappedCount(), 25);
    EXPECT_EQ(MaterialCodeNames().Size(), 36);
    EXPECT_EQ(QualityNames().Size(), 4);
    EXPECT_EQ(QualityNames().MappedCount(), 3);
    EXPECT_EQ(ResinKeyNames().Name(25), "UNKOWN");
    EXPECT_EQ(QualityNames().Name(3), "UNKNOWN");
    EXPECT_FALSE(ResinKeyNames().Find("UNKOWN"));
    EXPECT_FALSE(QualityNames().Find("UNKNOWN"));
    EXPECT_EQ(ResinKeyNames().Name(26), "");
    EXPECT_EQ(MaterialCodeNames().Name(-1), "");
}

TEST(CatalogueNames, NamesMapToTheirIndicesBothWays) {
    struct Case {
        const NameTable& table;
        const char* name;
        int index;
    };
    const Case cases[] = {
        {ResinKeyNames(), "L_TARSAWAX", 16},
        {ResinKeyNames(), "L_TARSASMILE", 15},
        {ResinKeyNames(), "L_CLEAR", 0},
        {ResinKeyNames(), "L_AQUA_GREEN", 24},
        {MaterialCodeNames(), "TEMPA2", 35},
        {MaterialCodeNames(), "SUGICAL", 29},
        {MaterialCodeNames(), "A1", 0},
        {MaterialCodeNames(), "P3", 27},
        {MaterialCodeNames(), "MODEL", 28},
        {MaterialCodeNames(), "CAD", 30},
        {QualityNames(), "QUALITY_ULTRAFINE", 2},
        {PrinterModelNames(), "VEMMO TARSA XS", 7},
        {PrinterModelNames(), "Zerin 1.0A EngVer", 10},
        {PrinterModelNames(), "Arvo150 vR EngVer", 11},
    };
    for (const auto& c : cases) {
        // An empty Find result equals no index, so a missing name fails here rather than passing
        // as index 0.
        EXPECT_EQ(c.table.Find(c.name), c.index) << c.name;
        EXPECT_EQ(c.table.Name(c.index), c.name);
    }
}

TEST(CatalogueNames, UnknownTextsStayUnknown) {
    // The second pass and the counts after the loop would expose a Find that stored the unknown
    // text as a new entry.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(MaterialCodeNames().Find("SURGICAL"));
        EXPECT_FALSE(PrinterModelNames().Find("vemmo tarsa xs"));
        EXPECT_FALSE(PrinterModelNames().Find("Zerin 10A EngVer"));
        EXPECT_FALSE(ResinKeyNames().Find("l_clear"));
    }
    EXPECT_EQ(MaterialCodeNames().MappedCount(), 36);
    EXPECT_EQ(PrinterModelNames().MappedCount(), 12);
}
