/*
 * Checks the slicer binding from the argument line it builds, through loading, to what Slice and
 * StopSlice report. A fake slicer library, driven through exports resolved by name, can be told
 * which call fails and gives back the last line it received. The final test runs the jovslicer
 * library instead and reads its SVG back with SvgFileParser, so that slicer, parser and LayerCount
 * must agree.
 */
#include "Jovvxn/SVGFile.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QVector3D>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Jovvxn/SvgFileParser.h"
#include "View/ToolStepRules.h"

namespace {

// Destroying a QLibrary does not unload the library, so the returned text stays readable after
// this function ends and the fake keeps its state between calls. A missing export gives an empty
// string.
const char* LastLine() {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto f = reinterpret_cast<const char* (*)()>(library.resolve("fake_slicer_last_line"));
    return f ? f() : "";
}

// The assertion returns from this helper alone: without the export the test is marked failed but
// still runs on.
void ConfigureSlicer(int failCall, bool hold) {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto f = reinterpret_cast<void (*)(int, bool)>(library.resolve("fake_slicer_set"));
    ASSERT_NE(f, nullptr);
    f(failCall, hold);
}

// Slice has to build its line through the virtual BuildArguments for this suffix to reach the
// library.
class WithSuffix : public SVGFile {
  public:
    using SVGFile::SVGFile;
    QString BuildArguments(double h, const QString& stl, const QString& svg) const override {
        return SVGFile::BuildArguments(h, stl, svg) + QStringLiteral(" -fp_max_width 3");
    }
};

}  // namespace

TEST(SVGFile, ArgumentLineOutputBeforeInputWithSixDigits) {
    const SVGFile binding(0.05, TestLibraryPath("pelvane_test_fakeslicer"));
    EXPECT_EQ(binding.BuildArguments(0.05, "/t/model0.stl", "/t/model0.svg"),
              QStringLiteral(" -svg -materialid 0 -print-type sla -layer_height 0.05 "
                             "-first_layer_height 0.05 -ojov \"/t/model0.svg\" \"/t/model0.stl\""));
    // A path that arrives quoted ends up with one pair of quotes, and a quote inside a path is
    // escaped. 1/30 shows the six significant digits: 0.0333333.
    const QString thirds = binding.BuildArguments(1.0 / 30, "\"/a b.stl\"", "/x\"y.svg");
    EXPECT_TRUE(thirds.contains(" -layer_height 0.0333333 -first_layer_height 0.0333333 "));
    EXPECT_TRUE(thirds.endsWith(" \"/x\\\"y.svg\" \"/a b.stl\""));
}

TEST(SVGFile, MissingOrUnloadableLibraryThrows) {
    // The second path names a file that may exist but is no library, so finding the file is not
    // enough.
    for (const QString& path :
         {TestLibraryPath("no_such_slicer"), QStringLiteral("/etc/hostname")}) {
        try {
            SVGFile binding(0.05, path);
            FAIL() << "no exception for " << path.toStdString();
        } catch (const char* message) {
            EXPECT_STREQ(message, "Failed to load slicer lib.");
        }
    }
}

TEST(SVGFile, SliceHandsTheDerivedLineAndReportsTheResult) {
    ConfigureSlicer(2, false);
    WithSuffix binding(0.1, TestLibraryPath("pelvane_test_fakeslicer"));
    const double corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    // Counts are in triangles: 1 for these nine doubles, 12 for the 108 doubles of the box in the
    // last test.
    const int counts[1] = {1};
    const QString svg = QDir::temp().filePath(QStringLiteral("pelvane-svgfile-test.svg"));
    EXPECT_TRUE(binding.Slice("/t/m.stl", svg, corners, counts, 1));
    EXPECT_TRUE(QString::fromLocal8Bit(LastLine()).endsWith(" -fp_max_width 3"));
    EXPECT_FALSE(binding.Slice("/t/m.stl", svg, corners, counts, 1));  // the second call fails
    QFile::remove(svg);
    // No slice running: the request is still delivered.
    EXPECT_TRUE(binding.StopSlice());
}

TEST(SVGFile, MissingExportsCallNothing) {
    // A library that loads without the exports does not make the constructor throw; the calls
    // answer false.
    SVGFile binding(0.05, NoExportsLibraryPath());
    EXPECT_FALSE(binding.Slice("a", "b", nullptr, nullptr, 0));
    EXPECT_FALSE(binding.StopSlice());
}

TEST(SVGFile, TheSlicerCountsLayersAsTheSliderAndEndsWithMaterial) {
    // Boxes with float tops just above and below layer boundaries and in
    // the lower and upper half of a layer, sliced by the real slicer.
    struct Case {
        float top;
        double height;
    };
    // Widened to double, 10.05f is about 10.0500002, just above 201 layers of 0.05, while 0.7f is
    // about 0.69999999, just below 7 layers of 0.1. 10.04 and 10.01 end 0.8 and 0.2 of the way
    // into a layer.
    const Case cases[] = {{10.05f, 0.05}, {12.35f, 0.05}, {10.0f, 0.05}, {0.7f, 0.1},
                          {10.04f, 0.05}, {10.01f, 0.05}, {4.35f, 0.05}, {199.95f, 0.05},
                          {25.3f, 0.1},   {3.0f, 0.025},  {0.3f, 0.1},   {1.2345f, 0.025}};
    const QString svg = QDir::temp().filePath(QStringLiteral("pelvane-svgfile-count.svg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " at " + std::to_string(c.height));
        const float lo = 2, hi = 12;
        const float v[8][3] = {{lo, lo, 0},     {hi, lo, 0},     {hi, hi, 0},     {lo, hi, 0},
                               {lo, lo, c.top}, {hi, lo, c.top}, {hi, hi, c.top}, {lo, hi, c.top}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        QVector<double> corners;
        for (const auto& f : faces)
            for (int k : f)
                for (int a = 0; a < 3; ++a) corners << double(v[k][a]);
        const int counts[1] = {12};
        SVGFile binding(c.height, TestLibraryPath("jovslicer"));
        ASSERT_TRUE(binding.Slice("/t/m.stl", svg, corners.constData(), counts, 1));
        SvgFileParser parser;
        parser.SetModelOrigins({QVector3D()});
        ASSERT_TRUE(parser.Parse({svg}, false));
        EXPECT_EQ(parser.GetLayerCount(), LayerCount(double(c.top), c.height));
        ASSERT_GT(parser.GetLayerCount(), 0);
        // Matching counts alone would let an empty closing layer pass, so the last layer must hold
        // polygons.
        EXPECT_FALSE(parser.GetLayers().back().polygons.isEmpty());
    }
    QFile::remove(svg);
}
