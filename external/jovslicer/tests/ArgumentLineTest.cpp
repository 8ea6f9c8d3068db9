/*
 * Feeds whole argument lines to ParseArguments and compares the heights, output path and threshold
 * rows that come back. The cases sit in one table, and a single loop runs the same checks on each,
 * so a new spelling of the line needs only a new entry.
 */
#include "ArgumentLine.h"

#include <gtest/gtest.h>

namespace jovslicer {
namespace {

// Expected limits at one position of the three lists: 800;900; for the width puts 800 in row 0 and
// 900 in row 1.
struct Row {
    int width, single, total;
};

struct Case {
    const char* name;
    const char* line;
    double layerHeight, firstLayerHeight;
    const char* output;
    std::vector<Row> rows;
};

TEST(ArgumentLine, ReadsTheLinesOfBothBindingsAndToleratesOddSpacing) {
    const Case cases[] = {
        {"plain binding",
         " -svg -materialid 0 -print-type sla -layer_height 0.05 -first_layer_height 0.05 -ojov "
         "\"/tmp/a b/model0.svg\" \"/tmp/a b/model0.stl\"",
         0.05,
         0.05,
         "/tmp/a b/model0.svg",
         {}},
        {"smart peeling, double spaces",
         "  -svg  -materialid 0 -print-type sla -layer_height 0.0333333 -first_layer_height "
         "0.0333333  -fp_max_width 800;900;  -fp_max_single_area 1500;1600;  "
         "-fp_max_total_area 20000;30000;  -fp_max_polygon_distance 0  -ojov  \"/t/m.svg\" "
         "\"/t/m.stl\"",
         0.0333333,
         0.0333333,
         "/t/m.svg",
         {{800, 1500, 20000}, {900, 1600, 30000}}},
        {"empty limit values",
         "  -svg  -layer_height 0.1 -fp_max_width   -fp_max_single_area   -fp_max_total_area   "
         "-fp_max_polygon_distance 0  -ojov  \"x.svg\" \"x.stl\"",
         0.1,
         0.1,
         "x.svg",
         {}},
        {"escaped quote in a path",
         "-layer_height 0.1 -ojov \"/t/a\\\"b.svg\" \"s.stl\"",
         0.1,
         0.1,
         "/t/a\"b.svg",
         {}},
        {"unquoted path, tabs, first layer",
         "-ojov\t/t/x.svg -layer_height 0.05 "
         "-first_layer_height 0.1",
         0.05,
         0.1,
         "/t/x.svg",
         {}},
        {"unterminated quote",
         "-layer_height 0.05 -ojov \"/t/x y.svg",
         0.05,
         0.05,
         "/t/x y.svg",
         {}},
        {"rows of unequal length, a bad entry",
         "-fp_max_width 800;900; -fp_max_single_area 1500; -fp_max_total_area x;7 -ojov o.svg",
         0,
         0,
         "o.svg",
         {{800, 1500, 0}, {900, 0, 7}}},
        {"nothing usable", "-layer_height -ojov", 0, 0, "", {}},
        {"quoted dash is a value",
         "-ojov \"-out.svg\" -layer_height 1e-1",
         0.1,
         0.1,
         "-out.svg",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceOptions o = ParseArguments(c.line);
        EXPECT_DOUBLE_EQ(o.layerHeight, c.layerHeight);
        // A line without -first_layer_height expects the layer height here too: 0.1 alone gives
        // 0.1 for both, and no usable layer height gives 0 for both.
        EXPECT_DOUBLE_EQ(o.firstLayerHeight, c.firstLayerHeight);
        EXPECT_EQ(o.outputPath, c.output);
        // Fatal on a mismatch, since the loop below indexes the parsed rows by the expected count.
        // A short list does not cut the rows: widths 800;900; with areas 1500; and x;7 make two
        // rows, where the missing and the unreadable entries are 0.
        ASSERT_EQ(o.thresholds.size(), c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(o.thresholds[r].maxWidth, c.rows[r].width) << r;
            EXPECT_EQ(o.thresholds[r].maxSingleArea, c.rows[r].single) << r;
            EXPECT_EQ(o.thresholds[r].maxTotalArea, c.rows[r].total) << r;
        }
    }
}

}  // namespace
}  // namespace jovslicer
