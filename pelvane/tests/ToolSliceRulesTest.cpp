/*
 * Checks the rules behind the slice page without a window: which rows show, when slicing is
 * enabled, when missing supports raise a question and how a layer height reads. One table-driven
 * routine holds the cases. The two tests run it once expecting a decimal point and once under a
 * German locale, where only the expected height texts differ.
 */
#include "GermanDesktop.h"
#include "View/ToolBar/ToolSliceRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace ToolSliceRules;

void CheckAll(bool german) {
    struct RowCase {
        int type;
        bool calibration, quality;
    } const rows[] = {{5, true, true},  {2, false, false}, {12, false, true}, {1, false, true},
                      {4, false, true}, {8, false, true},  {0, false, true}};
    for (const RowCase& r : rows) {
        const Rows got = RowsFor(r.type);
        EXPECT_EQ(got.calibration, r.calibration) << r.type;
        EXPECT_EQ(got.quality, r.quality) << r.type;
    }

    // One flag per visible model, true when it lies outside the build area. An empty list disables
    // slicing, and so does a single true among three.
    struct SliceCase {
        QList<bool> outside;
        bool enabled;
    } const slices[] = {{{}, false},
                        {{false}, true},
                        {{true}, false},
                        {{false, false, false}, true},
                        {{false, true, false}, false}};
    for (const SliceCase& s : slices)
        EXPECT_EQ(SliceEnabled(s.outside), s.enabled) << s.outside.size();

    EXPECT_TRUE(AsksAboutSupports(0, false));
    EXPECT_FALSE(AsksAboutSupports(0, true));
    for (int tank : {1, 2, 3, -1}) {
        EXPECT_FALSE(AsksAboutSupports(tank, false)) << tank;
        EXPECT_FALSE(AsksAboutSupports(tank, true)) << tank;
    }

    // In the desktop's form: the German one has the decimal comma.
    const struct {
        // The last height is cut to six significant digits, while 0.1 gains no padding zeros.
        double mm;
        const char* english;
        const char* german;
    } heights[] = {{0.05, "0.05 mm", "0,05 mm"},
                   {0.1, "0.1 mm", "0,1 mm"},
                   {0.025, "0.025 mm", "0,025 mm"},
                   {0.0123456789, "0.0123457 mm", "0,0123457 mm"}};
    for (const auto& h : heights)
        EXPECT_EQ(LayerHeightText(h.mm), german ? h.german : h.english) << h.mm;
}

}  // namespace

TEST(ToolSliceRules, RowsSliceButtonAndSupportQuestion) {
    CheckAll(false);
}

TEST(ToolSliceRules, UnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckAll(true);
}
