// The start's removal of what killed runs left, over real files: only the
// program's own names, only when no other run holds the data folders, only
// what no writer holds and what stayed unchanged.
#include "Common/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include "JovFile/ReplacingFile.h"
#include "testing/TempFolder.h"

namespace {

void Age(const QString& path, int seconds) {
    const std::time_t then = std::time(nullptr) - seconds;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

struct LeftoversTest : testing::Test {
    jov::testing::TempFolder scratch{"pelvane-leftovers"};
    const QString root = QString::fromStdString(scratch.Path());
    const QString temp = root + QStringLiteral("/Temp");
    const QString profiles = root + QStringLiteral("/Profiles");
    const QString projects = root + QStringLiteral("/projects");

    void SetUp() override {
        // The process's lock is of one folder: one an earlier test took goes.
        Leftovers::ReleaseDataFolderLock();
        QDir().mkpath(temp);
        QDir().mkpath(temp + QStringLiteral("/DCF"));
        QDir().mkpath(profiles);
        QDir().mkpath(projects);
        qputenv("JOV_REGISTRY_DIR", QFile::encodeName(root + QStringLiteral("/registry")));
    }
    void TearDown() override { Leftovers::ReleaseDataFolderLock(); }

    QString File(const QString& path, int ageSeconds) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
        file.close();
        Age(path, ageSeconds);
        return path;
    }
    QString Folder(const QString& path, int ageSeconds, int newestAge) {
        QDir().mkpath(path + QStringLiteral("/inner"));
        File(path + QStringLiteral("/layer.png"), ageSeconds);
        File(path + QStringLiteral("/inner/model0.svg"), newestAge);
        Age(path + QStringLiteral("/inner"), ageSeconds);
        Age(path, ageSeconds);
        return path;
    }
};

constexpr int kOld = Leftovers::kQuietSeconds + 60;

TEST_F(LeftoversTest, RemovesOnlyTheProgramsOwnQuietUnheldLeftovers) {
    const QString project = projects + QStringLiteral("/part.vxs");
    File(project, kOld);
    // A save in progress holds its temporary file.
    ReplacingFile saving(project);
    ASSERT_TRUE(saving.IsValid());
    Age(saving.TemporaryPath(), kOld);
    const QStringList gone = {
        File(temp + QStringLiteral("/.temp.vxn.aB3dE5"), kOld),
        Folder(temp + QStringLiteral("/job-Q1w2E3"), kOld, kOld),
        File(profiles + QStringLiteral("/.P1.x9Y8z7.part"), kOld),
        File(projects + QStringLiteral("/part.vxs.Zx81Kq.part"), kOld),
        File(projects + QStringLiteral("/.part.vxs.Zx81Kq.part"), kOld),
        // A killed calibration import's copy (QSaveFile's temporary name).
        File(temp + QStringLiteral("/DCF/cal.dcf.Ab12Cd"), kOld),
    };
    QStringList kept = {
        project,
        File(temp + QStringLiteral("/.temp.vxn.aB3dE5x"), kOld),          // not six characters
        File(temp + QStringLiteral("/.temp.vxn.fresh1"), 5),              // just written
        Folder(temp + QStringLiteral("/job-Fresh1"), kOld, 5),            // one entry is recent
        Folder(temp + QStringLiteral("/job-notes"), kOld, kOld),          // not the pattern
        File(temp + QStringLiteral("/Thumbnail.png"), kOld),              // the program's own file
        File(profiles + QStringLiteral("/P1"), kOld),                     // a profile
        File(projects + QStringLiteral("/other.vxs.Zx81Kq.part"), kOld),  // no recent project
        File(projects + QStringLiteral("/part.vxs.Zx81Kq"), kOld),        // no ".part"
        File(temp + QStringLiteral("/DCF/cal.dcf"), kOld),                // a calibration file
        File(temp + QStringLiteral("/DCF/cal.dcf.fresh1"), 5),            // an import running
        File(temp + QStringLiteral("/DCF/cal.txt.Ab12Cd"), kOld),         // not the pattern
    };
    // A link of the job pattern to someone's folder: neither goes.
    const QString elsewhere = Folder(root + QStringLiteral("/elsewhere"), kOld, kOld);
    ASSERT_TRUE(QFile::link(elsewhere, temp + QStringLiteral("/job-Link01")));
    Age(temp + QStringLiteral("/job-Link01"), kOld);
    kept << temp + QStringLiteral("/job-Link01") << elsewhere + QStringLiteral("/layer.png")
         << saving.TemporaryPath();

    const QStringList notes = Leftovers::RemoveStartupLeftovers(temp, profiles, {project});
    for (const QString& path : gone) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(notes.join('\n').contains(path)) << path.toStdString();
    }
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(notes.size(), gone.size()) << notes.join('\n').toStdString();
}

// Another run holds the data folders: their files stay; a save's leftover,
// which carries its own lock, still goes.
TEST_F(LeftoversTest, LeavesTheDataFoldersOfAnotherRunningCopy) {
    const int other = ::open(QFile::encodeName(temp + QStringLiteral("/.in-use.lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    const QString vxn = File(temp + QStringLiteral("/.temp.vxn.aB3dE5"), kOld);
    const QString job = Folder(temp + QStringLiteral("/job-Q1w2E3"), kOld, kOld);
    const QString profile = File(profiles + QStringLiteral("/.P1.x9Y8z7.part"), kOld);
    const QString project = File(projects + QStringLiteral("/part.vxs"), kOld);
    const QString part = File(projects + QStringLiteral("/part.vxs.Zx81Kq.part"), kOld);

    Leftovers::RemoveStartupLeftovers(temp, profiles, {project});
    EXPECT_TRUE(QFileInfo::exists(vxn));
    EXPECT_TRUE(QFileInfo::exists(job + QStringLiteral("/inner/model0.svg")));
    EXPECT_TRUE(QFileInfo::exists(profile));
    EXPECT_FALSE(QFileInfo::exists(part));
    ::close(other);
}

// The settings store's temporary files go under the store's own write lock.
TEST_F(LeftoversTest, RemovesTheSettingsStoresTemporaryFiles) {
    const QString registry = root + QStringLiteral("/registry");
    QDir().mkpath(registry);
    const QString stale = File(registry + QStringLiteral("/HKEY_CURRENT_USER.reg.Ab12Cd"), 5);
    const QString hive = File(registry + QStringLiteral("/HKEY_CURRENT_USER.reg"), 5);
    const QString aside =
        File(registry + QStringLiteral("/HKEY_CURRENT_USER.reg.damaged-20260101-120000"), 5);
    const QStringList notes = Leftovers::RemoveStartupLeftovers(temp, profiles, {});
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(hive));
    EXPECT_TRUE(QFileInfo::exists(aside));
    EXPECT_EQ(notes.size(), 1);
}

}  // namespace

// A save first removes what earlier, killed saves of its target left.
TEST_F(LeftoversTest, ASaveRemovesTheLeftoversOfEarlierSavesOfItsTarget) {
    const QString target = projects + QStringLiteral("/part.stl");
    const QString stale = File(projects + QStringLiteral("/part.stl.Ab12Cd.part"), kOld);
    const QString recent = File(projects + QStringLiteral("/part.stl.Ef34Gh.part"), 5);
    ReplacingFile save(target);
    ASSERT_TRUE(save.IsValid());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(recent));
    ASSERT_TRUE(save.Open());
    save.Device()->write("solid x\n");
    ASSERT_TRUE(save.Commit());
    EXPECT_TRUE(QFileInfo::exists(target));
}
