// A save killed with SIGKILL keeps the file it replaces: the program's own
// save code (a project of a large scene, an open-mode profile, a settings
// write) runs in a loop in a process of its own, with the program's start
// and single-instance lock, and is killed after a random delay, as its new
// file appears, or once that file is written and about to be renamed. The
// file must then be byte for byte one of the two versions the loop writes,
// and read back through the program's readers; the next start takes the
// lock, and at the end so does the real program.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <random>

#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Controller/Printer/OpenModeData.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "platform/Registry.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

using jov::platform::Hive;
using jov::platform::RegistryStore;
using jov::platform::RegStatus;

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// What the project reader makes of a project: each build item's mesh and
/// transform (the package's own object ids are new with every save).
QByteArray ProjectReading(const QString& path) {
    JovCore::ThreemfReader reader;
    if (!reader.ReadFile(path.toStdString(), nullptr)) return QByteArray();
    ThreemfReaderParser parser(&reader);
    QByteArray reading;
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        QVector<float> vertices;
        QMatrix4x4 transform, rotation;
        int mesh = 0;
        if (!parser.GetModel(i, vertices, transform, rotation, mesh)) return QByteArray();
        reading.append(reinterpret_cast<const char*>(vertices.constData()),
                       int(vertices.size() * sizeof(float)));
        reading.append(reinterpret_cast<const char*>(transform.constData()), 16 * sizeof(float));
    }
    return reading;
}

enum class KillAt { Delay, NewFile, FileWritten };

const char* Name(KillAt when) {
    switch (when) {
        case KillAt::Delay:
            return "after a random delay";
        case KillAt::NewFile:
            return "as a new file appears";
        case KillAt::FileWritten:
            return "once a new file is written";
    }
    return "";
}

// Fresh runtime, data and settings folders, the save loop and the program.
class KilledSave : public testing::Test {
  protected:
    KilledSave() : seed_(std::random_device()()), random_(seed_) {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder("runtime"));
        environment_.insert(QStringLiteral("JOV_DATA_DIR"), Folder("data"));
        environment_.insert(QStringLiteral("JOV_REGISTRY_DIR"), Folder("registry"));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment_.remove(QStringLiteral("JOV_DEBUG_OUTPUT"));
    }

    QString Folder(const char* name) const {
        const QString path = QString::fromStdString(scratch_.File(name));
        QDir().mkpath(path);
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString LockPath() const {
        return Folder("runtime") + QStringLiteral("/pelvane-%1/Pelvane_Zerin.lock").arg(getuid());
    }

    /// Starts the loop (no end) and waits until saves 0 and 1 are in place;
    /// false when it did not get the lock or did not save.
    bool StartLoop(const QStringList& arguments) {
        ++runs_;
        output_ = Folder("loop") + QStringLiteral("/out%1.txt").arg(runs_);
        loop_ = std::make_unique<QProcess>();
        loop_->setProcessEnvironment(environment_);
        loop_->setStandardOutputFile(output_);
        loop_->setStandardErrorFile(Folder("loop") + QStringLiteral("/err%1.txt").arg(runs_));
        QStringList all = arguments;
        all.insert(1, Folder("refs"));
        all.insert(2, QStringLiteral("0"));
        loop_->start(PathCombine(GetApplicationDirPath(), QStringLiteral("pelvane_test_saveloop")),
                     all);
        if (!loop_->waitForStarted(jov::testing::ScaledMs(10000))) return false;
        QElapsedTimer clock;
        clock.start();
        qint64 firstSave = -1;
        while (clock.elapsed() < jov::testing::ScaledMs(30000)) {
            const QByteArray text = Contents(output_);
            if (firstSave < 0 && text.contains("\nsaved 0\n")) firstSave = clock.elapsed();
            if (text.contains("\nsaved 1\n")) {
                saveMs_ = std::max<qint64>(1, clock.elapsed() - firstSave);
                const int at = text.indexOf("target ") + 7;
                target_ = QString::fromUtf8(text.mid(at, text.indexOf('\n', at) - at));
                versions_[0] = reading_(Folder("refs") + QStringLiteral("/0"));
                versions_[1] = reading_(Folder("refs") + QStringLiteral("/1"));
                return text.startsWith("locked\n") && !versions_[0].isEmpty() &&
                       versions_[0] != versions_[1];
            }
            if (loop_->waitForFinished(2)) break;
        }
        ADD_FAILURE() << "the save loop ended with " << loop_->exitCode() << ": "
                      << Contents(output_).toStdString();
        return false;
    }

    /// Kills the loop when asked to; false when no save was seen to kill.
    bool Kill(KillAt when) {
        const pid_t pid = static_cast<pid_t>(loop_->processId());
        bool killed = true;
        if (when == KillAt::Delay) {
            // Anywhere in the next save or two.
            QThread::usleep(std::uniform_int_distribution<qint64>(0, 2000 * saveMs_)(random_));
        } else {
            killed = KillOnEvent(pid, when == KillAt::FileWritten);
        }
        ::kill(pid, SIGKILL);
        loop_->waitForFinished(jov::testing::ScaledMs(10000));
        return killed && loop_->exitStatus() == QProcess::CrashExit;
    }

    /// The version of the file the loop was killed on, -1 when it is neither.
    int VersionOnDisk() const {
        const QByteArray bytes = reading_(target_);
        for (int v = 0; v < 2; ++v) {
            if (bytes == versions_[v]) return v;
        }
        return -1;
    }

    /// Kills the loop of these arguments rounds times, in turn in each way,
    /// each after a new start that must take the lock the last one held;
    /// check reads the file back after each kill.
    void KillRepeatedly(const QStringList& arguments, int rounds,
                        const std::function<void(int)>& check) {
        const KillAt ways[] = {KillAt::Delay, KillAt::NewFile, KillAt::FileWritten};
        for (int round = 0; round < rounds; ++round) {
            const KillAt when = ways[round % 3];
            SCOPED_TRACE(std::string("killed ") + Name(when) + ", delays seeded with " +
                         std::to_string(seed_));
            ASSERT_TRUE(StartLoop(arguments)) << "the last kill left the lock held";
            ASSERT_TRUE(Kill(when)) << "no save was seen";
            const int version = VersionOnDisk();
            ASSERT_GE(version, 0) << "the file is torn: " << Contents(target_).size() << " bytes";
            check(version);
        }
        ExpectProgramTakesTheLock();
    }

    /// Runs the loop for one save; its exit code.
    int RunLoopOnce() {
        QProcess once;
        once.setProcessEnvironment(environment_);
        once.setStandardOutputFile(QProcess::nullDevice());
        once.setStandardErrorFile(QProcess::nullDevice());
        once.start(PathCombine(GetApplicationDirPath(), QStringLiteral("pelvane_test_saveloop")),
                   {QStringLiteral("settings"), Folder("refs"), QStringLiteral("1")});
        if (!once.waitForFinished(jov::testing::ScaledMs(30000))) return -1;
        return once.exitStatus() == QProcess::NormalExit ? once.exitCode() : -1;
    }

    /// The real program starts and holds the lock (its own process id in it).
    void ExpectProgramTakesTheLock() {
        QProcess program;
        program.setProcessEnvironment(environment_);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(PathCombine(GetApplicationDirPath(), QStringLiteral("pelvane")),
                      QStringList());
        ASSERT_TRUE(program.waitForStarted(jov::testing::ScaledMs(10000)));
        const QByteArray pid = QByteArray::number(program.processId());
        bool holds = false;
        for (int i = 0; i < 600 && !holds; ++i) {
            holds = Contents(LockPath()).startsWith(pid + '\n');
            if (!holds && program.waitForFinished(50)) break;
        }
        EXPECT_TRUE(holds) << "the program did not take the lock; it ended with "
                           << program.exitCode();
        program.kill();
        program.waitForFinished(jov::testing::ScaledMs(10000));
    }

    QString target_;
    QByteArray versions_[2];
    /// What a version is compared by: by default its bytes.
    std::function<QByteArray(const QString&)> reading_ = Contents;

  private:
    /// Kills pid as soon as a new file (another than the target and the
    /// store's lock) appears in the target's folder or is closed after
    /// writing, or, when written, once that file has data.
    bool KillOnEvent(pid_t pid, bool written) {
        const QFileInfo target(target_);
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) return false;
        bool seen = false;
        if (inotify_add_watch(fd, QFile::encodeName(target.absolutePath()).constData(),
                              IN_CREATE | IN_CLOSE_WRITE) >= 0) {
            QElapsedTimer clock;
            clock.start();
            alignas(inotify_event) char buffer[8192];
            while (!seen && clock.elapsed() < jov::testing::ScaledMs(20000) &&
                   !loop_->waitForFinished(0)) {
                pollfd waiting{fd, POLLIN, 0};
                if (::poll(&waiting, 1, 100) <= 0) continue;
                const ssize_t size = ::read(fd, buffer, sizeof buffer);
                for (ssize_t at = 0; at < size && !seen;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    const QString name =
                        event->len > 0 ? QFile::decodeName(event->name) : QString();
                    if (!name.isEmpty() && name != target.fileName() &&
                        !name.endsWith(QLatin1String(".lock")) &&
                        (!written || QFileInfo(target.absoluteDir().filePath(name)).size() > 0)) {
                        ::kill(pid, SIGKILL);
                        seen = true;
                    }
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        }
        ::close(fd);
        return seen;
    }

    jov::testing::TempFolder scratch_{"pelvane-kill"};
    QProcessEnvironment environment_;
    const unsigned seed_;
    std::mt19937_64 random_;
    std::unique_ptr<QProcess> loop_;
    QString output_;
    int runs_ = 0;
    qint64 saveMs_ = 1;
};

TEST_F(KilledSave, ProjectFileStaysWholeAndTheLockFree) {
    // About 40 MB of project: a save takes a good part of a second.
    const QString model = Folder("models") + QStringLiteral("/ball.stl");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(model.toStdString(),
                                             jov::testing::SphereWithTriangles(30, 400000)));
    const QString project = Folder("projects") + QStringLiteral("/ball.vxs");
    reading_ = ProjectReading;
    KillRepeatedly({QStringLiteral("project"), project, model}, 4, [](int) {});
}

TEST_F(KilledSave, ProfileStaysWholeAndTheLockFree) {
    KillRepeatedly({QStringLiteral("profile")}, 6, [&](int version) {
        const OpenModeData store(5, QFileInfo(target_).absolutePath());
        OpenModeParamAV120 record;
        ASSERT_TRUE(store.ReadProfileAV120(QStringLiteral("Kill test"), record));
        EXPECT_EQ(record.LayerHeight, version == 0 ? "0.05" : "0.1");
        EXPECT_EQ(record.curing.CT, version == 0 ? 900 : 1250);
        // Nothing of the killed save shows as a profile of its own.
        QStringList names;
        ASSERT_TRUE(store.GetFileList(names, 5, QString(), 2));
        EXPECT_EQ(names, QStringList{QStringLiteral("Kill test")});
    });
}

TEST_F(KilledSave, SettingsStayWholeAndTheLockFree) {
    // A settings store as a while of use leaves it: some hundred values.
    RegistryStore seed(Folder("registry").toStdString());
    for (int i = 0; i < 200; ++i) {
        const std::string name = "RecentValue" + std::to_string(i);
        ASSERT_EQ(seed.SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin\\jovsetting",
                                 std::u16string(name.begin(), name.end()),
                                 u"C:/Users/someone/Documents/models/part.stl"),
                  RegStatus::Ok);
    }
    KillRepeatedly({QStringLiteral("settings")}, 6, [&](int) {
        RegistryStore store(QFileInfo(target_).absolutePath().toStdString());
        std::vector<std::u16string> keys;
        EXPECT_EQ(store.EnumSubKeys(Hive::CurrentUser, u"", &keys), RegStatus::Ok);
        EXPECT_FALSE(keys.empty());
    });
}

TEST_F(KilledSave, ALockFileWithoutAnOwnerIsTakenUnlessAProcessHoldsIt) {
    // What a start killed right after making its lock file leaves: an empty
    // file, here still held by a process (this one).
    const QString folder = QFileInfo(LockPath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto held = std::make_unique<QFile>(LockPath());
    ASSERT_TRUE(held->open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(held->handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RunLoopOnce(), 4) << "a lock its holder still has was taken";
    EXPECT_TRUE(QFile::exists(LockPath()));

    held.reset();  // the holder is gone, the empty file stays
    ASSERT_EQ(QFileInfo(LockPath()).size(), 0);
    EXPECT_EQ(RunLoopOnce(), 0);
    ExpectProgramTakesTheLock();
}

}  // namespace
