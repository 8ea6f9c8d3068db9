// tools/make-job (pelvane-make-job beside the tests): its usage, the
// arguments it refuses, several models and the calibration file, and two runs
// at once, each in a temporary folder of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Jovvxn/VexanFileReader.h"
#include "PrintJobFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/MeshFixtures.h"
#include "testing/SmallMount.h"
#include "testing/TimeScale.h"

namespace {

// exitCode keeps its -1 when the tool does not start, times out or crashes, so such a run cannot
// pass for one of the exit codes the tests expect, which run from 0 to 4.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Returns as soon as the process is started, so a test can have two runs going at once. The caller
// owns the process and hands it to FinishRun, which deletes it.
QProcess* Start(const QStringList& args,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment);
    process->start(PathCombine(GetApplicationDirPath(), "pelvane-make-job"), args);
    return process;
}

// Waits for the run, collects both of its streams and deletes the process, so the pointer is dead
// afterwards. A process still running when the wait gives up is killed by the QProcess destructor.
ToolRun FinishRun(QProcess* process) {
    ToolRun run;
    if (process->waitForFinished(jov::testing::ScaledMs(120000)) &&
        process->exitStatus() == QProcess::NormalExit)
        run.exitCode = process->exitCode();
    // The output is read even after a failed wait, so that a test's failure message can show what
    // the tool said. It has to be copied before the delete, since the process holds the buffers.
    run.out = QString::fromLocal8Bit(process->readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process->readAllStandardError());
    delete process;
    return run;
}

ToolRun MakeJob(const QStringList& args) {
    return FinishRun(Start(args));
}

// A closed box standing on z = 0, as a soup of 12 triangles with 9 floats each, 108 in all. It
// expects x0 < x1, y0 < y1 and z1 > 0; otherwise the faces no longer point outward.
QVector<float> Box(float x0, float y0, float x1, float y1, float z1) {
    const float c[8][3] = {{x0, y0, 0},  {x1, y0, 0},  {x1, y1, 0},  {x0, y1, 0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them. Each triangle is wound
    // counter-clockwise seen from outside: {0, 2, 1} faces down and {4, 5, 6} faces up.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QVector<float> soup;
    for (const auto& f : faces)
        for (int k : f) soup << c[k][0] << c[k][1] << c[k][2];
    return soup;
}

// Gives each test a temporary folder of its own for models and jobs, removed together with the
// fixture.
class MakeJobTool : public ::testing::Test {
  protected:
    // Writes the soup as a binary STL and returns its path. The file closes when it goes out of
    // scope, so the data is on disk before a tool run opens it.
    QString Stl(const char* name, const QVector<float>& soup) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(printjob::BinaryStl(soup));
        return path;
    }
    // Only names a path and creates nothing, so a file found there after a run was written by the
    // tool.
    QString Job(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

}  // namespace

// Reads the help first, then goes through the refusals, and at last takes a layer height from a
// refusal's own list and builds with it.
TEST_F(MakeJobTool, HelpListsThePrintersAndBadArgumentsAreRefusedWithWhatIsOffered) {
    const ToolRun help = MakeJob({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("usage: make-job MODEL... --printer NAME"))
        << help.out.toStdString();
    for (const char* name : {"\"Zerin Ultrafine\"", "\"Arvo120 vR\"", "\"Zerin 1.0A\""})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(name))) << name;
    // Printers the formatting library makes no job for are not offered as
    // printers: they are named apart, with the reason.
    const QString offeredPrinters =
        help.out.section(QStringLiteral("Printers:"), 1).section(QStringLiteral("Known to"), 0, 0);
    // section(marker, 1) is the text after the first marker. It is empty if the marker is missing,
    // and then the checks for the names set apart fail.
    const QString apart = help.out.section(QStringLiteral("makes no print job for:"), 1);
    // The quotes are part of the search: without the closing one, Zerin 1.0 would also be found
    // inside "Zerin 1.0A", which is offered.
    for (const char* name : {"\"Zerin 1.0\"", "\"Durano3400 vR\""}) {
        EXPECT_FALSE(offeredPrinters.contains(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(apart.contains(QString::fromLatin1(name))) << name;
    }

    const QString cube = Stl("cube.stl", Box(0, 0, 10, 10, 2));
    // The job path has to be the last argument of a case, because the loop checks args.last() for
    // a file that must not exist.
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* says;
    };
    // Refused arguments end with 1, a model that does not fit with 4. The long box is too large in
    // x alone: 300 mm against 64, while 20 and 10 mm are within 40 and 120. The layer heights
    // include values that are no usable number, which must get the list of offers like any other
    // wrong height. The last case passes an STL as the calibration file.
    const Case cases[] = {
        {"Arvo120 without a calibration file",
         {cube, "--printer", "Arvo120 vR", Job("a.vxn")},
         1,
         "--dcf FILE"},
        {"layer height 1000",
         {cube, "--printer", "Zerin Ultrafine", "--layer-height", "1000", Job("b.vxn")},
         1,
         "offers: "},
        {"layer height 1e-9",
         {cube, "--printer", "Zerin Ultrafine", "--layer-height", "1e-9", Job("b.vxn")},
         1,
         "offers: "},
        {"layer height 1e308",
         {cube, "--printer", "Zerin Ultrafine", "--layer-height", "1e308", Job("b.vxn")},
         1,
         "offers: "},
        {"layer height nan",
         {cube, "--printer", "Zerin Ultrafine", "--layer-height", "nan", Job("b.vxn")},
         1,
         "offers: "},
        {"layer height inf",
         {cube, "--printer", "Zerin Ultrafine", "--layer-height", "inf", Job("b.vxn")},
         1,
         "offers: "},
        {"larger than the build volume",
         {Stl("long.stl", Box(0, 0, 300, 20, 10)), "--printer", "Zerin Ultrafine", Job("c.vxn")},
         4,
         "300.0 x 20.0 x 10.0 mm, larger than the Zerin Ultrafine's build volume of 64.0 x 40.0 x "
         "120.0 mm"},
        {"a printer the formatting library makes no job for",
         {cube, "--printer", "Zerin 1.0", Job("e.vxn")},
         1,
         "the formatting library makes no print job for the Zerin 1.0"},
        {"a calibration file of no calibration",
         {cube, "--printer", "Arvo120 vR", "--dcf", cube, Job("d.vxn")},
         1,
         "is not a valid calibration file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = MakeJob(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // The reason is looked for in the error stream, not in the standard output where the help
        // goes.
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.args.last()));
    }
    // The refused layer height names the ones offered, an offered one builds.
    const ToolRun offered =
        MakeJob({cube, "--printer", "Zerin Ultrafine", "--layer-height", "1000", Job("b.vxn")});
    // Cuts the list out of the message: what follows "offers: ", without the line end. The first
    // entry before ", " is then passed back exactly as printed.
    const QString list = offered.err.section(QStringLiteral("offers: "), 1).trimmed();
    ASSERT_FALSE(list.isEmpty());
    const QString height = list.section(QStringLiteral(", "), 0, 0);
    const ToolRun built =
        MakeJob({cube, "--printer", "Zerin Ultrafine", "--layer-height", height, Job("b.vxn")});
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
    // The refusals above were checked to leave no b.vxn, so this one comes from the run just made.
    EXPECT_TRUE(QFile::exists(Job("b.vxn")));
}

TEST_F(MakeJobTool, BuildsSeveralModelsSideBySideAndTheArvo120WithItsCalibrationFile) {
    const QString a = Stl("a.stl", Box(0, 0, 20, 20, 3));
    const QString b = Stl("b.stl", Box(0, 0, 20, 20, 3));
    const ToolRun two = MakeJob({a, b, "--printer", "Zerin Ultrafine", Job("two.vxn")});
    ASSERT_EQ(two.exitCode, 0) << two.err.toStdString();
    // The printer type belongs to the whole test process, not to the reader, so the present one is
    // kept here and put back at the end.
    const int savedType = PrinterSetting::Instance().GetPrinterType();
    PrinterSetting::Instance().SetPrinterType(4);
    {
        // The block ends the reader before the next run and before the printer type is put back.
        VexanFileReader reader;
        ASSERT_EQ(reader.Load(Job("two.vxn")), 0);
        PrintJobSummary summary;
        // Each box is 20 x 20 x 3 mm. One on the other they would give 20 + 20 = 40 for x and y
        // together; next to each other they give at least 20 + 40 = 60.
        reader.GetPrintSummary(summary);
        // Side by side, not one on the other: the box holds both.
        EXPECT_GT(summary.xSizeMm + summary.ySizeMm, 40.0f);
        // Both boxes stand at the same level, so the job is as high as one of them; stacked they
        // would reach 6 mm.
        EXPECT_NEAR(summary.zSizeMm, 3.0f, 1e-3);
    }
    // PELVANE_SOURCE_DIR must be a string literal, since it is joined to the rest of the path at
    // compile time.
    const QString dcf = QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/calibration.dcf");
    const ToolRun arvo = MakeJob({a, "--printer", "Arvo120 vR", "--dcf", dcf, Job("arvo.vxn")});
    EXPECT_EQ(arvo.exitCode, 0) << arvo.err.toStdString();
    EXPECT_TRUE(QFile::exists(Job("arvo.vxn")));
    PrinterSetting::Instance().SetPrinterType(savedType);
}

TEST_F(MakeJobTool, TwoRunsAtOnceBothBuildAndLeaveNoTemporaryFolder) {
    const QString model = Stl("m.stl", Box(0, 0, 20, 20, 4));
    // Folders of other runs may already be there, so the test compares the list before and after
    // instead of asking for an empty one.
    const QStringList before =
        QDir(GetTempFolderPath()).entryList({QStringLiteral("job-*")}, QDir::Dirs);
    // Whether two runs get in each other's way depends on timing, so the pair is run three times.
    for (int round = 0; round < 3; ++round) {
        // Both processes are started before either is waited for, which makes them overlap. They
        // share the model and differ in the job file.
        QProcess* first =
            Start({model, "--printer", "Zerin Ultrafine", "--threads", "1", Job("1.vxn")});
        QProcess* second =
            Start({model, "--printer", "Zerin Ultrafine", "--threads", "1", Job("2.vxn")});
        const ToolRun one = FinishRun(first), other = FinishRun(second);
        EXPECT_EQ(one.exitCode, 0) << round << one.err.toStdString();
        EXPECT_EQ(other.exitCode, 0) << round << other.err.toStdString();
    }
    EXPECT_EQ(QDir(GetTempFolderPath()).entryList({QStringLiteral("job-*")}, QDir::Dirs), before);
    // A layer file directly in the shared folder would mean that a run worked outside its own job
    // folder, where the other run could overwrite it.
    EXPECT_FALSE(QFile::exists(PathCombine(GetTempFolderPath(), "model0.svg")));
}

// A disk that fills while the job is built fails the build with the
// disk-full error, whichever step meets it (the project save, the layers,
// the job file): no abort, no job, nothing of the build left behind. With
// the room back the same build lands.
TEST_F(MakeJobTool, ADiskThatFillsDuringTheBuildFailsItWithTheDiskFullError) {
    // The mount has 16 << 20 bytes, which is 16 MiB. Where it cannot be made the test is skipped
    // with the reason.
    std::string why;
    auto mount = jov::testing::SmallMount::Make(16 << 20, &why);
    if (!mount) GTEST_SKIP() << why;
    // The models stay in the fixture's folder, off the small mount, so that they neither use up
    // its room nor show in the listing of what is left.
    const QString sphere = dir.filePath("sphere.stl");
    const QString bracket = dir.filePath("bracket.stl");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(sphere.toStdString(),
                                             jov::testing::SphereWithTriangles(14, 40000)));
    ASSERT_TRUE(jov::testing::WriteBinaryStl(bracket.toStdString(), jov::testing::LShape(16, 12)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Puts the tool's data folders on the small mount, next to the job file, so that its temporary
    // files run out of room too.
    environment.insert("JOV_DATA_DIR", QString::fromStdString(mount->File("data")));
    const QString out = QString::fromStdString(mount->File("job.vxn"));
    const QStringList args{sphere, bracket, "--printer", "Zerin Ultrafine", out};
    // The data folders, made before the disk fills.
    ASSERT_EQ(FinishRun(Start({"--help"}, environment)).exitCode, 0);
    const QString temp =
        QString::fromStdString(mount->File("data")) + "/Quorvix Inc/Pelvane Zerin/12.01.15.1/Temp";
    // Listing a folder that does not exist gives an empty list, so with a wrong path here the
    // check for left job folders would pass without testing anything.
    ASSERT_TRUE(QDir(temp).exists());
    // The amounts of free room, from 32 KiB to 5 MiB, let the disk fill at different points of the
    // build.
    for (const std::uint64_t freeKb : {32, 1024, 3072, 5120}) {
        SCOPED_TRACE(freeKb);
        ASSERT_TRUE(mount->Fill(freeKb * 1024));
        const ToolRun run = FinishRun(Start(args, environment));
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("make-job: error 0x4005")) << run.err.toStdString();
        // The C++ runtime prints these words when an exception is not caught.
        EXPECT_FALSE(run.err.contains("terminate called"));
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(QDir(temp).entryList({"job-*"}, QDir::Dirs), QStringList());
        // Lists files at the top of the mount only, hidden ones included. The filler is the test's
        // own and is taken off the list.
        QStringList left =
            QDir(QString::fromStdString(mount->Path())).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        EXPECT_EQ(left, QStringList()) << left.join(' ').toStdString();
        // Gives the room back, so that each round starts alike and the build after the loop has
        // the whole mount.
        mount->Unfill();
    }
    const ToolRun room = FinishRun(Start(args, environment));
    EXPECT_EQ(room.exitCode, 0) << room.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

// A process that may map too little (ulimit -v) ends with the memory error
// of the step that meets it, the import's 0x2004 or the job's 0x4009: no
// abort, no failed slice, no thread the OpenMP runtime cannot make.
TEST_F(MakeJobTool, AProcessLimitedInMemoryEndsWithTheMemoryError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // Clang tells of its sanitizers through __has_feature. The check is nested because a
    // preprocessor without it could not parse the call, even behind a defined() in the same
    // condition.
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#endif
#endif
    const QString sphere = dir.filePath("sphere.stl");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(sphere.toStdString(),
                                             jov::testing::SphereWithTriangles(14, 40000)));
    const QString tool = PathCombine(GetApplicationDirPath(), "pelvane-make-job");
    for (const int limitMb : {350, 500, 700}) {
        SCOPED_TRACE(limitMb);
        auto* process = new QProcess;
        // The limit has to be set inside the new process, so a shell sets it and then becomes the
        // tool through exec, which keeps the limit. The tool's path arrives as $0 and its
        // arguments as "$@", so no quoting is needed. ulimit -v counts in KiB: 350 MB becomes
        // 358400.
        process->start(
            "/bin/sh",
            {"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitMb * 1024), tool,
             sphere, "--printer", "Zerin Ultrafine", Job("m.vxn")});
        const ToolRun run = FinishRun(process);
        // Which step meets it depends on how much the process maps already.
        const bool atImport = run.exitCode == 2 && run.err.contains("(code 8196)");
        // The two steps report differently: the import ends with 2 and prints its code in decimal,
        // 8196 being 0x2004, while the job ends with 3 and prints hexadecimal.
        const bool atJob = run.exitCode == 3 && run.err.contains("make-job: error 0x4009");
        EXPECT_TRUE(atImport || atJob) << run.exitCode << "\n" << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("terminate called"));
        // The GNU OpenMP runtime starts its own error messages with this name, for example when it
        // cannot create a thread.
        EXPECT_FALSE(run.err.contains("libgomp"));
        EXPECT_FALSE(QFile::exists(Job("m.vxn")));
    }
}
