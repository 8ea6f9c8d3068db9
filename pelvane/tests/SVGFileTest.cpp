#include "Jovvxn/SVGFile.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

namespace {

const char* LastLine() {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto f = reinterpret_cast<const char* (*)()>(library.resolve("fake_slicer_last_line"));
    return f ? f() : "";
}

void ConfigureSlicer(int failCall, bool hold) {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto f = reinterpret_cast<void (*)(int, bool)>(library.resolve("fake_slicer_set"));
    ASSERT_NE(f, nullptr);
    f(failCall, hold);
}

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
    const QString thirds = binding.BuildArguments(1.0 / 30, "\"/a b.stl\"", "/x\"y.svg");
    EXPECT_TRUE(thirds.contains(" -layer_height 0.0333333 -first_layer_height 0.0333333 "));
    EXPECT_TRUE(thirds.endsWith(" \"/x\\\"y.svg\" \"/a b.stl\""));
}

TEST(SVGFile, MissingOrUnloadableLibraryThrows) {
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
    SVGFile binding(0.05, NoExportsLibraryPath());
    EXPECT_FALSE(binding.Slice("a", "b", nullptr, nullptr, 0));
    EXPECT_FALSE(binding.StopSlice());
}
