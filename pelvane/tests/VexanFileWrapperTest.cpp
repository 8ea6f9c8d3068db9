/*
 * Checks the building of a .vxn print file on a worker thread, from the models of a scene to the
 * finished file, and the static rules for sizes, scales, memory and error codes. Make fills the
 * scene and returns a wrapper whose callbacks write into a JobRun; SaveVxnAsync starts the job,
 * and WaitFinished must come before the results are read. Some jobs slice with a fake library
 * steered through ConfigureSlicer, others with the real slicer. Plate size, scale and printer
 * choice live in process-wide singletons, so a value set by one test lasts until something sets it
 * again.
 */
#include "Jovvxn/VexanFileWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "BindingTestSupport.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Leftovers.h"
#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/MeshUploader.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/VexanFileReader.h"
#include "OpenModeTestSupport.h"
#include "QueuedSignalSpy.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "View/ErrorMessages.h"
#include "jovfile/JovFile.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

namespace {

constexpr int kZerinUltrafine = 4;

// The process's mapped bytes (VmSize).
std::uint64_t VmSizeBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // The line reads like "VmSize:   12345 kB": mid(7) drops the key, the first word left is the
    // number, and the shift by 10 turns kB into bytes, here 12641280. A missing line gives 0, as a
    // failed open does.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toULongLong() << 10;
    return 0;
}

// As the tests use it, failCall 0 lets each slice succeed, a positive n fails the nth call and -1
// spoils the first layer file; hold keeps a slice from ending until the job is cancelled. The
// QLibrary going out of scope does not unload the library, so the setting is still there when the
// wrapper loads the same path.
void ConfigureSlicer(int failCall, bool hold) {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto set = reinterpret_cast<void (*)(int, bool)>(library.resolve("fake_slicer_set"));
    // An ASSERT leaves only this helper: the calling test goes on, already marked as failed.
    ASSERT_NE(set, nullptr);
    set(failCall, hold);
}

int SlicerCalls() {
    QLibrary library(TestLibraryPath("pelvane_test_fakeslicer"));
    auto calls = reinterpret_cast<int (*)()>(library.resolve("fake_slicer_calls"));
    // -1 matches no expected count and is not above 0, so a symbol that did not resolve cannot
    // pass for "no calls".
    return calls ? calls() : -1;
}

// The twelve triangles of a box from lo to hi.
QVector<float> Box(const QVector3D& lo, const QVector3D& hi) {
    // Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so corner k +
    // 4 stands above corner k. The face table depends on this numbering.
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // Two triangles a side, in the order bottom, top, low y, high x, high y, low x. Each is wound
    // counter-clockwise seen from outside, so the normals point outwards: {0, 2, 1} on the bottom
    // gives -z. Keep the winding when changing a row.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // A plain triangle soup without indices: 12 triangles x 3 corners x 3 coordinates make 108
    // floats.
    QVector<float> soup;
    for (const auto& f : faces)
        for (int k : f) soup << c[k].x() << c[k].y() << c[k].z();
    return soup;
}

// Waits until the condition holds, at most 15 s (as long as WaitFinished);
// false when it never came, so that a stuck job fails with a message
// instead of hanging to the time-out.
template <typename Condition>
bool WaitUntil(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    // No events are processed here, so the condition must be something another thread brings
    // about; a queued signal to the waiting thread would not arrive. Both the tests and the
    // callbacks on the worker wait this way.
    while (!condition()) {
        if (timer.hasExpired(jov::testing::ScaledMs(15000))) return false;
        QThread::msleep(1);
    }
    return true;
}

// What the callbacks of one job leave behind. They hold it by reference, so it has to be declared
// before the wrapper and thus destroyed after it.
struct JobRun {
    std::mutex mutex;
    QList<std::pair<VexanFilePhase, int>> reports;
    // Appended on whichever thread emits the error, without the mutex; the tests read it once the
    // job has ended or was refused.
    QList<int> errors;
    // A count and not a flag, so that a second finish would show as 2.
    std::atomic<int> finished{0};
    std::atomic<bool> aborted{false};
};

// Gives each test an empty scene and a target path where no file is left. The scene works on the
// null uploader, so the models are loaded without a graphics context.
class VexanFileWrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the address of the member is handed over, which is why TearDown takes it back
        // before the fixture is destroyed. It comes before the scene so that the scene finds it
        // from the start.
        MeshUploader::SetCurrent(&uploader);
        SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
        scene = std::make_unique<SceneManager>();
        scene->EnsureSceneInitialized();
        ComponentVersions::Instance().Initialize();
        PrinterSetting::Instance().SetScale(1.0, 1.0);
        // The process id keeps test processes running side by side from writing the same file.
        target = PathCombine(
            QDir::tempPath(),
            QStringLiteral("pelvane-wrapper-%1.vxn").arg(QCoreApplication::applicationPid()));
        QFile::remove(target);
    }
    void TearDown() override {
        QFile::remove(target);
        scene->ResetScene();
        scene.reset();
        // Deletions left to the event loop are carried out now, while the uploader is still
        // registered; after the next line an object that released its mesh on dying would find
        // none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }

    // Adds the models to whatever the scene already holds, so a test that calls this in a loop
    // resets the scene first if it wants only its own. A test may still replace the slicer path,
    // thread count or progress callback before it starts the job.
    std::unique_ptr<VexanFileWrapper> Make(int printerType, const QList<QVector<float>>& models,
                                           JobRun& run) {
        for (const QVector<float>& soup : models) {
            QString id;
            scene->AddMesh(soup, QStringLiteral("box.stl"), id, false, 0);
        }
        auto w = std::make_unique<VexanFileWrapper>(scene.get(), printerType,
                                                    DefaultResinData(printerType, 0.1));
        w->SetSlicerLibraryPath(TestLibraryPath("pelvane_test_fakeslicer"));
        w->SetThreadCount(2);
        // Called on the job's thread, hence the lock. A test that sets its own progress callback
        // replaces this one, and run.reports then stays empty unless the new callback fills it.
        w->SetProgressCallback([&run](VexanFilePhase phase, int percent) {
            std::lock_guard<std::mutex> lock(run.mutex);
            run.reports.append({phase, percent});
            return true;
        });
        w->SetFinishedCallback([&run](bool aborted) {
            // Stored before the count goes up: a thread that sees finished at 1 then also sees the
            // final value of aborted.
            run.aborted = aborted;
            ++run.finished;
        });
        // A direct connection runs the lambda inside the emit. A queued one would need the event
        // loop of the wrapper's thread, and the code could still be missing when the test looks
        // for it.
        QObject::connect(
            w.get(), &VexanFileWrapper::signalErrorOccurred, w.get(),
            [&run](int code) { run.errors.append(code); }, Qt::DirectConnection);
        return w;
    }

    // A time-out is not reported here; the callers find it by checking run.finished. Unlike
    // WaitUntil it processes events, so that what the worker posts to the main thread is delivered
    // while waiting.
    static void WaitFinished(JobRun& run) {
        QElapsedTimer clock;
        clock.start();
        while (run.finished.load() == 0 && !clock.hasExpired(jov::testing::ScaledMs(15000))) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // One more round for events posted between the last round and the finish.
        QCoreApplication::processEvents();
    }

    NullMeshUploader uploader;
    std::unique_ptr<SceneManager> scene;
    QString target;
};

}  // namespace

TEST_F(VexanFileWrapperTest, ProgressOnlyRisesToASingleHundred) {
    ConfigureSlicer(0, false);
    JobRun run;
    auto w =
        Make(kZerinUltrafine, {Box({10, 10, 0}, {20, 18, 4}), Box({30, 5, 0}, {34, 9, 2})}, run);
    ASSERT_TRUE(w->SaveVxnAsync(target));
    WaitFinished(run);
    ASSERT_EQ(run.finished.load(), 1);
    EXPECT_FALSE(run.aborted.load());
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(w->GetPhase(), VexanFilePhase::Non);
    // Starting last at -1 lets a first report of 0 count as a rise.
    int hundreds = 0, thirties = 0, last = -1;
    for (const auto& [phase, percent] : run.reports) {
        hundreds += percent == 100;
        // For the reports 29, 30, 30, 31 the first 30 must rise above 29, the second must come
        // from the formatting phase, and 31 must rise again. A third 30 would fail, as 30 is not
        // greater than 30.
        if (percent == 30) ++thirties;
        // The writer's first report repeats the 30 of the slicing phase.
        if (percent == 30 && thirties == 2) {
            EXPECT_EQ(phase, VexanFilePhase::Formatting);
        } else {
            EXPECT_GT(percent, last) << int(phase);
        }
        last = percent;
    }
    EXPECT_EQ(hundreds, 1);
    EXPECT_EQ(run.reports.last().second, 100);
    // One slicer call for each of the two models.
    EXPECT_EQ(SlicerCalls(), 2);
}

TEST_F(VexanFileWrapperTest, EachJobWorksInAFolderOfItsOwnThatGoesWhenItEnds) {
    // Success, a failed slice and a cancel in the formatting phase.
    const QString temp = GetTempFolderPath();
    for (const int ending : {0, 1, 2}) {
        SCOPED_TRACE(ending);
        // The job has a single model, so failing call 1 fails its only slice.
        ConfigureSlicer(ending == 1 ? 1 : 0, false);
        scene->ResetScene();
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 2})}, run);
        VexanFileWrapper* raw = w.get();
        std::atomic<bool> layersSeen{false}, reached{false};
        w->SetProgressCallback([&, raw](VexanFilePhase phase, int percent) {
            // Runs on the job's thread at the first formatting report only. The layer file has to
            // be looked for here, while the job is running, because the whole folder is gone once
            // it ends. layersSeen is set before reached, so whoever sees reached also sees the
            // answer.
            if (phase == VexanFilePhase::Formatting && !reached && percent < 100) {
                layersSeen = QFile::exists(PathCombine(raw->GetJobFolder(), "model0.svg"));
                reached = true;
                // Held here until the cancel has been asked.
                if (ending == 2) {
                    EXPECT_TRUE(WaitUntil([raw] { return raw->IsAborted(); }))
                        << "the job was never cancelled";
                }
            }
            return true;
        });
        ASSERT_TRUE(w->SaveVxnAsync(target));
        // Kept in a variable because the removal of this folder is checked after the job has
        // ended.
        const QString folder = w->GetJobFolder();
        if (ending == 2) {
            EXPECT_TRUE(WaitUntil([&] { return reached.load(); }))
                << "the formatting phase was never reported";
            w->Cancel();
        }
        EXPECT_TRUE(folder.startsWith(temp + QStringLiteral("/job-"))) << folder.toStdString();
        // "job-" and six more characters make 10.
        EXPECT_EQ(QFileInfo(folder).fileName().size(), 10);
        WaitFinished(run);
        EXPECT_EQ(run.finished.load(), 1);
        EXPECT_EQ(run.aborted.load(), ending != 0);
        // The failed slice is left out, since that job need not get as far as the formatting phase
        // where the layers are looked for.
        if (ending != 1) {
            EXPECT_TRUE(layersSeen.load());
        }
        EXPECT_FALSE(QFileInfo::exists(folder));
        // None of the working files may turn up in the shared temporary folder itself, where two
        // jobs would meet on the same names.
        for (const char* name : {"model0.svg", "temp.vxn", "composition.vxs"})
            EXPECT_FALSE(QFile::exists(PathCombine(temp, QString::fromLatin1(name)))) << name;
    }
    // The fake keeps its setting between tests of one process, so it is left in the state that
    // succeeds.
    ConfigureSlicer(0, false);
}

TEST_F(VexanFileWrapperTest, SlicerFailingOnTheSecondOfThreeModelsFailsTheJob) {
    ConfigureSlicer(2, false);
    JobRun run;
    auto w = Make(
        kZerinUltrafine,
        {Box({1, 1, 0}, {5, 5, 2}), Box({10, 1, 0}, {15, 5, 2}), Box({20, 1, 0}, {25, 5, 2})}, run);
    ASSERT_TRUE(w->SaveVxnAsync(target));
    WaitFinished(run);
    EXPECT_EQ(run.finished.load(), 1);
    EXPECT_TRUE(run.aborted.load());
    // Exactly one code, although two further models are handled after the failure.
    EXPECT_EQ(run.errors, QList<int>{0x4004});
    EXPECT_EQ(SlicerCalls(), 3);  // the models after the failure are still sliced
    EXPECT_FALSE(QFile::exists(target));
    int hundreds = 0;
    // A failed job also closes its progress with 100, and only once.
    for (const auto& r : run.reports) hundreds += r.second == 100;
    EXPECT_EQ(hundreds, 1);
}

TEST_F(VexanFileWrapperTest, UnloadableSlicerAndUnreadableLayersReportSlicingError) {
    for (const bool unloadable : {true, false}) {
        // Has no effect in the first pass, where the path is then pointed at a library that cannot
        // be loaded. Both ways of failing must end in the same single error.
        ConfigureSlicer(-1, false);  // the first layer file is malformed
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 2})}, run);
        if (unloadable) w->SetSlicerLibraryPath(TestLibraryPath("no_such_slicer"));
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        EXPECT_EQ(run.finished.load(), 1) << unloadable;
        EXPECT_TRUE(run.aborted.load());
        EXPECT_EQ(run.errors, QList<int>{0x4004}) << unloadable;
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(VexanFileWrapperTest, CancelInEachPhaseEndsTheJobWithoutAFile) {
    // Each case holds the job in its phase until the cancel has been asked
    // for: at the end of the project save, in a held slice, at the first
    // report of the writer.
    for (const VexanFilePhase at :
         {VexanFilePhase::StlSaving, VexanFilePhase::Slicing, VexanFilePhase::Formatting}) {
        ConfigureSlicer(0, at == VexanFilePhase::Slicing);
        scene->ResetScene();
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 3})}, run);
        std::atomic<bool> reached{false};
        VexanFileWrapper* raw = w.get();
        w->SetProgressCallback([&, raw, at](VexanFilePhase phase, int percent) {
            {
                std::lock_guard<std::mutex> lock(run.mutex);
                run.reports.append({phase, percent});
            }
            // The slicing case is not held here, since the fake slicer holds it itself. Later
            // reports of the same phase pass straight through, because IsAborted is true by then.
            if (phase == at && at != VexanFilePhase::Slicing && percent < 100) {
                reached = true;
                EXPECT_TRUE(WaitUntil([raw] { return raw->IsAborted(); }))
                    << "the job was never cancelled in phase " << int(at);
            }
            return true;
        });
        ASSERT_TRUE(w->SaveVxnAsync(target));
        if (at == VexanFilePhase::Slicing) {
            // The phase alone is not enough: it can be set before the slicer is entered, and the
            // cancel would then not meet a running slice.
            EXPECT_TRUE(WaitUntil([&] {
                return w->GetPhase() == VexanFilePhase::Slicing && SlicerCalls() > 0;
            })) << "the slice never started";
        } else {
            EXPECT_TRUE(WaitUntil([&] { return reached.load(); }))
                << "phase " << int(at) << " was never reported";
        }
        w->Cancel();
        WaitFinished(run);
        EXPECT_EQ(w->GetPhase(), VexanFilePhase::Non);
        EXPECT_EQ(run.finished.load(), 1) << int(at);
        EXPECT_TRUE(run.aborted.load()) << int(at);
        // A cancel is the user's wish and not an error, so aborted is set but no code may be
        // emitted.
        EXPECT_TRUE(run.errors.isEmpty()) << int(at) << " " << run.errors.value(0);
        EXPECT_FALSE(QFile::exists(target)) << int(at);
        int hundreds = 0;
        for (const auto& r : run.reports) hundreds += r.second == 100;
        EXPECT_EQ(hundreds, 1) << int(at);
        if (at == VexanFilePhase::StlSaving) {
            // Cancelled during the save before slicing, the job must stop without starting a
            // slice.
            EXPECT_EQ(SlicerCalls(), 0);
        }
    }
    ConfigureSlicer(0, false);
}

// A cancel only asks: it returns while the worker is still in its phase,
// and the job's end (files removed, the callback and signalFinished once)
// comes when the worker gets there; the wrapper then goes without a wait.
TEST_F(VexanFileWrapperTest, CancelReturnsBeforeTheJobEndsWhichCleansUpOnce) {
    for (const VexanFilePhase at : {VexanFilePhase::StlSaving, VexanFilePhase::Formatting}) {
        SCOPED_TRACE(int(at));
        ConfigureSlicer(0, false);
        scene->ResetScene();
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 3})}, run);
        // The worker sets reached and the test answers with released, so everything between the
        // two is checked while the worker stands still.
        std::atomic<bool> reached{false}, released{false};
        w->SetProgressCallback([&, at](VexanFilePhase phase, int percent) {
            // With !reached the worker is held only once, at the first report of the phase.
            if (phase == at && percent < 100 && !reached) {
                reached = true;
                // The worker stays here until the test lets it go on.
                EXPECT_TRUE(WaitUntil([&] { return released.load(); })) << "never released";
            }
            return true;
        });
        // Created before the start so that the finish cannot be missed. It receives the signal
        // through the event loop, which wait runs.
        pelvane_test::QueuedSignalSpy finished(w.get(), &VexanFileWrapper::signalFinished);
        ASSERT_TRUE(w->SaveVxnAsync(target));
        const QString folder = w->GetJobFolder();
        ASSERT_TRUE(WaitUntil([&] { return reached.load(); })) << "the phase was never reported";
        w->Cancel();
        // Back at once: the worker is still held in its phase.
        EXPECT_EQ(run.finished.load(), 0);
        EXPECT_NE(w->GetPhase(), VexanFilePhase::Non);
        EXPECT_TRUE(w->IsAborted());
        EXPECT_TRUE(QFileInfo::exists(folder)) << "cleaned up before the worker's end";
        EXPECT_EQ(finished.count(), 0);
        released = true;
        ASSERT_TRUE(finished.wait(jov::testing::ScaledMs(15000))) << "the job never ended";
        // The signal's first argument is the aborted flag and must agree with what the finished
        // callback got.
        EXPECT_EQ(finished[0][0].toBool(), true);
        EXPECT_EQ(run.finished.load(), 1);
        EXPECT_TRUE(run.aborted.load());
        EXPECT_TRUE(run.errors.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(QFile::exists(target));
        // Gone on the finish: nothing more comes.
        w.reset();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(run.finished.load(), 1);
    }
}

TEST_F(VexanFileWrapperTest, BuildsAJobForEveryFamilyThroughTheRealSlicer) {
    // The Arvo120 vR reads the calibration file chosen in the settings.
    const QString dcf = PathCombine(GetDcfFolderPath(), QStringLiteral("pipeline.dcf"));
    // QFile::copy does not overwrite, so a file left from an earlier run would make it fail.
    QFile::remove(dcf);
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/calibration.dcf"), dcf));
    PrinterSetting::Instance().SetDcfFileName(QStringLiteral("pipeline.dcf"));
    struct Family {
        int type;
        const char* name;
        QVector3D size;  // of the plate, for the model's place
    };
    const Family families[] = {{4, "projector", {64, 40, 120}},
                               {5, "Arvo120 vR", {114, 64, 100}},
                               {1, "Zerin 1.0A", {128, 128, 200}},
                               {2, "Arvo150 vR", {150, 150, 200}}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        scene->ResetScene();
        SceneSetting::Instance()->SetPlatformSize(f.size.x(), f.size.y(), f.size.z());
        JobRun run;
        auto w = Make(f.type, {Box({0, 0, 0}, {6, 4, 2})}, run);
        w->SetSlicerLibraryPath(QString());  // the application folder's jovslicer
        // Removed in each pass, so that the file opened below can only come from this one.
        QFile::remove(target);
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        ASSERT_EQ(run.finished.load(), 1);
        EXPECT_FALSE(run.aborted.load());
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.value(0);
        // These calls take no handle: one file is open for the whole process, so it has to be
        // closed before the next family is built.
        ASSERT_EQ(::Load(target.toStdU16String()), 0);
        // 2 mm of layers: at least one a 0.1 mm, at most one a layer height.
        const double height = DefaultResinData(f.type, 0.1).layerHeight;
        const int layers = ::GetLayerCount();
        EXPECT_GE(layers, 20);
        // The small subtraction keeps rounding noise from adding a layer: a quotient of
        // 20.0000000001 would otherwise be rounded up to 21. At a layer height of 0.1 both limits
        // are 20, at 0.05 they allow 20 to 40.
        EXPECT_LE(layers, int(std::ceil(2.0 / height - 1e-6)));
        ::Close();
    }
}

TEST_F(VexanFileWrapperTest, ACalibrationScaleOutsideItsRangeFailsTheJobWithTheDcfError) {
    // The fixture's X scale bytes 27 10 (1.0) made 00 00 (0) and FF FF (6.55).
    QFile fixture(QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/calibration.dcf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray valid = fixture.readAll();
    // Skips the seven characters of the marker itself and lands on the first of the two scale
    // bytes. They are read high byte first in units of 1/10000: 0x2710 is 10000, thus 1.0, and
    // 0xFFFF is 65535, thus 6.5535.
    const int at = valid.indexOf("SN0042\n") + 7;
    const QString dcf = PathCombine(GetDcfFolderPath(), QStringLiteral("scale.dcf"));
    PrinterSetting::Instance().SetDcfFileName(QStringLiteral("scale.dcf"));
    SceneSetting::Instance()->SetPlatformSize(114, 64, 100);
    ConfigureSlicer(0, false);
    for (const char byte : {'\x00', '\xFF'}) {
        // Through unsigned char the trace says 255 and not -1 where char is signed.
        SCOPED_TRACE(int(static_cast<unsigned char>(byte)));
        QByteArray bytes = valid;
        bytes[at] = bytes[at + 1] = byte;
        QFile file(dcf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the job starts, so that the bytes are written out when the calibration is
        // read.
        file.close();
        scene->ResetScene();
        JobRun run;
        auto w = Make(5, {Box({0, 0, 0}, {30, 10, 2})}, run);
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        EXPECT_EQ(run.finished.load(), 1);
        EXPECT_TRUE(run.aborted.load());
        EXPECT_EQ(run.errors, QList<int>{0x4003});
        EXPECT_FALSE(QFile::exists(target));
    }
    QFile::remove(dcf);
}

TEST_F(VexanFileWrapperTest, EachFailedJobReachesTheUserAsOneCodeWithItsText) {
    // Through the real slicer: models that give nothing to print, and a
    // printer whose resin table fails the job in more than one step.
    const QVector<float> facet = {1, 1, 0, 5, 1, 0, 3, 1, 0};  // one degenerate facet
    struct Case {
        const char* name;
        int printerType;
        QVector<float> model;
        int code;  // 0: any code the error texts know
    };
    const Case cases[] = {
        // A job built first: the failed ones after it in the same process.
        {"a job that builds", kZerinUltrafine, Box({1, 1, 0}, {5, 5, 2}), 0},
        {"zero height", kZerinUltrafine, Box({1, 1, 0}, {5, 5, 0}), 0x4004},
        {"one degenerate facet", kZerinUltrafine, facet, 0x4004},
        {"Zerin 1.0", 0, Box({1, 1, 0}, {5, 5, 2}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ResetScene();
        JobRun run;
        auto w = Make(c.printerType, {c.model}, run);
        w->SetSlicerLibraryPath(QString());
        QFile::remove(target);
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        EXPECT_EQ(run.finished.load(), 1);
        // Code 0 leaves the outcome open: a job that was built is done here, and one that failed
        // must still give exactly one code with a known text.
        if (c.code == 0 && !run.aborted.load()) continue;  // a printer that builds it
        EXPECT_TRUE(run.aborted.load());
        // An ASSERT, because errors[0] is read next and an empty list must not get that far. The
        // message shows the second code, if there is one.
        ASSERT_EQ(run.errors.size(), 1) << run.errors.value(1);
        if (c.code != 0) {
            EXPECT_EQ(run.errors[0], c.code);
        }
        EXPECT_NE(FindErrorEntry(run.errors[0]), nullptr) << run.errors[0];
        EXPECT_FALSE(QFile::exists(target));
    }
    // The writer's own codes reach the user as the failed save.
    struct Code {
        int writer, shown;
    };
    // Only 0x4009, 0x4002 and 0x4006 are expected to come through unchanged in this table. The
    // rest become 0x4006, even 0 and 16391, which is 0x4007 and so lies among the job codes
    // without being one that passes.
    for (const Code& c : {Code{0x000B, 0x4006}, Code{0x000A, 0x4006}, Code{1, 0x4006},
                          Code{-1, 0x4006}, Code{0, 0x4006}, Code{16391, 0x4006},
                          Code{0x4009, 0x4009}, Code{0x4002, 0x4002}, Code{0x4006, 0x4006}}) {
        EXPECT_EQ(VexanFileWrapper::JobErrorCode(c.writer), c.shown) << c.writer;
        EXPECT_NE(FindErrorEntry(c.shown), nullptr);
    }
}

TEST_F(VexanFileWrapperTest, AJobOpenedOnAnotherThreadWhileOneIsBuiltLeavesBothRight) {
    // A finished job to open, then a longer one built while it is opened.
    PrinterSetting::Instance().SetPrinterType(4);
    SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
    // In a file of its own, since the second job writes to target while this one is being read.
    const QString other = target + QStringLiteral(".other.vxn");
    int otherLayers = 0;
    {
        JobRun run;
        auto w = Make(4, {Box({0, 0, 0}, {6, 4, 2})}, run);
        w->SetSlicerLibraryPath(QString());
        ASSERT_TRUE(w->SaveVxnAsync(other));
        WaitFinished(run);
        ASSERT_EQ(run.finished.load(), 1);
        ASSERT_FALSE(run.aborted.load());
        VexanFileReader reader;
        ASSERT_EQ(0, reader.Load(other));
        QString model, tank, hardwareId, word;
        float height = 0, seconds = 0, resin = 0;
        int quality = 0, calibrated = 0;
        reader.GetPrintInfo2(otherLayers, model, tank, hardwareId, height, quality, word, seconds,
                             resin, calibrated);
        // The first file's layer count is what each later opening is compared with. The model is 2
        // mm high, so 20 layers of 0.1 mm are the least.
        EXPECT_GE(otherLayers, 20);
    }
    scene->ResetScene();
    JobRun run;
    // At 15 mm it is far higher than the first model, which keeps the build running long enough
    // for many openings.
    auto w = Make(4, {Box({0, 0, 0}, {20, 20, 15})}, run);
    w->SetSlicerLibraryPath(QString());
    std::atomic<bool> layersStarted{false};
    w->SetProgressCallback([&](VexanFilePhase phase, int) {
        if (phase == VexanFilePhase::Formatting) layersStarted = true;
        return true;
    });
    ASSERT_TRUE(w->SaveVxnAsync(target));
    // Opened again and again on another thread from the first layers on.
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0}, wrong{0};
    std::thread opener([&] {
        // The wait is bounded, so the thread ends with a message even when the job never reaches
        // its layers.
        if (!WaitUntil([&] { return layersStarted.load(); })) {
            ADD_FAILURE() << "the layers were never started";
            return;
        }
        while (!stop) {
            VexanFileReader reader;
            int layers = 0, quality = 0, calibrated = 0;
            QString model, tank, hardwareId, word;
            float height = 0, seconds = 0, resin = 0;
            if (reader.Load(other) == 0) {
                reader.GetPrintInfo2(layers, model, tank, hardwareId, height, quality, word,
                                     seconds, resin, calibrated);
                reader.Close();
                // The conditional picks one of the two counters and increments it. A file that
                // opens but shows another layer count is as wrong as one that does not open.
                ++(layers == otherLayers ? opened : wrong);
            } else {
                ++wrong;
            }
        }
    });
    WaitFinished(run);
    // Must come before the join, or the loop in the thread would never end.
    stop = true;
    jov::testing::JoinWithin(opener, std::chrono::seconds(60), "the thread opener");
    QFile::remove(other);
    // The checks that can leave the test wait until the thread is joined: destroying a joinable
    // std::thread ends the process. The other file is also removed only after the join, as it is
    // opened until then.
    ASSERT_EQ(run.finished.load(), 1);
    EXPECT_FALSE(run.aborted.load());
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.value(0);
    // Without one successful opening the test would have shown nothing about the two running
    // together.
    EXPECT_GE(opened.load(), 1);
    EXPECT_EQ(wrong.load(), 0);
    VexanFileReader reader;
    ASSERT_EQ(0, reader.Load(target));
    int layers = 0, quality = 0, calibrated = 0;
    QString model, tank, hardwareId, word;
    float height = 0, seconds = 0, resin = 0;
    reader.GetPrintInfo2(layers, model, tank, hardwareId, height, quality, word, seconds, resin,
                         calibrated);
    // 15 mm would be 150 layers at 0.1 mm, so this bound leaves room for a thicker layer.
    EXPECT_GE(layers, 100);
}

// The job takes the scene when it starts and places its triangles on the
// worker: what the user does to the scene meanwhile (scaling a model,
// emptying the scene) changes nothing in the job.
TEST_F(VexanFileWrapperTest, AJobIsOfTheSceneAsItWasWhenItStarted) {
    PrinterSetting::Instance().SetPrinterType(kZerinUltrafine);
    SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
    const QList<QVector<float>> models = {Box({2, 2, 0}, {12, 10, 6}),
                                          Box({30, 20, 0}, {38, 26, 9})};
    const auto summaryOf = [](const QString& path) {
        PrintJobSummary summary;
        VexanFileReader reader;
        // An EXPECT, because an ASSERT returns without a value and the lambda has to return a
        // summary.
        EXPECT_EQ(0, reader.Load(path));
        reader.GetPrintSummary(summary);
        return summary;
    };
    PrintJobSummary unedited;
    {
        JobRun run;
        auto w = Make(kZerinUltrafine, models, run);
        w->SetSlicerLibraryPath(QString());
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        ASSERT_EQ(run.finished.load(), 1);
        ASSERT_FALSE(run.aborted.load());
        // Read at once, as the same target is removed and written again by the second job.
        unedited = summaryOf(target);
    }
    scene->ResetScene();
    QFile::remove(target);
    JobRun run;
    auto w = Make(kZerinUltrafine, models, run);
    w->SetSlicerLibraryPath(QString());
    ASSERT_TRUE(w->SaveVxnAsync(target));
    // The edits follow the start directly, while the job is under way. Doubled, the 9 mm box would
    // be 18 mm high and the summary would show it; the reset then takes the models away, so the
    // job must not depend on them any more.
    for (ModelObject* model : scene->GetModelObjects(false)) model->SetScale(QVector3D(2, 2, 2));
    scene->ResetScene();
    WaitFinished(run);
    ASSERT_EQ(run.finished.load(), 1);
    EXPECT_FALSE(run.aborted.load());
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.value(0);
    const PrintJobSummary built = summaryOf(target);
    // Keeps two empty summaries from passing as equal.
    EXPECT_GT(unedited.layerCount, 0);
    EXPECT_EQ(built.layerCount, unedited.layerCount);
    EXPECT_EQ(built.xSizeMm, unedited.xSizeMm);
    EXPECT_EQ(built.ySizeMm, unedited.ySizeMm);
    EXPECT_EQ(built.zSizeMm, unedited.zSizeMm);
    // Exact equality is meant here and above: the same triangles go through the same steps, so no
    // tolerance is needed.
    EXPECT_EQ(built.volume, unedited.volume);
}

TEST_F(VexanFileWrapperTest, NotEnoughMemoryStartsNothingAndOldFilesGoWhenAJobStarts) {
    const QDir temp(GetTempFolderPath());
    const auto touch = [&temp](const QString& name) {
        QFile file(temp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    for (const char* name : {"a.vxn", "b.vxs", "model0.svg", "Thumbnail.png"}) touch(name);
    // A folder with a matching name, to show that only files are removed.
    ASSERT_TRUE(temp.mkpath(QStringLiteral("x.vxn")));
    ConfigureSlicer(0, false);
    {
        // A layer image per thread: far more than any machine has.
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 2})}, run);
        w->SetThreadCount(200000);
        EXPECT_FALSE(w->SaveVxnAsync(target));
        QCoreApplication::processEvents();
        EXPECT_EQ(run.errors, QList<int>{0x4009});
        // A refused start leaves the wrapper aborted, with the error emitted but without a
        // finished callback.
        EXPECT_TRUE(w->IsAborted());
        EXPECT_TRUE(temp.exists(QStringLiteral("a.vxn")));  // untouched
        // Gives a worker started by mistake the time to show itself before the count is read.
        QThread::msleep(50);
        EXPECT_EQ(run.finished.load(), 0);
    }
    // Called directly here. It goes by the ending, .vxn and .vxs, so the layer file, the picture
    // and the folder remain and have to be cleared away by the test.
    VexanFileWrapper::DeleteTemporaryFilesBefore();
    EXPECT_FALSE(temp.exists(QStringLiteral("a.vxn")));
    EXPECT_FALSE(temp.exists(QStringLiteral("b.vxs")));
    for (const char* kept : {"model0.svg", "Thumbnail.png", "x.vxn"})
        EXPECT_TRUE(temp.exists(QString::fromLatin1(kept))) << kept;
    QFile::remove(temp.filePath(QStringLiteral("model0.svg")));
    QFile::remove(temp.filePath(QStringLiteral("Thumbnail.png")));
    QDir(temp.filePath(QStringLiteral("x.vxn"))).removeRecursively();
}

// Two runs on one data folder: a build removes old jobs of the temporary
// folder, but while another run holds the folder's lock only the ones this
// run built there; another run's finished job stays until no run holds it.
TEST_F(VexanFileWrapperTest, ABuildRemovesAnotherLiveRunsJobNever) {
    const QString temp = GetTempFolderPath();
    // Starts from a known state, whatever locks and files earlier tests of this process left
    // behind.
    Leftovers::ReleaseDataFolderLock();
    Leftovers::RemoveStartupLeftovers(temp, GetProfilesFolderPath(), {});
    ConfigureSlicer(0, false);
    // This run's job, built into the temporary folder as the 3D view does.
    const QString own = temp + QStringLiteral("/own-job-Ab12Cd.vxn");
    {
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 2})}, run);
        ASSERT_TRUE(w->SaveVxnAsync(own));
        WaitFinished(run);
        ASSERT_FALSE(run.aborted.load());
    }
    ASSERT_TRUE(QFile::exists(own));
    // Written without a wrapper, so this run has no record of having built it; that is what sets
    // it apart from own.
    const QString others = temp + QStringLiteral("/other-run-Ef34Gh.vxn");
    {
        QFile file(others);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the other run's finished job");
    }
    // The other run: a process that holds the data folder's lock shared.
    int ready[2];
    // The child sends one byte once it holds the lock, so the parent does not start a job too
    // early.
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray lockPath = QFile::encodeName(temp + QStringLiteral("/.in-use.lock"));
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The child opens the lock file itself. flock belongs to the open file, so this lock is
        // independent of one held by the parent.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // _exit leaves out the exit handlers and buffers copied from the parent, which belong to
        // the test program.
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // If the child failed, the pipe has no writer left, since the parent closed its own end above;
    // read then returns 0 and the test stops here and does not hang.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);

    const struct {
        const char* name;
        bool otherRuns;
        bool othersKept;
    } cases[] = {{"the other run lives", true, true}, {"the other run ended", false, false}};
    // The order matters: the child lives through the first pass and is killed at the start of the
    // second. waitpid makes sure that it is gone, and its lock with it, before the next job looks.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.otherRuns) {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
        }
        ASSERT_TRUE(QFile::exists(others));
        scene->ResetScene();
        JobRun run;
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {5, 5, 2})}, run);
        ASSERT_TRUE(w->SaveVxnAsync(target));
        WaitFinished(run);
        EXPECT_FALSE(QFile::exists(own)) << "this run's own old job goes";
        EXPECT_EQ(QFile::exists(others), k.othersKept);
        // The lock this run holds stays held: a start now is not alone.
        const int probe = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        // A separately opened file conflicts even within one process. In the second pass the child
        // is dead, so only a lock of this run can refuse the probe.
        EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
        ::close(probe);
    }
    QFile::remove(others);
    Leftovers::ReleaseDataFolderLock();
}

// A process whose address space is limited (ulimit -v) has no more memory
// than its limit leaves, however much the machine has free: a job that does
// not fit starts nothing and says so with the memory error.
TEST_F(VexanFileWrapperTest, AJobBeyondTheProcesssLimitIsTheMemoryError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#endif
#endif
    ConfigureSlicer(0, false);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    for (const std::uint64_t roomMb : {100, 400}) {
        SCOPED_TRACE(roomMb);
        JobRun run;
        // Built before the limit is set, so that loading the model is not what runs out of memory.
        auto w = Make(kZerinUltrafine, {Box({1, 1, 0}, {30, 30, 10})}, run);
        // The limit leaves the room; it is lifted again before anything else.
        struct rlimit tight = before;
        // The room is added to what is mapped already: 100 << 20 is 104857600 bytes more. Only the
        // soft limit is lowered, so the process may raise it again afterwards.
        tight.rlim_cur = rlim_t(VmSizeBytes() + (roomMb << 20));
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
        // The result is kept and checked after the limit is lifted, because reporting a failure
        // needs memory as well.
        const bool started = w->SaveVxnAsync(target);
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
        EXPECT_FALSE(started);
        QCoreApplication::processEvents();
        EXPECT_EQ(run.errors, QList<int>{0x4009});
        scene->ResetScene();
    }
}

TEST(VexanFileWrapperRules, HeaderSizeAndPosAreRoundedToThreeDecimals) {
    struct Case {
        QVector3D lo, hi, size, pos;
    };
    // Size is hi - lo. In x and y the position is the middle of the box, but in z it is 5 in the
    // first case and not 2.5, the height of the box. In the last case 12.3456 / 2 = 6.1728 is
    // rounded to 6.173, and 0.0004 to 0.
    const Case cases[] = {
        {{10, 20, 0}, {20, 30, 5}, {10, 10, 5}, {15, 25, 5}},
        {{-10, -10, 0}, {10, 10, 20}, {20, 20, 20}, {0, 0, 20}},
        {{0, 0, 0}, {12.3456f, 1.0f, 0.0004f}, {12.346f, 1.0f, 0.0f}, {6.173f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        QVector3D size, pos;
        // BoundingBox takes the upper corner first.
        VexanFileWrapper::HeaderSizeAndPos(BoundingBox(c.hi, c.lo), size, pos);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(size[k], c.size[k]) << k;
            EXPECT_FLOAT_EQ(pos[k], c.pos[k]) << k;
        }
    }
}

TEST(VexanFileWrapperRules, ImageSizesMultipliersSmartPeelingAndMemory) {
    struct Case {
        int type, quality;
        QSize size;
    };
    // For type 1 the quality decides the height: 0 gives a square image, 1 and 2 one of twice as
    // many rows.
    const Case cases[] = {{0, 2, {3024, 3024}}, {1, 0, {3024, 3024}}, {1, 1, {3024, 6048}},
                          {1, 2, {3024, 6048}}, {2, 1, {3552, 7104}}, {2, 2, {3552, 7104}},
                          {5, 0, {1920, 1080}}, {3, 0, {1280, 800}}};
    for (const Case& c : cases)
        EXPECT_EQ(VexanFileWrapper::GetImageSize(c.type, c.quality), c.size) << c.type << c.quality;
    // Smart peeling needs all three: printer type 5, resin 4 and a quality other than 2. The cases
    // change one condition at a time.
    ResinData blue;
    blue.resin = 4;
    for (int q : {0, 1, 2}) {
        blue.quality = q;
        EXPECT_EQ(VexanFileWrapper::IsSmartPeeling(5, blue), q != 2);
        EXPECT_FALSE(VexanFileWrapper::IsSmartPeeling(2, blue));
    }
    blue.resin = 3;
    blue.quality = 0;
    EXPECT_FALSE(VexanFileWrapper::IsSmartPeeling(5, blue));
    // 65 Arvo150 vR layer images pass 4 GiB; the count must not wrap.
    EXPECT_EQ(VexanFileWrapper::RequiredMemory(2, 1, 64, 0), 65ull * 3552 * 7104 * 4);
    // With one thread the images come to 2 x 1920 x 1080 x 4, about 16.6 MB, against 7.2 GB for
    // the last argument at 360 bytes each. The result is the 7.2 GB alone, so the larger need
    // counts and not the sum.
    EXPECT_EQ(VexanFileWrapper::RequiredMemory(5, 0, 1, 20'000'000), 360ull * 20'000'000);
}

TEST(VexanFileWrapperRules, EachFamilysLayerImagesUseItsPrintArea) {
    // The job's own convertor for a models' box from (0, 0) to (50, 30) mm:
    // its pixels per mm and where the plate point (10, 10) lands. The
    // Arvo120 vR's area is the floats nearest to 115.2 x 64.8 mm (with the
    // decimals: 16.666666666666668 px/mm and (1742.3333333333333,
    // 172.33333333333334)).
    struct Case {
        int type, quality;
        double pixelsPerMmX, pixelsPerMmY;
        QPointF point;
    };
    // For type 1 the point is 10 x 23.625 - 1 = 235.25 across and, with doubled rows, 2 x 236.25 -
    // 1 = 471.5 down. Type 0 is mirrored in x: 3024 - 1 - 236.25 = 2786.75. For type 5 the 114 x
    // 64 plate sits in the middle of the area, a margin of 0.6 and 0.4 mm or about 10 and 6.67
    // pixels, which gives 1919 - 10 - 166.67 = 1742.33 and 6.67 + 166.67 - 1 = 172.33.
    const Case cases[] = {
        {0, 0, 23.625, 23.625, {2786.75, 235.25}},
        {1, 2, 23.625, 23.625, {235.25, 471.5}},
        {2, 1, 23.68, 23.68, {235.8, 472.6}},
        {5, 0, 16.666667108182565, 16.66666588174957, {1742.3333540845806, 172.3333506015094}},
        {4, 0, 20, 20, {1079, 199}},
    };
    const double origin[2] = {0, 0}, max[2] = {50, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<PolygonsToPixelConvertor> convertor =
            VexanFileWrapper::CreatePixelConvertor(c.type, c.quality, origin, max, QSizeF(1, 1),
                                                   QSizeF(1, 1));
        // Neutral, so that the expected pixels come from the print area alone.
        convertor->SetScaleCompensation(1, 1);
        EXPECT_DOUBLE_EQ(convertor->PixelsPerMmX(), c.pixelsPerMmX);
        EXPECT_DOUBLE_EQ(convertor->PixelsPerMmY(), c.pixelsPerMmY);
        QList<SvgPolygon> polygons = {SvgPolygon{{QPointF(10, 10)}, QStringLiteral("white")}};
        // Converts in place: the point goes in as millimetres on the plate and is read back as
        // pixels.
        convertor->Convert(polygons);
        EXPECT_NEAR(polygons[0].points[0].x(), c.point.x(), 1e-9);
        EXPECT_NEAR(polygons[0].points[0].y(), c.point.y(), 1e-9);
    }
}

TEST(VexanFileWrapperRules, PrintScaleComesFromTheProfileOnlyForTheOpenModeResin) {
    openmode_test::ProfileFolder folder;
    ASSERT_TRUE(folder.Put("plus2minus1", QJsonObject{{"SX", "2"}, {"SY", "-1"}}));
    ASSERT_TRUE(folder.PutText("damaged", "not a profile"));
    PrinterSetting::Instance().SetScale(1.01, 0.98);
    struct Case {
        int resin;
        QString profile;
        QSizeF scale;
    };
    // SX and SY are percentages on top of 1: 2 gives 1.02 and -1 gives 0.99, without the general
    // 1.01 and 0.98 being multiplied in. A profile that is named but cannot be read gives 1.0, not
    // the general scale, which is used only without a path or for another resin.
    const Case cases[] = {
        {kProfessionalResin, folder.File("plus2minus1"), {1.02, 0.99}},
        {kProfessionalResin, folder.File("damaged"), {1.0, 1.0}},
        {kProfessionalResin, folder.File("missing"), {1.0, 1.0}},
        {kProfessionalResin, QString(), {1.01, 0.98}},
        {2, folder.File("plus2minus1"), {1.01, 0.98}},
    };
    for (const Case& c : cases) {
        ResinData resin;
        resin.resin = c.resin;
        resin.profilePath = c.profile;
        const QSizeF scale = VexanFileWrapper::PrintScaleOf(resin);
        EXPECT_NEAR(scale.width(), c.scale.width(), 1e-9)
            << c.resin << " " << c.profile.toStdString();
        EXPECT_NEAR(scale.height(), c.scale.height(), 1e-9)
            << c.resin << " " << c.profile.toStdString();
    }
    // A scale of 0 would shrink the print to nothing, so it is taken as 1.
    PrinterSetting::Instance().SetScale(0, 0);
    EXPECT_EQ(VexanFileWrapper::PrintScaleOf(ResinData()), QSizeF(1, 1)) << "not read yet";
    // The singleton outlives the test, so the neutral scale is put back.
    PrinterSetting::Instance().SetScale(1.0, 1.0);
}

// A job takes the print settings the user chose whenever the resin library
// offers them for the printer; anything else falls back to the defaults.
TEST(JobResinData, ChosenSettingsWhenThePrinterOffersThem) {
    const int type = PRINTER_ZERIN_ULTRAFINE;
    const ResinData defaults = DefaultResinData(type, 0.1);
    JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
    // The library answers for the printer type set last, so this has to come before the queries.
    library.Set_printertype(type);
    QList<int> resins, codes;
    ASSERT_GT(library.GetResinMaterialTypes(resins), 0);
    // The last resin and its last code: a choice other than the defaults.
    ResinData chosen = defaults;
    chosen.resin = resins.last();
    chosen.resinIndex = int(resins.size()) - 1;
    library.GetResinTypes(chosen.resin, codes);
    ASSERT_FALSE(codes.isEmpty());
    chosen.materialCode = codes.last();
    QList<double> heights;
    library.GetLayerHeightsAll(chosen.resin, chosen.materialCode, heights);
    ASSERT_FALSE(heights.isEmpty());
    chosen.layerHeight = heights.last();
    // If the choice equalled the defaults, keeping it and falling back could not be told apart.
    ASSERT_TRUE(chosen.resin != defaults.resin || chosen.materialCode != defaults.materialCode);

    // Each of the three copies spoils a single field of a valid choice, so each check is tried on
    // its own.
    ResinData unknownCode = chosen;
    unknownCode.materialCode = 99;
    ResinData unknownResin = chosen;
    unknownResin.resin = -1;
    ResinData unofferedHeight = chosen;
    unofferedHeight.layerHeight = 0.0123;
    const struct {
        const char* name;
        ResinData in;
        bool keepsChoice;
    } cases[] = {{"offered", chosen, true},
                 {"unknown code", unknownCode, false},
                 {"unknown resin", unknownResin, false},
                 {"height not offered", unofferedHeight, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResinData out = JobResinData(type, c.in, 0.1);
        // The fallback is for the whole set: with only the height at 0.0123, resin and material
        // code go back to the defaults too.
        const ResinData& want = c.keepsChoice ? c.in : defaults;
        EXPECT_EQ(out.resin, want.resin);
        EXPECT_EQ(out.materialCode, want.materialCode);
        EXPECT_DOUBLE_EQ(out.layerHeight, want.layerHeight);
    }
}
