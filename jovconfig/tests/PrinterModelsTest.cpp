/*
 * Pins the fixed mappings between printer names, type numbers, status codes and printer groups.
 * Names and types do not map back and forth evenly: two spellings can lead to one type, 14 is the
 * answer for a text that matches nothing, and some types have a list name but no connectable name.
 * The functions are static and take the group as an argument, so no library state has to be set
 * up.
 */
#include "PrinterModels.h"

#include <gtest/gtest.h>

namespace JovConfig {
namespace {

TEST(PrinterModels, ToPrinterTypeMatchesExactTexts) {
    // The whole text must match one of the known spellings; case is not simply ignored, so "Zerin
    // 1.0a" gives 14, as does a blank at either end. "VEMMO TARSA XS" is the list name of type 7
    // but is not accepted here.
    const std::pair<const char*, int> cases[] = {
        {"Zerin 1.0", 0},          {"ZERIN 1.0", 0},
        {"Zerin 1.0A", 1},         {"ZERIN 1.0A", 1},
        {"Zerin 1.0a", 14},        {"Arvo150 vR", 2},
        {"ARVO150 VR", 2},         {"Durano3400 vR", 3},
        {"Zerin Ultrafine", 4},    {"ZERIN ULTRAFINE", 4},
        {"Arvo120 vR", 5},         {"Brisa100 vR", 6},
        {"BRISA100 VR", 6},        {"Mivo100 vR", 7},
        {"MIVO100 VR", 7},         {"VEMMO TARSA XS", 14},
        {"Arvo100 vR", 8},         {"ARVO100 VR", 8},
        {"Zerin 1.0A EngVer", 14}, {"Zerin Ultrafine EngVer", 14},
        {"Arvo150 vR EngVer", 14}, {" Zerin 1.0", 14},
        {"Zerin 1.0 ", 14},        {"", 14},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(PrinterModels::ToPrinterType(name), type) << name;
}

TEST(PrinterModels, ToPrinterNameHasNamesOnlyForConnectableTypes) {
    const std::pair<int, const char*> cases[] = {
        {0, "Zerin 1.0"},
        {1, "Zerin 1.0A"},
        {2, "Arvo150 vR"},
        {3, "Durano3400 vR"},
        {4, "Zerin Ultrafine"},
        {5, "Arvo120 vR"},
        {6, "Brisa100 vR"},
        {7, ""},
        {8, "Arvo100 vR"},
        {9, ""},
        {10, ""},
        {11, ""},
        {12, ""},
        {-1, ""},
        {1000, ""},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(PrinterModels::ToPrinterName(type), name) << type;
    // Types 10 and 7 have an empty connectable name above, yet both have a list name.
    EXPECT_EQ(PrinterModels::ListName(10), "Zerin 1.0A EngVer");
    EXPECT_EQ(PrinterModels::ListName(7), "VEMMO TARSA XS");
}

TEST(PrinterModels, StatusClasses) {
    // The text is first read as a number: blanks before it and letters after it are ignored, and
    // no digits give 0. The code is then reduced to a class: 14 and 15 join 13, while 4, 9, 11, 17
    // and 18 join 2. Codes outside 0 to 18, such as 19, -1 or a number too large for an int, give
    // 98.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},      {"1", 1},
        {"2", 2},      {"3", 3},
        {"4", 2},      {"9", 2},
        {"10", 10},    {"11", 2},
        {"12", 12},    {"13", 13},
        {"14", 13},    {"15", 13},
        {"16", 16},    {"17", 2},
        {"18", 2},     {"19", 98},
        {"99", 98},    {"-1", 98},
        {"10abc", 10}, {"abc", 0},
        {"  3", 3},    {"99999999999999", 98},
    };
    for (const auto& [text, cls] : cases)
        EXPECT_EQ(PrinterModels::ToPrinterStatus(text), cls) << text;
}

TEST(PrinterModels, SupportedListsByGroup) {
    EXPECT_TRUE(PrinterModels::IsSupported(0, 4));
    EXPECT_FALSE(PrinterModels::IsSupported(0, 6));
    EXPECT_TRUE(PrinterModels::IsSupported(1, 2));
    EXPECT_FALSE(PrinterModels::IsSupported(1, 0));
    // Group 2 supports nothing; the range also takes in -1 and the 14 of an unmatched name.
    for (int type = -1; type < 15; ++type) EXPECT_FALSE(PrinterModels::IsSupported(2, type));
}

}  // namespace
}  // namespace JovConfig
