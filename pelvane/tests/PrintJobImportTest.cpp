// A print-job file opened as a model: the import's choice of output by the
// embedded model, and the loader's two roads (binary STL and project).
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <thread>

#include "Common/PathHelper.h"
#include "ContainerHolder.h"
#include "IO/ImportModel.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/VexanLoader.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/VexanFileReader.h"
#include "ModelFileTestSupport.h"
#include "PrintJobFixture.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"
#include "ThreemfTestFiles.h"
#include "testing/TimeScale.h"

namespace {

// Holds what the import tests share: a temporary folder, a cube soup and helpers that write jobs.
// Printer type, reader wait times and loaded machine name outlive a test, so TearDown resets them.
struct PrintJobImport : testing::Test {
    jov::testing::TempFolder dir{"jobimport"};
    // Read while the fixture is constructed, before SetUp overwrites the setting.
    int savedType = PrinterSetting::Instance().GetPrinterType();
    QVector<float> soup = sceneedit::CubeSoup(10, 10, 10);

    void SetUp() override {
        // Type 5 is the one that accepts the "Arvo120 vR" jobs which Job writes by default; a job
        // for another printer is refused with 16394.
        PrinterSetting::Instance().SetPrinterType(5);
        VexanFileReader::SetWaitTimes(20, 5);
    }
    void TearDown() override {
        VexanFileReader::SetWaitTimes(1000, 100);
        PrinterSetting::Instance().SetPrinterType(savedType);
        // Loading a job for another printer leaves that printer's name behind, which a later test
        // would otherwise see.
        SetLoadedJobMachineName(QString());
    }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; the path
    // comes back even when writing failed.
    QString Job(const char* name, const QByteArray& model, const char* printer = "Arvo120 vR") {
        const QString path = ToQString(dir.File(name));
        EXPECT_TRUE(printjob::WriteJob(path, printer, model));
        return path;
    }
    // Packs two separate boxes as two build items, the count that the project test expects to read
    // back.
    QString ProjectJob() {
        Lib3mfFileBuilder builder;
        builder.AddBuildItem(builder.AddMesh(jov::testing::Box(0, 0, 0, 10, 20, 5)));
        builder.AddBuildItem(builder.AddMesh(jov::testing::Box(30, 0, 0, 40, 10, 10)));
        const std::string project = dir.File("scene.3mf");
        EXPECT_TRUE(builder.Write(project));
        const QString path = ToQString(dir.File("project.vxn"));
        EXPECT_TRUE(printjob::WriteProjectJob(path, "Arvo120 vR", ToQString(project)));
        return path;
    }
    // Lists the files in the shared temporary folder whose names start with adfsd. Tests compare
    // the list before and after a load, so files already there do no harm.
    static QStringList LeftProjectFiles() {
        return QDir(GetTempFolderPath()).entryList({"adfsd*"}, QDir::Files);
    }
};

TEST_F(PrintJobImport, TheEmbeddedModelChoosesTheOutput) {
    // Bytes of a ZIP package whose length happens to fit a binary STL of
    // one facet.
    QByteArray zip(134, '\0');
    // The signature that opens a ZIP local file header.
    zip.replace(0, 4, QByteArray("PK\x03\x04", 4));
    // Offset 80 is the low byte of the STL facet count. One facet needs 84 + 50 = 134 bytes,
    // exactly this array's length, so a check of count against size alone would take the package
    // for an STL.
    zip[80] = 1;
    QByteArray text = "solid cube\nendsolid cube\n";
    // One file and the answer expected for it. vertexList counts only when error is 0, since the
    // loop skips the type checks otherwise.
    struct Case {
        QString path;
        int error;
        bool vertexList;
    } cases[] = {
        {Job("stl.vxn", printjob::BinaryStl(soup)), 0, true},
        {Job("zip.vxn", zip), 0, false},
        {Job("text.vxn", text), 0, false},
        {Job("other.vxn", printjob::BinaryStl(soup), "Zerin Ultrafine"), 16394, false},
        {ToQString(dir.File("missing.vxn")), 16385, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ImportOutputChoice choice = MakeImportOutput(c.path);
        // The choice hands over a raw pointer; owning it here frees it on each pass, including the
        // early continue.
        std::unique_ptr<ImportOutputDataBase> output(choice.output);
        EXPECT_EQ(FORMAT_PRINT_JOB, choice.format);
        EXPECT_EQ(c.error, choice.errorCode);
        if (c.error != 0) {
            EXPECT_EQ(nullptr, output);
            continue;
        }
        // The two casts together pin the type: a vertex list for a binary STL, a 3MF reader for
        // the ZIP and text bytes.
        EXPECT_EQ(c.vertexList, qobject_cast<ImportOutputDataVertexList*>(output.get()) != nullptr);
        EXPECT_EQ(!c.vertexList, qobject_cast<ImportOutputData3mfReader*>(output.get()) != nullptr);
    }
}

// Opening a job checks it on a pool thread: while another thread holds the
// container (a job being sent) the import has started and the caller's
// thread goes on; the load follows the check, and a cancel meanwhile ends
// the import with its cancel alone.
TEST_F(PrintJobImport, AnImportChecksTheJobOffTheCallersThread) {
    const QString path = Job("stl.vxn", printjob::BinaryStl(soup));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "loaded");
        // Taken before the import starts, so the check cannot get through the container until
        // Release.
        pelvane_test::ContainerHolder holder;
        ImportModel import;
        // The spies are connected before Import, so no signal can slip past them.
        QSignalSpy complete(&import, &ImportBase::signalImportComplete);
        QSignalSpy failed(&import, &ImportBase::signalImportFailed);
        QSignalSpy cancelled(&import, &ImportBase::signalImportCancel);
        ASSERT_TRUE(import.Import(path, true));
        EXPECT_EQ(FORMAT_PRINT_JOB, import.GetFileFormat());
        EXPECT_EQ(nullptr, import.GetOutput()) << "checked while the container was held";
        if (cancel) {
            import.Cancel();
            // The cancel signal must arrive through the event loop and not from inside Cancel
            // itself; the wait below runs that loop.
            EXPECT_TRUE(cancelled.isEmpty()) << "told before the cancel returned";
            ASSERT_TRUE(cancelled.wait(jov::testing::ScaledMs(5000)));
            EXPECT_EQ(FORMAT_PRINT_JOB, cancelled[0][0].toInt());
        }
        // In the cancelled pass the signal has already come by now, which shows that it does not
        // wait for the container.
        holder.Release();
        if (cancel) {
            // The check's answer starts nothing.
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(jov::testing::ScaledMs(15000)));
            // The pool is idle, but an answer queued to this thread is delivered only here.
            // Without this call the two checks below would pass before the answer was handled.
            QCoreApplication::processEvents();
            EXPECT_TRUE(complete.isEmpty());
            EXPECT_EQ(nullptr, import.GetTask());
        } else {
            ASSERT_TRUE(complete.wait(jov::testing::ScaledMs(15000)));
            auto* list = qobject_cast<ImportOutputDataVertexList*>(import.GetOutput());
            ASSERT_NE(nullptr, list);
            ASSERT_EQ(1, list->GetList()->size());
            // The floats are compared exactly: the import must hand back the coordinates as
            // written, neither scaled nor moved.
            EXPECT_EQ(soup, *list->GetList()->first());
        }
        EXPECT_TRUE(failed.isEmpty());
        EXPECT_EQ(cancelled.size(), cancel ? 1 : 0);
    }
}

TEST_F(PrintJobImport, AnEmbeddedStlBecomesOneArrayAndReportsOneHundredOnce) {
    const QString path = Job("stl.vxn", printjob::BinaryStl(soup));
    VexanLoader loader;
    QSignalSpy percent(&loader, &FileLoadBase::signalLoadPercentage);
    ImportOutputDataVertexList output;
    EXPECT_EQ(0, loader.LoadFile(path, &output));
    ASSERT_EQ(1, output.GetList()->size());
    EXPECT_EQ(soup, *output.GetList()->first());
    // Guards the last() below, which must not be called on an empty list.
    ASSERT_FALSE(percent.isEmpty());
    // Stops one short of the end, so that 100 may appear only as the final report.
    for (int i = 0; i + 1 < percent.size(); ++i) EXPECT_LE(percent[i][0].toInt(), 99);
    EXPECT_EQ(100, percent.last()[0].toInt());
    // The container was closed and released: another load goes through.
    VexanFileReader reader;
    EXPECT_EQ(0, reader.LoadHeader(path));
}

TEST_F(PrintJobImport, ACancelledReadAppendsNothing) {
    const QString path = Job("stl.vxn", printjob::BinaryStl(soup));
    VexanLoader loader;
    QSignalSpy cancel(&loader, &FileLoadBase::signalImportCancel);
    QSignalSpy percent(&loader, &FileLoadBase::signalLoadPercentage);
    // Cancelled before the load begins, so LoadFile must not clear the request when it starts.
    loader.Cancel();
    ImportOutputDataVertexList output;
    // A cancel is not an error: the result is 0, and only the signal and the empty list tell it
    // from a finished load.
    EXPECT_EQ(0, loader.LoadFile(path, &output));
    EXPECT_TRUE(output.GetList()->isEmpty());
    ASSERT_EQ(1, cancel.size());
    EXPECT_EQ(FORMAT_PRINT_JOB, cancel[0][0].toInt());
    // Lower percentages are allowed after a cancel, but not the 100 that marks completion.
    for (const QList<QVariant>& p : percent) EXPECT_NE(100, p[0].toInt());
}

TEST_F(PrintJobImport, AnEmbeddedProjectIsReadFromACopyThatGoes) {
    const QString path = ProjectJob();
    // Taken after the job is written and before the load, so that only the loader's own files can
    // change the list.
    const QStringList before = LeftProjectFiles();
    VexanLoader loader;
    QSignalSpy percent(&loader, &FileLoadBase::signalLoadPercentage);
    ImportOutputData3mfReader output;
    EXPECT_EQ(0, loader.LoadFile(path, &output));
    // Compared while output is still alive: the copy must be gone as soon as LoadFile returns, and
    // the reader must still list its items below.
    EXPECT_EQ(before, LeftProjectFiles());
    ThreemfItemEntries items;
    ASSERT_TRUE(output.GetReader()->GetBuildObjects(items));
    EXPECT_EQ(2u, items.size());
    ASSERT_FALSE(percent.isEmpty());
    EXPECT_EQ(100, percent.last()[0].toInt());
}

TEST_F(PrintJobImport, AJobForAnotherPrinterLeavesNoProjectFile) {
    const QString path = Job("other.vxn", "PK\x03\x04 not really", "Zerin Ultrafine");
    const QStringList before = LeftProjectFiles();
    VexanLoader loader;
    ImportOutputData3mfReader project;
    // Both output types are tried on the same loader, as the printer mismatch must be refused
    // alike on either road, with no project copy left.
    EXPECT_EQ(16394, loader.LoadFile(path, &project));
    ImportOutputDataVertexList vertices;
    EXPECT_EQ(16394, loader.LoadFile(path, &vertices));
    // The refused load still records which printer the job was made for.
    EXPECT_EQ(QStringLiteral("Zerin Ultrafine"), GetLoadedJobMachineName());
    EXPECT_EQ(before, LeftProjectFiles());
}

TEST_F(PrintJobImport, AProjectThatDoesNotReadFailsTheLoad) {
    // The ZIP signature is there but no valid package follows, so the failure comes from reading
    // the project.
    const QString path = Job("broken.vxn", QByteArray("PK\x03\x04 broken package"));
    const QStringList before = LeftProjectFiles();
    VexanLoader loader;
    ImportOutputData3mfReader output;
    // Differs from 16385 for a missing file and 16394 for another printer's job. The copy must go
    // on this failure too.
    EXPECT_EQ(16384, loader.LoadFile(path, &output));
    EXPECT_EQ(before, LeftProjectFiles());
}

}  // namespace

namespace {

// Pairs a printer's display name, as written into the job, with the type number that must be set
// for the job to open.
struct FamilyCase {
    const char* model;
    int printerType;
};

// Deriving from PrintJobImport brings its SetUp and TearDown to each parameter.
class PrintJobFamilies : public PrintJobImport, public testing::WithParamInterface<FamilyCase> {};

TEST_P(PrintJobFamilies, AJobOfEachFamilyOpensAsItsModel) {
    // Replaces the 5 that SetUp chose; TearDown still restores the type saved at construction.
    PrinterSetting::Instance().SetPrinterType(GetParam().printerType);
    const QByteArray stl = printjob::BinaryStl(soup);
    const QString path = Job("family.vxn", stl, GetParam().model);
    const ImportOutputChoice choice = MakeImportOutput(path);
    std::unique_ptr<ImportOutputDataBase> output(choice.output);
    ASSERT_EQ(0, choice.errorCode);
    auto* list = qobject_cast<ImportOutputDataVertexList*>(output.get());
    ASSERT_NE(nullptr, list);
    VexanLoader loader;
    // Loads into the very output that MakeImportOutput chose, so the choice and the loader are
    // shown to agree.
    EXPECT_EQ(0, loader.LoadFile(path, list));
    ASSERT_EQ(1, list->GetList()->size());
    EXPECT_EQ(soup, *list->GetList()->first());
}

INSTANTIATE_TEST_SUITE_P(Families, PrintJobFamilies,
                         testing::Values(FamilyCase{"Zerin Ultrafine", 4},
                                         FamilyCase{"Arvo120 vR", 5}, FamilyCase{"Zerin 1.0A", 1},
                                         FamilyCase{"Arvo150 vR", 2}),
                         [](const auto& info) {
                             std::string name = info.param.model;
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "Zerin 1.0A" becomes "Zerin_1_0A". The results must also
                             // stay distinct from one another.
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold; hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
