/*
 * Runs ImportModel and ExportModel on real files in temporary folders and checks the signals they
 * send and what they leave behind. The work happens on a QThread reached through GetTask(), and
 * its signals are queued to the test's thread, so they are recorded only while that thread runs
 * events. The tests therefore attach spies first, start the transfer, and then wait on a spy or
 * call Settle() before they count anything. Besides plain success they cover failure, cancelling,
 * replacing a running import and destroying a model in mid-transfer.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "Common/MeshLibraryFunctions.h"
#include "IO/ExportModel.h"
#include "IO/ImportModel.h"
#include "JovFile/LoadResult.h"
#include "JovFile/MeshLibraryImport.h"
#include "JovFile/StlLoader.h"
#include "ModelFileTestSupport.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

using jov::testing::TempFolder;

namespace {

// Enough triangles that a load or save is still running when the next
// statement cancels it.
constexpr std::size_t kLargeTriangles = 200000;

// The spies connect on construction, so this must exist before Import() is called; a signal sent
// earlier would go unrecorded.
struct ImportSpies {
    explicit ImportSpies(ImportModel& import)
        : percents(&import, &ImportBase::signalLoadPercentage),
          complete(&import, &ImportBase::signalImportComplete),
          failed(&import, &ImportBase::signalImportFailed),
          cancelled(&import, &ImportBase::signalImportCancel) {}
    // Takes the first argument of each recorded emission, in order of arrival: emissions of 10, 60
    // and 100 give [10, 60, 100].
    QVector<int> Percents() const {
        QVector<int> out;
        for (const QList<QVariant>& args : percents) out << args.first().toInt();
        return out;
    }
    QSignalSpy percents, complete, failed, cancelled;
};

// Returns -1 when the output is null or of another type, which keeps that case apart from 0, an
// existing but empty list.
int ArrayCount(const ImportModel& import) {
    auto* list = qobject_cast<ImportOutputDataVertexList*>(import.GetOutput());
    return list ? list->GetList()->size() : -1;
}

// The null check comes first in the condition, so a missing list is not dereferenced. An empty
// result can mean no list, an empty list or an empty first array, so compare it only with
// non-empty data.
QVector<float> FirstArray(const ImportModel& import) {
    auto* list = qobject_cast<ImportOutputDataVertexList*>(import.GetOutput());
    return list && !list->GetList()->isEmpty() ? *list->GetList()->first() : QVector<float>();
}

// The order matters: once the thread has ended it can queue nothing more, so the events processed
// afterwards include its last signals. Only then does a count of zero prove that a signal was not
// sent. A null thread skips the wait but still delivers events.
void Settle(QThread* thread) {
    if (thread) thread->wait();
    QCoreApplication::processEvents();
}

TEST(ImportModel, LoadsOnItsThreadAndCompletesAfterTheLastPercent) {
    TempFolder folder("import-stl");
    const jov::testing::Soup torus = jov::testing::Torus(10, 3, 64, 32);
    ASSERT_TRUE(jov::testing::WriteBinaryStl(folder.File("t.stl"), torus));
    const QString path = ToQString(folder.File("t.stl"));

    ImportModel import;
    ImportSpies spies(import);
    ASSERT_TRUE(import.Import(path, true));
    // The signal is delivered by the event loop that wait() runs, so it cannot slip by between
    // Import() and this line.
    ASSERT_TRUE(spies.complete.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(spies.complete.first().at(0).value<FileFormat>(), FORMAT_STL);
    EXPECT_EQ(spies.complete.first().at(1).toString(), path);
    const QVector<int> percents = spies.Percents();
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    // Stops one short of the end, since only the last value may be 100: for 10, 60, 100 it checks
    // 10 and 60.
    for (int i = 0; i + 1 < percents.size(); ++i) EXPECT_LE(percents[i], 99);
    EXPECT_EQ(import.GetFileFormat(), FORMAT_STL);
    EXPECT_EQ(import.GetPath(), path);
    // Binary STL stores coordinates as 32-bit floats, so the comparison is exact, order of corners
    // included.
    EXPECT_EQ(FirstArray(import), ToVector(torus));
    EXPECT_EQ(spies.failed.count(), 0);

    // Without reporting only the completion comes.
    ImportModel quiet;
    ImportSpies quietSpies(quiet);
    ASSERT_TRUE(quiet.Import(path, false));
    ASSERT_TRUE(quietSpies.complete.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(quietSpies.percents.count(), 0);
}

TEST(ImportModel, MissingAndUnreadableFilesFail) {
    TempFolder folder("import-bad");
    ImportModel import;
    ImportSpies spies(import);
    EXPECT_FALSE(import.Import(ToQString(folder.File("missing.stl")), true));
    // Gives a wrongly queued signal the chance to arrive before the zero count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(spies.failed.count() + spies.complete.count() + spies.percents.count(), 0);

    // This file exists, so Import() accepts it, and the bad content is reported later by signal.
    ASSERT_TRUE(import.Import(ToQString(folder.Write("bad.stl", "not a mesh at all")), true));
    ASSERT_TRUE(spies.failed.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(spies.failed.first().first().toInt(), LoadResult::kStlUnreadable);
    EXPECT_EQ(spies.complete.count(), 0);

    ASSERT_TRUE(import.Import(ToQString(folder.Write("junk.stp", "no STEP")), true));
    ASSERT_TRUE(spies.failed.wait(jov::testing::ScaledMs(30000)));
    // The spy still holds the STL failure from above as its first entry, so the STEP one is read
    // with last().
    EXPECT_EQ(spies.failed.last().first().toInt(), LoadResult::kStepUnreadable);
}

TEST(ImportModel, ANameTheFileSystemCannotTakeFailsAsAFileThatCannotBeOpened) {
    TempFolder folder("import-name");
    struct Case {
        const char* suffix;
        int code;
    };
    for (const Case& c :
         {Case{".stl", LoadResult::kStlUnreadable}, Case{".obj", LoadResult::kStlUnreadable},
          Case{".3mf", LoadResult::kThreemfUnreadable},
          Case{".vxs", LoadResult::kProjectUnreadable}}) {
        // On disk under a name with a byte that is no UTF-8; the program gets
        // the name decoded, with a replacement character for that byte.
        const std::string bytes = folder.Write(std::string("part\xff") + c.suffix, "solid x\n");
        const QString path = QFile::decodeName(QByteArray::fromStdString(bytes));
        // Checks the premise: if the decoded name led to the file, the case would test an ordinary
        // load.
        ASSERT_FALSE(QFileInfo::exists(path)) << c.suffix;
        ImportModel import;
        ImportSpies spies(import);
        EXPECT_FALSE(import.Import(path, true)) << c.suffix;
        // No events have run since Import(), so the failure must have been emitted inside that
        // call. A merely missing file, by contrast, returns false without a signal.
        ASSERT_EQ(spies.failed.count(), 1) << c.suffix;
        EXPECT_EQ(spies.failed.first().first().toInt(), c.code) << c.suffix;
        EXPECT_EQ(import.GetTask(), nullptr) << c.suffix;
    }
}

TEST(ImportModel, DestroyingAnImportThatDoesNotStopWaitsOnlyUpToTheBound) {
    using namespace std::chrono_literals;
    TempFolder folder("import-bound");
    ASSERT_NE(MeshLibraryFunctions::Shared().importStep, nullptr);
    const QString path = ToQString(folder.Write("junk.stp", "no STEP"));
    // Another user of the mesh library holds it until released, 10 s at
    // most: the load waits for it inside the library call, where no cancel
    // is seen.
    std::promise<void> held, release;
    // The holder owns the mutex until `release` is set or 10 s pass, so a test that stops early
    // cannot block the library forever.
    std::thread holder([&held, done = release.get_future()] {
        std::lock_guard<std::mutex> lock(MeshLibraryCallMutex());
        held.set_value();
        done.wait_for(10s);
    });
    std::future<void> holding = held.get_future();
    // The import may start only once the mutex is held; otherwise the load could take it first and
    // end before the destructor is timed.
    jov::testing::GetWithin(holding, 10s, "the library's hold");
    // The bound is static and shared by later tests, hence the reset to -1 right after the
    // measurement.
    TransferTaskBase::SetWaitBoundMs(300);

    auto import = std::make_unique<ImportModel>();
    ImportSpies spies(*import);
    ASSERT_TRUE(import->Import(path, true));
    // 10 comes right before the library call.
    ASSERT_TRUE(spies.percents.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(spies.percents.first().first().toInt(), 10);
    // A QPointer turns null when the thread object is deleted, so its fate can be checked after
    // the model is gone.
    QPointer<QThread> task = import->GetTask();
    const auto start = std::chrono::steady_clock::now();
    import.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    TransferTaskBase::SetWaitBoundMs(-1);
    // 5 s lies between the 300 ms bound and the 10 s hold: a destructor that waited for the load
    // to end would overshoot it.
    EXPECT_LT(waited, 5s);
    EXPECT_FALSE(task.isNull()) << "left to end on its own";

    // Once the library is free the load ends, and the task with it.
    release.set_value();
    jov::testing::JoinWithin(holder, std::chrono::seconds(60), "the thread holder");
    // Polls for at most 300 x 100 ms = 30 s. Deferred deletes are requested explicitly because
    // processEvents() outside a running event loop leaves them pending.
    for (int i = 0; i < 300 && !task.isNull(); ++i) {
        std::this_thread::sleep_for(100ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(task.isNull());
}

TEST(ImportModel, CancelEndsTheLoadWithoutCompletion) {
    TempFolder folder("import-cancel");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(
        folder.File("big.stl"), jov::testing::SphereWithTriangles(5, kLargeTriangles)));
    ImportModel import;
    ImportSpies spies(import);
    ASSERT_TRUE(import.Import(ToQString(folder.File("big.stl")), true));
    import.Cancel();
    ASSERT_TRUE(spies.cancelled.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(spies.cancelled.first().first().toInt(), int(FORMAT_STL));
    // A completion or a final 100 sent despite the cancel would be delivered here, before the
    // checks below.
    Settle(import.GetTask());
    EXPECT_EQ(spies.complete.count(), 0);
    EXPECT_FALSE(spies.Percents().contains(100));
}

TEST(ImportModel, ANewImportCancelsTheRunningOneAndOnlyItCompletes) {
    TempFolder folder("import-replace");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(
        folder.File("big.stl"), jov::testing::SphereWithTriangles(5, kLargeTriangles)));
    const jov::testing::Soup small = jov::testing::Tetrahedron(3);
    ASSERT_TRUE(jov::testing::WriteBinaryStl(folder.File("small.stl"), small));
    ImportModel import;
    ImportSpies spies(import);
    ASSERT_TRUE(import.Import(ToQString(folder.File("big.stl")), true));
    ASSERT_TRUE(import.Import(ToQString(folder.File("small.stl")), true));
    ASSERT_TRUE(spies.complete.wait(jov::testing::ScaledMs(10000)));
    // Without this, a second completion arriving just after the first would escape the count.
    Settle(import.GetTask());
    ASSERT_EQ(spies.complete.count(), 1);
    EXPECT_TRUE(spies.complete.first().at(1).toString().endsWith("small.stl"));
    // One array, not two: the new result replaces the output and is not appended to it.
    EXPECT_EQ(ArrayCount(import), 1);
    EXPECT_EQ(FirstArray(import), ToVector(small));
}

// QThread::wait() blocks without running the test's event loop, which is what keeps the first
// failure pending while the second import starts.
TEST(ImportModel, AFailureStillOnItsWayNeverReachesTheNextImport) {
    TempFolder folder("import-stale");
    const QString bad = ToQString(folder.Write("bad.stl", "not a mesh at all"));
    const QString good = ToQString(folder.File("good.stl"));
    ASSERT_TRUE(
        jov::testing::WriteBinaryStl(folder.File("good.stl"), jov::testing::Tetrahedron(3)));
    ImportModel import;
    ImportSpies spies(import);
    ASSERT_TRUE(import.Import(bad, true));
    // The failure is queued but not yet delivered when the next import starts.
    import.GetTask()->wait();
    ASSERT_TRUE(import.Import(good, true));
    ASSERT_TRUE(spies.complete.wait(jov::testing::ScaledMs(10000)));
    Settle(import.GetTask());
    EXPECT_EQ(spies.failed.count(), 0);
    EXPECT_EQ(spies.complete.count(), 1);
}

TEST(ImportModel, DestroyingARunningImportCancelsAndWaits) {
    TempFolder folder("import-destroy");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(
        folder.File("big.stl"), jov::testing::SphereWithTriangles(5, kLargeTriangles)));
    auto import = std::make_unique<ImportModel>();
    ASSERT_TRUE(import->Import(ToQString(folder.File("big.stl")), true));
    QPointer<QThread> task = import->GetTask();
    import.reset();  // must neither crash nor leave the thread reading freed memory
    // Null here means the destructor saw the thread end and deleted it, unlike the bounded case
    // above, where the task outlives its model.
    EXPECT_TRUE(task.isNull());
    QCoreApplication::processEvents();
}

// Has no spy for cancelling, so a cancelled save is judged by the missing completion and the
// untouched file.
struct ExportSpies {
    explicit ExportSpies(ExportModel& exporter)
        : percents(&exporter, &ExportBase::signalSavePercentage),
          complete(&exporter, &ExportBase::signalExportComplete),
          failed(&exporter, &ExportBase::signalExportFailed) {}
    QSignalSpy percents, complete, failed;
};

TEST(ExportModel, WritesBinaryStlAndCompletesWhenTheFileIsInPlace) {
    TempFolder folder("export-stl");
    const QVector<float> corners = ToVector(jov::testing::Torus(10, 3, 32, 16));
    const QString path = ToQString(folder.File("out.stl"));
    ExportModel exporter(ExportArrayOf(corners));
    ExportSpies spies(exporter);
    exporter.Export(path, true);
    ASSERT_TRUE(spies.complete.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(spies.percents.last().first().toInt(), 100);
    EXPECT_EQ(StlLoader::DetectType(path), StlLoader::BINARY_STL);
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle, and a triangle
    // is 9 floats here. With 18 floats that is 84 + 50 * 18 / 9 = 184 bytes.
    EXPECT_EQ(ReadAll(path).size(), 84 + 50 * corners.size() / 9);

    ExportModel quiet(ExportArrayOf(corners));
    ExportSpies quietSpies(quiet);
    quiet.Export(ToQString(folder.File("quiet.stl")), false);
    ASSERT_TRUE(quietSpies.complete.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(quietSpies.percents.count(), 0);
}

TEST(ExportModel, FailedAndCancelledSavesKeepTheOldFileAndNeverComplete) {
    TempFolder folder("export-bad");
    const QVector<float> big =
        ExportArrayOf(ToVector(jov::testing::SphereWithTriangles(5, kLargeTriangles)));
    const QString kept = ToQString(folder.Write("kept.stl", "old"));
    ExportModel cancelled(big);
    ExportSpies cancelSpies(cancelled);
    cancelled.Export(kept, true);
    cancelled.Cancel();
    Settle(cancelled.GetTask());
    EXPECT_EQ(cancelSpies.complete.count(), 0);
    EXPECT_EQ(ReadAll(kept), QByteArray("old"));

    // A regular file stands where the path needs a folder, so the target cannot be created.
    const std::string blocker = folder.Write("blocker", "x");
    ExportModel failing(big);
    ExportSpies failSpies(failing);
    failing.Export(ToQString(blocker + "/out.stl"), true);
    ASSERT_TRUE(failSpies.failed.wait(jov::testing::ScaledMs(10000)));
    EXPECT_EQ(failSpies.failed.first().first().toInt(), LoadResult::kSaveFailed);
    Settle(failing.GetTask());
    EXPECT_EQ(failSpies.complete.count(), 0);
    // The save fails before it reports any progress.
    EXPECT_EQ(failSpies.percents.count(), 0);

    // Destroying a running export cancels it: the old file stays.
    auto running = std::make_unique<ExportModel>(big);
    running->Export(kept, true);
    running.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadAll(kept), QByteArray("old"));
}

}  // namespace
