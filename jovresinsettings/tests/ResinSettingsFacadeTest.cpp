/*
 * Exercises ResinSettingsFacade, which holds a selected printer, a professional flag, and the
 * power and level tables in use. Queries follow the path a caller takes: select a printer, then
 * list resins, codes, heights and qualities, and use these to fetch a power row or threshold
 * columns. The same row can be reached by list position, by key or by enum number, and the tests
 * check that position and key agree. Selecting a printer loads its tables again, which discards
 * whatever ApplyParameterFile put in. Bad input is answered with empty lists, -1 or false, except
 * that SelectPrinter throws.
 */
#include "ResinSettingsFacade.h"

#include <gtest/gtest.h>

#include "CatalogueIds.h"
#include "CatalogueNames.h"
#include "TempFile.h"
#include "platform/DebugOutput.h"

using namespace JovResin;
using JovResinTest::TempFile;
using V = std::vector<int>;
using D = std::vector<double>;

TEST(ResinSettingsFacade, StartsOnZerin10AWithoutProfessionalMode) {
    ResinSettingsFacade facade;
    EXPECT_EQ(facade.PrinterIndex(), Printer::Zerin10A);
    EXPECT_FALSE(facade.GetProfessional());
    using namespace Resin;
    EXPECT_EQ(facade.FillResinList(),
              (V{L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE, L_RIGID, L_TOUGH}));
    // Takes effect on the next query, with no new selection of the printer.
    facade.SetProfessional(true);
    EXPECT_EQ(facade.FillResinList().back(), L_PROFESSIONAL);
    EXPECT_EQ(facade.PowerTableLength(), 17);
}

TEST(ResinSettingsFacade, RefusesUnknownPrinterNames) {
    ResinSettingsFacade facade;
    ASSERT_TRUE(facade.SelectPrinterByName("Arvo150 vR"));
    const V before = facade.FillResinList();
    // Names must match exactly: the first differs from the selected printer's name only in case
    // and is still refused.
    for (const char* name : {"arvo150 vr", "Zerin 10A EngVer", "vemmo tarsa xs", ""}) {
        EXPECT_FALSE(facade.SelectPrinterByName(name));
        EXPECT_EQ(facade.PrinterIndex(), Printer::Arvo150vR);
    }
    EXPECT_EQ(facade.FillResinList(), before);
    // A bad number throws where a bad name returns false. In both cases the former selection must
    // survive, so the facade may switch only once the new collection exists.
    EXPECT_THROW(facade.SelectPrinter(12), const char*);
    EXPECT_EQ(facade.PrinterIndex(), Printer::Arvo150vR);
}

TEST(ResinSettingsFacade, AllHeightsAreTheUnrestrictedHeights) {
    ResinSettingsFacade facade;
    facade.SetProfessional(true);
    for (int printer = 0; printer < 12; ++printer) {
        facade.SelectPrinter(printer);
        // A plain loop: clang 14 cannot check the range concepts of a map view.
        for (const auto& [position, resin] : facade.ResinPositions()) {
            for (int code = 0; code < Code::kCount; ++code) {
                // With 1.0 for both last arguments no height is dropped, so the facade must return
                // just what a fresh collection lists, for codes the model does not allow as well.
                EXPECT_EQ(facade.FilteredLayerHeights(resin, code, 1.0, 1.0),
                          CreateResinSettingsCollection(printer)->ListLayerHeights(resin, code));
            }
        }
    }
}

TEST(ResinSettingsFacade, RestrictionsDropThinLayers) {
    ResinSettingsFacade facade;
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CLEAR, Code::A1, 1, 60), (D{0.05, 0.1}));
    // Raising the last argument from 60 to 150 removes 0.05 too and leaves only 0.1.
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CLEAR, Code::A1, 1, 150), D{0.1});
    // The limits depend on the resin: L_CASTABLE keeps its thin layers at the same 150.
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CASTABLE, Code::F1, 1, 150), (D{0.025, 0.05}));
    facade.SelectPrinter(Printer::Arvo150vR);
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CLEAR, Code::A2, 1, 80), (D{0.05, 0.1}));
    // On one printer and at the same 80, this resin starts at 0.1 while L_CLEAR above still offers
    // 0.05.
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CLEAR_D5, Code::D5, 1, 80), (D{0.1, 0.2}));
}

TEST(ResinSettingsFacade, PowerRowsByPositionAndByKeyAgree) {
    ResinSettingsFacade facade;
    facade.SetProfessional(true);
    // Counts the non-empty rows. Two empty rows are equal as well, so without this count the test
    // could pass without having compared any data.
    int compared = 0;
    // Starts at 1 because printer 0 has no power table and would add only empty rows.
    for (int printer = 1; printer < 12; ++printer) {
        facade.SelectPrinter(printer);
        for (const auto& [position, resin] : facade.ResinPositions()) {
            const std::string& key = ResinKeyNames().Name(resin);
            for (int code : facade.FillCodeList(resin)) {
                const std::string& codeName = MaterialCodeNames().Name(code);
                for (double height : facade.FilteredLayerHeights(resin, code, 1, 1)) {
                    const int qualities =
                        static_cast<int>(facade.FillQualities(resin, code, height).size());
                    // Here q is a position in the FillQualities list, not a quality number: for a
                    // list {2} only q = 0 is tried.
                    for (int q = 0; q < qualities; ++q) {
                        const V byIdx = facade.FillPowerRowByIdx(codeName, position, height, q, 0);
                        EXPECT_EQ(byIdx, facade.FillPowerRowByStr(codeName, key, height, q, 0));
                        EXPECT_EQ(byIdx, facade.PowerRowByStr(codeName, key, height, q, 0));
                        EXPECT_EQ(facade.QualityIndex(codeName, position, height, q),
                                  facade.QualityIndex2(codeName, key, height, q));
                        compared += !byIdx.empty();
                    }
                    // The first position past the end of the list has to give -1.
                    EXPECT_EQ(facade.QualityIndex(codeName, position, height, qualities), -1);
                }
            }
        }
    }
    EXPECT_GT(compared, 100);
}

TEST(ResinSettingsFacade, UnofferedResinsAndUnknownNamesFindNothing) {
    ResinSettingsFacade facade;  // Zerin 1.0A offers no L_BLACK
    // Two different misses: a known key that the printer does not offer gives UNKOWN, a key
    // missing from the name table gives -1.
    EXPECT_EQ(facade.ResinOfKey("L_BLACK"), Resin::UNKOWN);
    EXPECT_EQ(facade.ResinOfKey("L_NOPE"), -1);
    EXPECT_EQ(facade.FillPowerRowByStr("A2", "L_BLACK", 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByStr("A1", "L_NOPE", 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByIdx("Q9", 0, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByIdx("A1", 99, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByIdx("A1", 0, 0.1, 9, 0), V{});
    // These three calls each put one argument out of range. The call after them uses valid numbers
    // and gets a full row, so the empty results come from the bad argument.
    EXPECT_EQ(facade.FillPowerRowByEnum(36, 0, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByEnum(0, 26, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByEnum(0, 0, 0.1, 4, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByEnum(0, 0, 0.1, 0, 0).size(), 17u);
    EXPECT_EQ(facade.QualityIndex2("A1", "L_BLACK", 0.1, 0), -1);
    EXPECT_EQ(facade.QualityIndex("A1", -1, 0.1, 0), -1);
    // A position out of range gives 0, which is also a valid resin id, so callers cannot detect
    // the miss from the result.
    EXPECT_EQ(facade.ParseMaterialType(-1), 0);
    EXPECT_EQ(facade.ParseMaterialType(1), Resin::L_MAGENTA);
    EXPECT_EQ(facade.FillCodeList(-5), V{});
    EXPECT_EQ(facade.FillQualities(0, 99, 0.1), V{});
    // Failed lookups must not add the unknown names to the name tables, which are reached through
    // free functions and not through this facade.
    EXPECT_FALSE(MaterialCodeNames().Find("Q9"));
    EXPECT_FALSE(ResinKeyNames().Find("L_NOPE"));
}

TEST(ResinSettingsFacade, ZerinWithoutPowerTableAnswersEmpty) {
    ResinSettingsFacade facade;
    facade.SelectPrinter(Printer::Zerin10);
    EXPECT_EQ(facade.PowerTableLength(), 0);
    EXPECT_EQ(facade.FillPowerRowByEnum(0, 0, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByIdx("A1", 0, 0.1, 0, 0), V{});
    EXPECT_EQ(facade.FillPowerRowByStr("A1", "L_CLEAR", 0.1, 0, 0), V{});
    // Qualities come from the collection and not from the power table, so they are still listed
    // here.
    EXPECT_EQ(facade.FillQualities(Resin::L_CLEAR, Code::A1, 0.1), (V{0, 1}));
    TempFile file(
        "SlicingJudgeLevelTable\n0\nPowerTable\n1\nA1,L_CLEAR,0.1,QUALITY_STANDARD,0,2,1,2\n");
    // The file is accepted although this printer has no power table for its row.
    EXPECT_EQ(facade.ApplyParameterFile(file.Path()), 0);
}

TEST(ResinSettingsFacade, ThresholdGivesColumnsOrTheDefaultRow) {
    ResinSettingsFacade facade;
    facade.SelectPrinter(Printer::Arvo120vR);
    std::vector<std::string> lines;
    // The lambda refers to the local lines, so the capture has to be removed before lines goes out
    // of scope. Removing it right after the first call also keeps output of the later calls out of
    // the comparison.
    jov::platform::SetDebugCapture([&](const std::string& line) { lines.push_back(line); });
    const std::vector<int>* columns[4] = {};
    // L_BLUE with M3 at 0.1 gives qualities 0, 1, 2 on the Arvo120 vR.
    ASSERT_TRUE(facade.Threshold("M3", "L_BLUE", 0.1, 1, columns));
    jov::platform::SetDebugCapture({});
    EXPECT_EQ(*columns[0], (V{0, 10, 8, 5}));
    EXPECT_EQ(*columns[2], (V{0, 700, 360, 180}));
    // One line names the material, then one line per quality gives its position and its number;
    // the newline is part of each line.
    EXPECT_EQ(lines, (std::vector<std::string>{"[QMT]ResinSetting -> Material: 4\n",
                                               "[QMT]ResinSetting -> Key: 0, Value: 0\n",
                                               "[QMT]ResinSetting -> Key: 1, Value: 1\n",
                                               "[QMT]ResinSetting -> Key: 2, Value: 2\n"}));

    ASSERT_TRUE(facade.Threshold("M3", "L_BLUE", 0.1, 2, columns));
    // Quality 2 exists but gets the default row: the call succeeds and each of the four columns is
    // a single 0.
    for (const auto* column : columns) EXPECT_EQ(*column, V{0});

    const std::vector<int>* untouched[4] = {};
    // Position 3 is one past the three qualities. On failure the pointers stay as the caller set
    // them, so the return value must be checked before they are used.
    EXPECT_FALSE(facade.Threshold("M3", "L_BLUE", 0.1, 3, untouched));
    EXPECT_FALSE(facade.Threshold("M3", "L_NOPE", 0.1, 0, untouched));
    EXPECT_FALSE(facade.Threshold("ZZ", "L_BLUE", 0.1, 0, untouched));
    EXPECT_FALSE(facade.Threshold("M3", "L_CLEAR", 0.1, 0, untouched));  // not offered
    for (const auto* column : untouched) EXPECT_EQ(column, nullptr);
    EXPECT_EQ(facade.FillPowerRowByStr("M3", "L_NOPE", 0.1, 0, 0), V{});
}

TEST(ResinSettingsFacade, ParameterFileLastsUntilTheNextSelection) {
    ResinSettingsFacade facade;
    facade.SelectPrinter(Printer::ZerinUltrafine);
    const V original = facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.1, 0, 0);
    ASSERT_EQ(original.size(), 47u);
    std::string values;
    // Gives 5, 101, 102 up to 146: 47 distinct values, so that a shifted or cut row would show up
    // at either end.
    for (int i = 0; i < 47; ++i) values += "," + std::to_string(i == 0 ? 5 : 100 + i);
    std::string shortValues;
    for (int i = 0; i < 46; ++i) shortValues += ",7";
    // One level table of two rows, then six power rows. Only the first power row fits, with 47
    // values; the others have 46 values, one value, an unknown resin, a height that is no number,
    // and an empty field.
    TempFile file(
        "SlicingJudgeLevelTable\n1\n2, E1, L_CLEAR, 0.1, QUALITY_STANDARD\n1,2,3,4\n5,6,7,8\n"
        "PowerTable\n6\n"
        "E1, L_CLEAR, 0.1, QUALITY_STANDARD, 0, 47" +
        values +
        "\n"
        "E1, L_CLEAR, 0.05, QUALITY_STANDARD, 0, 46" +
        shortValues +
        "\n"
        "E1, L_CLEAR, 0.025, QUALITY_STANDARD, 0, 1, 9\n"
        "E1, L_NOPE, 0.1, QUALITY_STANDARD, 0, 2, 1, 2\n"
        "E1, L_CLEAR, x, QUALITY_STANDARD, 0, 2, 1, 2\n"
        "E1, L_CLEAR, 0.1, QUALITY_STANDARD, , 2, 1, 2\n");
    // Both rows are saved before the file is applied, to show afterwards that its short rows did
    // not touch them.
    const V before05 = facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.05, 0, 0);
    const V before025 = facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.025, 0, 0);
    // A result of 0 does not mean that each row was used: rows that do not fit are skipped one by
    // one.
    ASSERT_EQ(facade.ApplyParameterFile(file.Path()), 0);
    const V applied = facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.1, 0, 0);
    EXPECT_EQ(applied.at(0), 5);
    EXPECT_EQ(applied.at(46), 146);
    EXPECT_EQ(facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.05, 0, 0), before05);
    EXPECT_EQ(facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.025, 0, 0), before025);
    EXPECT_EQ(facade.PowerTableLength(), 47);
    EXPECT_FALSE(ResinKeyNames().Find("L_NOPE"));
    // The level tables are replaced as a whole, not merged: one column is left where the built-in
    // tables have six.
    EXPECT_EQ(facade.LevelTables()->Columns(1).size(), 1u);
    // Columns count from 1 here: column 2 takes the 2 from 1,2,3,4 and the 6 from 5,6,7,8.
    EXPECT_EQ(facade.LevelTables()->Column(2, "E1", "L_CLEAR", "0.1", "QUALITY_STANDARD"),
              (V{2, 6}));

    // Choosing the printer that is already selected still reloads its tables, and so undoes the
    // file.
    facade.SelectPrinter(Printer::ZerinUltrafine);
    EXPECT_EQ(facade.FillPowerRowByEnum(Code::E1, Resin::L_CLEAR, 0.1, 0, 0), original);
    EXPECT_EQ(facade.LevelTables()->Columns(1).size(), 6u);
}

TEST(ResinSettingsFacade, BadParameterFileChangesNothing) {
    ResinSettingsFacade facade;
    const V original = facade.FillPowerRowByEnum(Code::A1, Resin::L_CLEAR, 0.1, 0, 0);
    std::string values;
    for (int i = 0; i < 17; ++i) values += ",1";
    // The 17 values match the row length of the printer selected at the start; a row of another
    // length would be skipped.
    const std::string goodPower =
        "PowerTable\n1\nA1,L_CLEAR,0.1,QUALITY_STANDARD,0,17" + values + "\n";
    // In order: an empty file, a file without a PowerTable part, a level row with three numbers
    // instead of four before a good power part, and a good file.
    const std::string texts[] = {
        "",                                                           // 2
        "SlicingJudgeLevelTable\n0\n",                                // 3
        "SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3\n" + goodPower,  // 2
        "SlicingJudgeLevelTable\n0\n" + goodPower + "E1\n" +
            "PowerTable\n",  // the first marker wins; still good
    };
    const int codes[] = {2, 3, 2, 0};
    for (int i = 0; i < 3; ++i) {
        TempFile file(texts[i]);
        EXPECT_EQ(facade.ApplyParameterFile(file.Path()), codes[i]);
        // The third text holds a valid power row that would change this result, so nothing may be
        // stored until the whole file has been read.
        EXPECT_EQ(facade.FillPowerRowByEnum(Code::A1, Resin::L_CLEAR, 0.1, 0, 0), original);
        EXPECT_EQ(facade.LevelTables()->Columns(1).size(), 6u);
    }
    // A file that cannot be opened has its own code, 1, apart from the codes 2 and 3 for bad
    // content.
    EXPECT_EQ(facade.ApplyParameterFile("/nonexistent/file"), 1);
    TempFile good(texts[3]);
    EXPECT_EQ(facade.ApplyParameterFile(good.Path()), 0);
    // Parentheses matter: V(17, 1) is seventeen ones, while V{17, 1} would be two numbers.
    EXPECT_EQ(facade.FillPowerRowByEnum(Code::A1, Resin::L_CLEAR, 0.1, 0, 0), V(17, 1));
    // A good file with a level table count of 0 empties the level tables instead of keeping the
    // built-in ones.
    EXPECT_TRUE(facade.LevelTables()->Columns(1).empty());
}

TEST(ResinSettingsFacade, ClosedFacadeAnswersEmptyAndSelectsNothing) {
    ResinSettingsFacade facade;
    // After this the facade has no collection or tables, and the queries below must cope with that
    // instead of reaching into them.
    facade.Close();
    EXPECT_FALSE(facade.SelectPrinterByName("Arvo120 vR"));
    EXPECT_EQ(facade.FillResinList(), V{});
    EXPECT_EQ(facade.FillLayerHeights(Resin::L_CLEAR, Code::A1, 1, 1), D{});
    EXPECT_EQ(facade.FillPowerRowByStr("A1", "L_CLEAR", 0.1, 0, 0), V{});
    EXPECT_EQ(facade.PowerTableLength(), 0);
    EXPECT_EQ(facade.QualityIndex2("A1", "L_CLEAR", 0.1, 0), -1);
    const std::vector<int>* columns[4] = {};
    EXPECT_FALSE(facade.Threshold("M1", "L_BLACK", 0.1, 0, columns));
    TempFile file("SlicingJudgeLevelTable\n0\nPowerTable\n0\n");
    // The file is still read and judged, so the result is 0 although there is nothing to apply it
    // to.
    EXPECT_EQ(facade.ApplyParameterFile(file.Path()), 0);
    // Callers that use the level tables directly need a null check after Close.
    EXPECT_EQ(facade.LevelTables(), nullptr);
}
