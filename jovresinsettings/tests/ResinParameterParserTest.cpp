/*
 * Feeds texts through temporary files to ResinParameterParser and checks both the code that Read
 * returns and what the getters answer afterwards. In these cases Read gives 0 for an accepted
 * text, 1 for a path it cannot read, 2 for a fault in the judge-level section and 3 for one in the
 * power section. ReadText writes and reads a text, and Replace derives variants of kSmallFile, so
 * a change to that constant shifts the expected line counts, rows and powers. A test that queries
 * tables must pass its own parser, because ReadText otherwise fills a local one that ends with the
 * call.
 */
#include "jovresinsettings/ResinParameterParser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "JudgeLevelTables.h"
#include "TempFile.h"

using JovResin::JudgeLevelTables;
using JovResin::ResinParameterParser;
using JovResinTest::TempFile;

namespace {

// The 1 under each marker announces one table. The 2 that opens the judge-level header announces
// two rows of four integers, and the 3 in the power row announces the three values 10, 20 and 30.
const char* const kSmallFile =
    "SlicingJudgeLevelTable\n"
    "1\n"
    "2, M1, L_BLACK, 0.1, QUALITY_STANDARD\n"
    "0, 0, 0, 0\n"
    "10, 350, 700, 0\n"
    "PowerTable\n"
    "1\n"
    "E1, L_CLEAR, 0.1, QUALITY_STANDARD, 0, 3, 10, 20, 30\n";

// The temporary file object lives until Read has returned and is destroyed with the call, so later
// getters must answer from what the parser itself holds.
int ReadText(const std::string& text, ResinParameterParser* parser = nullptr) {
    TempFile file(text);
    ResinParameterParser local;
    return (parser ? parser : &local)->Read(file.Path());
}

// Changes the first occurrence only. The searched text must be present: otherwise find gives npos
// and std::string::replace throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

TEST(ResinParameterParser, ReadsTheSmallFile) {
    ResinParameterParser parser;
    EXPECT_EQ(ReadText(kSmallFile, &parser), 0);
    EXPECT_EQ(parser.GetNumberOfLines(), 8);
    EXPECT_EQ(parser.GetLine(2), "2, M1, L_BLACK, 0.1, QUALITY_STANDARD");
    // Valid indexes run from 0 to 7 here, so -1 and 8 probe both sides of the range and give an
    // empty string.
    EXPECT_EQ(parser.GetLine(-1), "");
    EXPECT_EQ(parser.GetLine(parser.GetNumberOfLines()), "");
    // The first five fields form the key. The answer joins the values with commas, without the
    // blanks of the file and without the leading count 3.
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,20,30");
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "1"), "");
}

TEST(ResinParameterParser, AcceptsLineEndingsAndCommentsAnywhere) {
    std::string crlf;
    for (char c : std::string(kSmallFile)) {
        // Only line feeds get a carriage return in front, which turns each line end into CRLF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string noFinalFeed(kSmallFile);
    // Leaves the power row as a last line without a line end; it must still be read.
    noFinalFeed.pop_back();
    // The comment and the blank lines stand between a table header and its first row, so counting
    // one of them as a row would break the announced two.
    const std::string commented =
        Replace(kSmallFile, "0, 0, 0, 0\n", "; a comment\n\n  \t\n0, 0, 0, 0\n");
    const std::string tabbedMarker = Replace(kSmallFile, "PowerTable\n", "\tPowerTable\t\n");
    for (const std::string& text : {crlf, noFinalFeed, commented, tabbedMarker}) {
        ResinParameterParser parser;
        EXPECT_EQ(ReadText(text, &parser), 0) << text;
        EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"),
                  "10,20,30");
    }
    ResinParameterParser parser;
    ReadText(crlf, &parser);
    // The stored line must have lost its carriage return, or this comparison would fail.
    EXPECT_EQ(parser.GetLine(0), "SlicingJudgeLevelTable");
}

TEST(ResinParameterParser, ReportsTheBadSection) {
    struct Case {
        std::string text;
        int code;
    };
    // Both sections are complete with a count of zero, so in the combined cases a fault can only
    // come from the other section.
    const std::string judge = "SlicingJudgeLevelTable\n0\n";
    const std::string power = "PowerTable\n0\n";
    // With both sections missing the answer is 2, so the judge-level fault wins; the order of the
    // sections in the file does not matter. A number needs only leading digits: 5x passes, x does
    // not, and 99999999999 fails because it exceeds a 32-bit int. One empty field after the fourth
    // judge value is accepted, but a blank in that place is refused. A power row must hold exactly
    // as many values as it announces: for a count of 2, one value or three both give 3.
    const Case cases[] = {
        {"", 2},
        {judge, 3},
        {judge + power, 0},
        {power + judge, 0},
        {"SlicingJudgeLevelTable \n0\n" + power, 2},  // a space is part of the marker
        {power + "SlicingJudgeLevelTable", 2},        // marker on the last line
        {"SlicingJudgeLevelTable\nx\n" + power, 2},
        {"SlicingJudgeLevelTable\n2,,,,\n1,a,b,c,d\n1,2,3,4\n1,e,f,g,h\n5,6,7,8\n" + power, 0},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d,extra\n1,2,3,4\n" + power, 0},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3,4,\n" + power, 0},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3,4, \n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3,4,,5\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c\n1,2,3,4\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\nx,a,b,c,d\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n2,a,b,c,d\n1,2,3,4\n" + power, 2},    // rows run past
        {"SlicingJudgeLevelTable\n2\n0,a,b,c,d\n0,a,b,c,d\n" + power, 2},  // duplicate key
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,x,3,4\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n99999999999,2,3,4\n" + power, 2},
        {"SlicingJudgeLevelTable\n1\n1,a,b,c,d\n5x,2,3,4\n" + power, 0},
        {"SlicingJudgeLevelTable\n-3\n" + power, 0},
        {judge + "PowerTable\n1\na,b,c,d,e,2,5\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e,2,5,6\n", 0},
        {judge + "PowerTable\n1\na,b,c,d,e,2,5,6,7\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e,x,5\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e,1,y\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e,2147483647,5\n", 3},
        {judge + "PowerTable\n1\na,b,c,d,e,-6\n", 3},
        {judge + "PowerTable\n2\na,b,c,d,e,1,5\n", 3},                 // rows run past
        {judge + "PowerTable\n2\na,b,c,d,e,1,5\na,b,c,d,e,1,6\n", 3},  // duplicate key
        {judge + "PowerTable", 3},
        {judge + "PowerTable\n0,,,\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadText(c.text), c.code) << c.text;
}

TEST(ResinParameterParser, RemovesWhitespaceInsideFields) {
    ResinParameterParser parser;
    // Blanks vanish even inside a field, so "L_CL EAR" is found as L_CLEAR and "1 0" becomes 10.
    // Power values come back as text: 05 keeps its zero and 5a its letter.
    ASSERT_EQ(ReadText("SlicingJudgeLevelTable\n0\nPowerTable\n1\n"
                       "E1 , L_CL EAR, 0.1, QUALITY_STANDARD, 0, 3, 1 0, 05, 5a\n",
                       &parser),
              0);
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,05,5a");
}

TEST(ResinParameterParser, CommentNeedsTheFirstCharacter) {
    // " ;" is not a comment, so the count line is no integer.
    EXPECT_EQ(ReadText("SlicingJudgeLevelTable\n ;x\n0\nPowerTable\n0\n"), 2);
}

TEST(ResinParameterParser, UnreadableFileKeepsThePreviousContent) {
    ResinParameterParser parser;
    ASSERT_EQ(ReadText(kSmallFile, &parser), 0);
    EXPECT_EQ(parser.Read("/nonexistent/folder/file.csv"), 1);
    // Needed only for its folder: first as a directory passed in place of a file, then as a place
    // for the fifo.
    TempFile folderOnly("");
    EXPECT_EQ(parser.Read(folderOnly.Folder()), 1);
    const std::string fifo = folderOnly.Folder() + "/fifo";
    // Opening a fifo for reading normally blocks until a writer appears, and this test has none,
    // so a plain open would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(parser.Read(fifo), 1);  // refused, not waited on
    // After three failed reads the eight lines and the powers of the first file are still there.
    EXPECT_EQ(parser.GetNumberOfLines(), 8);
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,20,30");
    // A bad file clears the old tables first.
    EXPECT_EQ(ReadText("nothing here\n", &parser), 2);
    // The refused text still replaces the stored lines: one line remains although Read returned 2.
    EXPECT_EQ(parser.GetNumberOfLines(), 1);
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "");
}

TEST(ResinParameterParser, CopiesAndMovesEverything) {
    // A copy holds its own tables: reading another file into the original
    // leaves it as it was, and the judge-level rows go with it.
    ResinParameterParser parser;
    ASSERT_EQ(ReadText(kSmallFile, &parser), 0);
    ResinParameterParser copy(parser);
    // The original changes after the copy was taken, so storage shared by the two would show up as
    // 11,21,31 in the copy.
    ASSERT_EQ(ReadText(Replace(kSmallFile, "10, 20, 30", "11, 21, 31"), &parser), 0);
    EXPECT_EQ(copy.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,20,30");
    ResinParameterParser moved(std::move(parser));
    EXPECT_EQ(moved.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "11,21,31");
    for (ResinParameterParser* p : {&copy, &moved}) {
        EXPECT_EQ(p->GetNumberOfLines(), 8);
        JudgeLevelTables tables;
        tables.ReplaceFrom(*p);
        // The expected 0 and 350 are the second values of the rows "0, 0, 0, 0" and "10, 350, 700,
        // 0".
        EXPECT_EQ(tables.Column(2, "M1", "L_BLACK", "0.1", "QUALITY_STANDARD"),
                  (std::vector<int>{0, 350}));
    }
    ResinParameterParser assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetLine(0), "SlicingJudgeLevelTable");
    EXPECT_EQ(assigned.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,20,30");
    // A parser moved from reads again.
    EXPECT_EQ(ReadText(kSmallFile, &parser), 0);
    EXPECT_EQ(parser.GetPowerTable("E1", "L_CLEAR", "0.1", "QUALITY_STANDARD", "0"), "10,20,30");
}
