// The smart-peeling slicer line and the free-space check before a job.
#include "Jovvxn/SvgFile_SmartPeeling.h"

#include <gtest/gtest.h>

#include <QStorageInfo>

#include "BindingTestSupport.h"
#include "Jovvxn/DiskSpaceChecker.h"

// Each row holds a width, a single area and a total area. The rows are turned into columns: one
// option per limit, with a semicolon after every value, so 800 and 900 become "800;900;".
TEST(SvgFile_SmartPeeling, ArgumentsCarryTheLimitsOfEveryRow) {
    const SvgFile_SmartPeeling binding(0.05, {{800, 1500, 20000}, {900, 1600, 30000}},
                                       TestLibraryPath("pelvane_test_fakeslicer"));
    // The model is passed first and the output second, but the line names the output first, right
    // after -ojov.
    EXPECT_EQ(binding.BuildArguments(0.05, QStringLiteral("/tmp/model0.stl"),
                                     QStringLiteral("/tmp/model0.svg")),
              QStringLiteral("  -svg  -materialid 0 -print-type sla -layer_height 0.05"
                             " -first_layer_height 0.05  -fp_max_width 800;900;"
                             "  -fp_max_single_area 1500;1600;  -fp_max_total_area 20000;30000;"
                             "  -fp_max_polygon_distance 0  -ojov "
                             " \"/tmp/model0.svg\" \"/tmp/model0.stl\""));
    // Without rows the three options stay in the line with empty lists.
    const SvgFile_SmartPeeling none(0.1, {}, TestLibraryPath("pelvane_test_fakeslicer"));
    // A quote inside a file name is escaped with a backslash, so it does not end the quoted
    // argument early.
    EXPECT_EQ(none.BuildArguments(0.1, QStringLiteral("a.stl"), QStringLiteral("a\"b.svg")),
              QStringLiteral("  -svg  -materialid 0 -print-type sla -layer_height 0.1"
                             " -first_layer_height 0.1  -fp_max_width   -fp_max_single_area "
                             "  -fp_max_total_area   -fp_max_polygon_distance 0  -ojov "
                             " \"a\\\"b.svg\" \"a.stl\""));
    // The constructor itself throws, and it throws a plain C string, so a handler for
    // std::exception would not catch it.
    EXPECT_THROW(SvgFile_SmartPeeling(0.05, {}, TestLibraryPath("no_such_slicer")), const char*);
}

TEST(DiskSpaceChecker, NeedsAThousandMegabytesOnBothVolumes) {
    const QString folder = QDir::tempPath();
    // A megabyte here is 1024 * 1024 bytes, rounded down by the integer division.
    const std::int64_t free = QStorageInfo(folder).bytesAvailable() / 1048576;
    EXPECT_EQ(DiskSpaceChecker::FreeSpaceMB(folder), free);
    // A folder that cannot be measured counts as having no space, so the check then refuses the
    // job.
    EXPECT_EQ(DiskSpaceChecker::FreeSpaceMB(QString()), 0);
    EXPECT_EQ(DiskSpaceChecker::FreeSpaceMB(QStringLiteral("/no/such/volume/at/all")), 0);
    // A bare file name has no folder to measure.
    EXPECT_FALSE(DiskSpaceChecker(QStringLiteral("job.vxn")).IsSpaceSufficient());
    EXPECT_EQ(DiskSpaceChecker(QStringLiteral("job.vxn")).RequiredMB(), 1000);
    // /proc has nothing free, whatever the temporary folder has.
    EXPECT_FALSE(DiskSpaceChecker(QStringLiteral("/proc/job.vxn")).IsSpaceSufficient());
}
