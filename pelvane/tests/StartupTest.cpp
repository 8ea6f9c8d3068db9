// The start-up objects and the program's process shell, the latter run as
// the real pelvane program in a scratch environment of its own.
#include "Common/StartupObjects.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AnsweringAsker.h"
#include "Common/PathHelper.h"
#include "Common/SettingsNotice.h"
#include "Common/SingleInstanceGuard.h"
#include "View/ProgramStart.h"
#include "platform/Registry.h"
#include "testing/SmallMount.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

// The program is expected in the same folder as the test binary.
QString ProgramPath() {
    return PathCombine(GetApplicationDirPath(), QStringLiteral("pelvane"));
}

// A scratch environment: its own runtime, data and settings folders.
class ProgramRun {
  public:
    // The system's variables are kept and only the folders and the Qt platform are replaced. The
    // offscreen platform lets the program open its windows without a display.
    ProgramRun() {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder("runtime"));
        environment_.insert(QStringLiteral("JOV_DATA_DIR"), Folder("data"));
        environment_.insert(QStringLiteral("JOV_REGISTRY_DIR"), Folder("registry"));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // The folder is created on request, so a returned path can be used at once, and asking again
    // for the same name is harmless. Access is limited to the owner, as a runtime folder needs it
    // to be.
    QString Folder(const char* name) const {
        const QString path = QString::fromStdString(scratch_.File(name));
        QDir().mkpath(path);
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Takes effect only for processes started afterwards, because Start hands over the environment
    // as it is at that moment.
    void Set(const char* name, const QString& value) {
        environment_.insert(QString::fromLatin1(name), value);
    }

    void Start(QProcess& process, const QString& program = ProgramPath()) const {
        process.setProcessEnvironment(environment_);
        process.start(program, QStringList());
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // to its own checks.
        ASSERT_TRUE(process.waitForStarted(jov::testing::ScaledMs(10000)));
    }

    // An absent log reads as an empty string, so tests can call this repeatedly while they wait
    // for the program to write its first line.
    QString LogText() const {
        const QString path =
            Folder("data") + QStringLiteral("/Quorvix Inc/Pelvane Zerin/12.01.15.1/Temp/Log/log_") +
            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The first instance holds its guard once the lock file exists (it may
    // then wait in the privacy dialog of a first start).
    bool WaitUntilRunning(QProcess& process) const {
        const QString lock =
            Folder("runtime") + QStringLiteral("/pelvane-%1/Pelvane_Zerin.lock").arg(getuid());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < jov::testing::ScaledMs(30000)) {
            if (QFile::exists(lock)) {
                return true;
            }
            // A program that has already ended will not create the lock any more, so waiting out
            // the full time would only hide the early exit.
            if (process.state() != QProcess::Running) {
                return false;
            }
            QThread::msleep(50);
        }
        return false;
    }

  private:
    // Must stay ahead of environment_: the folder has to exist before the constructor's body puts
    // paths into the environment, and it outlives the environment on destruction.
    jov::testing::TempFolder scratch_{"pelvane-run"};
    QProcessEnvironment environment_;
};

// An environment variable for the test's life, then the value before.
class ScopedEnv {
  public:
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so had_
    // keeps the two apart and the destructor can restore the right one. Both are read before the
    // body overwrites the variable.
    ScopedEnv(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    bool had_;
    QByteArray before_;
};

// A runtime folder on a small file system of the test's own, with the
// program's folder in it.
std::unique_ptr<jov::testing::SmallMount> RuntimeMount(std::string* why) {
    // A null result means that the mount could not be made here, with the reason in why. The
    // callers then skip their test instead of failing it.
    auto mount = jov::testing::SmallMount::Make(256 * 1024, why);
    if (mount) {
        const QString own =
            QString::fromStdString(mount->Path()) + QStringLiteral("/pelvane-%1").arg(getuid());
        // The program's own folder is made while the mount still has room and can be written.
        // Filled or made read-only later, the mount then fails at the lock file and not already at
        // its folder.
        QDir().mkpath(own);
        QFile::setPermissions(
            own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return mount;
}

}  // namespace

TEST(StartupObjects, AreBuiltInOrderAndCreateTheDataFolders) {
    const QStringList steps = BuildStartupObjects();
    // The whole list is compared, so a step that is added, dropped or moved shows up here.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Settings"), QStringLiteral("RecentFiles"),
                                  QStringLiteral("AutoRotateWrapper"), QStringLiteral("Profiles"),
                                  QStringLiteral("Thumbnail"), QStringLiteral("Leftovers"),
                                  QStringLiteral("Professional"), QStringLiteral("Resources")}));
    EXPECT_TRUE(QDir(GetTempFolderPath()).exists());
    EXPECT_TRUE(QDir(GetProfilesFolderPath()).exists());
    EXPECT_EQ(PreviewImagePath(), GetTempFolderPath() + QStringLiteral("/Thumbnail.png"));
    // A path starting with ":/" lies in Qt's resources inside the binary, so this needs no picture
    // on disk.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/splash/jov-icon.png")));
}

TEST(SingleInstanceGuard, KeysByEdition) {
    // Only edition 1 has a key of its own. 0 and 2 share theirs, so programs of these two editions
    // keep each other from starting.
    EXPECT_EQ(SingleInstanceGuard::KeyOf(1), QStringLiteral("Ravik_OVIX"));
    EXPECT_EQ(SingleInstanceGuard::KeyOf(0), QStringLiteral("Pelvane_Zerin"));
    EXPECT_EQ(SingleInstanceGuard::KeyOf(2), QStringLiteral("Pelvane_Zerin"));
}

TEST(SingleInstanceGuard, ASecondGuardOfTheSameKeyIsRefusedUntilTheFirstEnds) {
    // The process id in the key keeps two test runs at the same time from blocking each other.
    const QString key = QStringLiteral("ShellTest_%1").arg(QCoreApplication::applicationPid());
    auto first = std::make_unique<SingleInstanceGuard>(key);
    EXPECT_EQ(first->Acquire(), SingleInstanceGuard::Result::Acquired);
    SingleInstanceGuard second(key);
    EXPECT_EQ(second.Acquire(), SingleInstanceGuard::Result::OtherInstanceRuns);
    // Destroying the first guard frees the key. The same second object may then try again, so an
    // earlier refusal does not stick to it.
    first.reset();
    EXPECT_EQ(second.Acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(Program, ASecondInstanceLogsAppExistedAndEndsWithZero) {
    ProgramRun run;
    QProcess first;
    run.Start(first);
    // The second process may start only once the first holds its lock; otherwise either of them
    // could win.
    ASSERT_TRUE(run.WaitUntilRunning(first)) << first.readAllStandardError().toStdString();

    QProcess second;
    run.Start(second);
    ASSERT_TRUE(second.waitForFinished(jov::testing::ScaledMs(30000)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Finding another instance is an ordinary end, not an error, so the exit code stays zero and
    // only the log tells what happened.
    EXPECT_EQ(second.exitCode(), 0);
    // The function as the compiler names it: "char**" with GCC, "char **" with clang.
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("[Info]\tint main(int, char")));
    EXPECT_TRUE(run.LogText().contains(QStringLiteral(") App existed.\r\n")));
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first instance may be waiting in a dialog, so it is killed instead of being asked to
    // close.
    first.kill();
    first.waitForFinished(jov::testing::ScaledMs(30000));
}

TEST(Program, StartsAgainAfterTheFirstInstanceWasKilled) {
    ProgramRun run;
    QProcess first;
    run.Start(first);
    ASSERT_TRUE(run.WaitUntilRunning(first));
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    // SIGKILL gives the program no chance to clean up, so its lock file stays behind. The wait
    // makes sure the process is really gone before the next one looks at that lock.
    ASSERT_TRUE(first.waitForFinished(jov::testing::ScaledMs(10000)));

    QProcess again;
    run.Start(again);
    // Here the timeout is the success: a blocked start would end within the three seconds.
    // WaitUntilRunning would prove nothing, as the lock file of the killed instance may still be
    // there.
    EXPECT_FALSE(again.waitForFinished(jov::testing::ScaledMs(3000)))
        << "the killed instance's lock blocked the start";
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("App existed.")));
    again.kill();
    again.waitForFinished(jov::testing::ScaledMs(30000));
}

TEST(Program, ALibraryMissingBeforeMainEndsItWithTheMessage) {
    ProgramRun run;
    const QString lonely = run.Folder("lonely") + QStringLiteral("/pelvane");
    // Only the program is copied, so the libraries that normally lie beside it are missing in the
    // new folder.
    ASSERT_TRUE(QFile::copy(ProgramPath(), lonely));
    QProcess process;
    run.Start(process, lonely);
    ASSERT_TRUE(process.waitForFinished(jov::testing::ScaledMs(30000)));
    // A normal exit with a code other than zero means the program noticed the problem and ended
    // itself, instead of being brought down by a signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("jovconfig.dll: Failed to load library."));
}

TEST(Program, StartsBesideARuntimeFolderThatAnotherUserPlanted) {
    ProgramRun run;
    // Someone else's folder of our name, holding a lock that never goes stale
    // (it names another machine).
    const QString runtime = run.Folder("runtime");
    // The very name the program would use for its own folder, taken before it starts.
    const QString planted = runtime + QStringLiteral("/pelvane-%1").arg(getuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    QFile lock(planted + QStringLiteral("/Pelvane_Zerin.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\npelvane\nelsewhere.invalid\n");
    lock.close();
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    // Only root can give a folder to another user. Without root it stays our own, and the mode
    // open to everyone is then what must make the program turn it down.
    if (getuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    QProcess process;
    run.Start(process);
    QString privateLock;
    // At most 600 * 50 ms = 30 s. WaitUntilRunning cannot be used, since the planted lock already
    // lies where it looks. The pattern ends in "-*", so it matches the private folder with its
    // extra ending but not the planted one.
    for (int i = 0; i < 600 && privateLock.isEmpty(); ++i) {
        for (const QFileInfo& folder :
             QDir(runtime).entryInfoList({QStringLiteral("pelvane-%1-*").arg(getuid())},
                                         QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFile::exists(folder.filePath() + QStringLiteral("/Pelvane_Zerin.lock"))) {
                privateLock = folder.filePath();
            }
        }
        // The folder is searched before the state is checked, so a program that made its lock and
        // then ended is still found.
        if (privateLock.isEmpty() && process.state() != QProcess::Running) {
            break;
        }
        QThread::msleep(50);
    }
    EXPECT_FALSE(privateLock.isEmpty()) << "the planted lock kept the program from starting";
    EXPECT_EQ(process.state(), QProcess::Running);
    // The mask keeps the read and write bits of the group and of others; none of them may be set
    // on the private folder.
    EXPECT_EQ(
        QFileInfo(privateLock).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup),
        QFileDevice::Permissions());
    const QString log = run.LogText();
    EXPECT_FALSE(log.contains(QStringLiteral("App existed.")));
    EXPECT_TRUE(log.contains(QStringLiteral("The runtime folder ") + planted)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("using the private folder ") + privateLock));
    process.kill();
    process.waitForFinished(jov::testing::ScaledMs(30000));
}

// A settings file that would crash a naive reader (a key 400,000 levels
// deep) is set aside at the start, the program runs and says why in its log.
TEST(Program, StartsOverAnUnreadableSettingsFileAndLogsWhy) {
    ProgramRun run;
    const QString registry = run.Folder("registry");
    {
        QFile file(registry + QStringLiteral("/HKEY_CURRENT_USER.reg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("JOVREG 1\nK ");
        file.write(QByteArray("k\\").repeated(400000));
        file.write("\nEND\n");
    }
    QProcess process;
    run.Start(process);
    ASSERT_TRUE(run.WaitUntilRunning(process)) << process.readAllStandardError().toStdString();
    QString log;
    // The lock and the log line need not appear in a fixed order, so the log is polled for up to
    // 200 * 50 ms = 10 s more.
    for (int i = 0; i < 200 && !log.contains(QStringLiteral("cannot be read")); ++i) {
        QThread::msleep(50);
        log = run.LogText();
    }
    EXPECT_TRUE(
        log.contains(QStringLiteral("HKEY_CURRENT_USER.reg cannot be read (line 2: key "
                                    "path too deep); kept as HKEY_CURRENT_USER.reg."
                                    "damaged-")))
        << log.toStdString();
    const QStringList aside = QDir(registry).entryList({QStringLiteral("*.damaged-*")});
    // Exactly one copy: the damaged file is kept once under its new name.
    EXPECT_EQ(aside.size(), 1);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(jov::testing::ScaledMs(30000));
}

// A start whose runtime folder is full or read-only cannot take its lock: it
// says so, with the lock file and the system's reason, and logs it.
TEST(ProgramStart, ALockThatCannotBeMadeIsSaidWithItsFileAndReason) {
    std::string why;
    auto mount = RuntimeMount(&why);
    if (!mount) GTEST_SKIP() << why;
    // ProgramStart runs inside the test process here, so the variable has to be changed in this
    // process and put back afterwards.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QString::fromStdString(mount->Path()));
    // Both cases use the same mount, one after the other, and differ in the system's reason that
    // the message must carry.
    const struct {
        const char* name;
        bool readOnly;
        const char* reason;
    } cases[] = {{"full", false, "No space left on device"},
                 {"read-only", true, "Read-only file system"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly)
            ASSERT_TRUE(mount->SetReadOnly(true));
        else
            ASSERT_TRUE(mount->Fill());
        // The asker answers by itself and records what it was asked, so no dialog blocks the test.
        pelvane_test::AnsweringAsker asker(UserAsker::YES);
        {
            ProgramStart start(&asker);
            // The start object lives only in this block, so it is gone before the mount is changed
            // back for the next case.
            EXPECT_EQ(start.Run(), ProgramStart::Outcome::LockFailed);
        }
        ASSERT_EQ(asker.questions.size(), 1u);
        const QString lock = SingleInstanceGuard::LockFilePath(SingleInstanceGuard::KeyOf(0));
        EXPECT_TRUE(asker.messages.first().contains(QDir::toNativeSeparators(lock)))
            << asker.messages.first().toStdString();
        EXPECT_TRUE(asker.messages.first().contains(QLatin1String(c.reason)))
            << asker.messages.first().toStdString();
        // The mount is made writable before it is emptied, because nothing can be deleted on a
        // read-only file system. Emptying it also matters for the next case, whose failure must
        // come from the read-only state and not from a lack of space.
        ASSERT_TRUE(mount->SetReadOnly(false));
        mount->Unfill();
    }
}

// The real program on such a runtime folder does not end without a word: it
// logs why and waits in its message.
TEST(Program, ALockThatCannotBeMadeIsLoggedAndShown) {
    std::string why;
    auto mount = RuntimeMount(&why);
    if (!mount) GTEST_SKIP() << why;
    ASSERT_TRUE(mount->Fill());
    ProgramRun run;
    // Only the runtime folder moves to the full mount. The data folder stays in the scratch
    // environment, where there is still room for the log that this test reads.
    run.Set("XDG_RUNTIME_DIR", QString::fromStdString(mount->Path()));
    QProcess process;
    run.Start(process);
    QString log;
    // Polls for up to 600 * 50 ms = 30 s, and stops early if the program ends.
    for (int i = 0; i < 600 && !log.contains(QStringLiteral("The program cannot start")); ++i) {
        if (process.state() != QProcess::Running) break;
        QThread::msleep(50);
        log = run.LogText();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("No space left on device"))) << log.toStdString();
    // Still running after the message was logged means that it waits for the user; an exit here
    // would be the silent end this test guards against.
    EXPECT_EQ(process.state(), QProcess::Running) << "ended with " << process.exitCode();
    process.kill();
    process.waitForFinished(jov::testing::ScaledMs(30000));
}

// A settings file the store set aside at the start is said once, naming the
// file it was kept as.
TEST(ProgramStart, ASettingsFileSetAsideIsSaidOnce) {
    jov::testing::TempFolder folder("pelvane-setaside");
    const ScopedEnv registry("JOV_REGISTRY_DIR", QString::fromStdString(folder.Path()));
    {
        QFile file(QString::fromStdString(folder.File("HKEY_CURRENT_USER.reg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text breaks off in the middle of a key line and has no END line, so the store cannot
        // take it for a complete file.
        file.write("JOVREG 1\nK cut off");
    }
    BuildStartupObjects();
    TakeStartupNotes();
    // The notice remembers that it was given, and that memory belongs to the whole process.
    // Clearing it here keeps earlier tests from using up the one message expected below.
    SettingsNotice::Reset();
    pelvane_test::AnsweringAsker asker(UserAsker::YES);
    ProgramStart::SaySettingsStoreNotes(&asker);
    // The second call must stay silent; together the two calls may ask only one question.
    ProgramStart::SaySettingsStoreNotes(&asker);
    ASSERT_EQ(asker.questions.size(), 1u);
    const QStringList aside =
        QDir(QString::fromStdString(folder.Path())).entryList({QStringLiteral("*.damaged-*")});
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(asker.messages.first().contains(aside.first()))
        << asker.messages.first().toStdString();
    // Cleared again so that a later test does not find the notice already given.
    SettingsNotice::Reset();
}
