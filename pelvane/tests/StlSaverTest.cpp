/*
 * Saves vertex arrays as binary STL into temporary folders and checks the bytes written, the
 * signals sent and what is left on disk. Save() runs one WriteBinary call and returns its outcome
 * as a SaveRun. A finished save ends with 100, a failed one sends one kSaveFailed, and a cancelled
 * one sends neither. The later tests cover the target itself: an existing file keeps its
 * permissions, a link is followed, and a target that may not be written stays as it was.
 * ReadOnlyBindMount provides such a target even for the superuser.
 */
#include "JovFile/StlSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "JovFile/LoadResult.h"
#include "JovFile/StlLoader.h"
#include "ModelFileTestSupport.h"

using jov::testing::TempFolder;

namespace {

struct SaveRun {
    QVector<int> percents;
    QVector<int> failures;
    bool saved = false;
};

// The input is an export array, in which each facet takes 18 floats: a normal and a position for
// each of its three corners.
SaveRun Save(const QVector<float>& array, const QString& path, int cancelAtPercent = -1) {
    SaveRun run;
    StlSaver saver(array);
    QObject::connect(&saver, &FileSaveBase::signalSavePercentage, [&](int p) {
        run.percents << p;
        // The test for >= 0 is needed because every percentage is above the default of -1. Unlike
        // an exact match, p >= cancelAtPercent also works when the saver skips that value.
        if (cancelAtPercent >= 0 && p >= cancelAtPercent) saver.Cancel();
    });
    QObject::connect(&saver, &FileSaveBase::signalSaveFailed, [&](int e) { run.failures << e; });
    run.saved = saver.WriteBinary(path, array, array.size());
    return run;
}

// Lists files but not folders, so a folder made by a test does not appear in the expected names.
QStringList FilesIn(const std::string& folder) {
    return QDir(ToQString(folder)).entryList(QDir::Files);
}

TEST(StlSaver, WritesWholeFacetsWithTheFirstCornersNormal) {
    TempFolder folder("stl-save");
    // 37 floats are two facets of 18 and one left over, which must not reach the file. Each value
    // equals its index, so a float in the file shows where it came from.
    QVector<float> array(37);
    for (int i = 0; i < array.size(); ++i) array[i] = float(i);
    const QString path = ToQString(folder.File("two.stl"));
    const SaveRun run = Save(array, path);
    EXPECT_TRUE(run.saved);
    EXPECT_EQ(run.percents.last(), 100);
    EXPECT_EQ(run.percents.count(100), 1);
    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 84 + 2 * 50);
    EXPECT_EQ(bytes.left(80), QByteArray(80, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 80), 2);
    // A record holds one normal and three positions. Floats 0 to 2 are the first corner's normal,
    // and 3 to 5, 9 to 11 and 15 to 17 are the positions; the normals at 6 to 8 and 12 to 14 are
    // left out. For f = 1 and k = 3 the value 21 is expected at byte 84 + 50 + 12 = 146.
    const int picked[12] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 15, 16, 17};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(qFromLittleEndian<float>(bytes.constData() + 84 + 50 * f + 4 * k),
                      float(18 * f + picked[k]));
        // The 12 floats take 48 bytes, and the two-byte attribute field that ends each 50-byte
        // record is zero.
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 84 + 50 * f + 48), 0);
    }
    EXPECT_EQ(StlLoader::DetectType(path), StlLoader::BINARY_STL);
    EXPECT_EQ(FilesIn(folder.Path()), QStringList{"two.stl"});
}

TEST(StlSaver, AnEmptyArrayWritesAnEmptyImageAndCompletes) {
    TempFolder folder("stl-save-empty");
    const QString path = ToQString(folder.File("empty.stl"));
    const SaveRun run = Save({}, path);
    EXPECT_EQ(run.percents, QVector<int>{100});
    // The 84 bytes are the 80-byte header and a facet count of 0.
    EXPECT_EQ(ReadAll(path), QByteArray(84, '\0'));
}

TEST(StlSaver, MakesAMissingFolderOneLevelDeep) {
    TempFolder folder("stl-save-folder");
    const QString path = ToQString(folder.File("new/model.stl"));
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path).saved);
    EXPECT_EQ(ReadAll(path).size(), 84 + 4 * 50);
}

TEST(StlSaver, ACancelledSaveLeavesTheOldFileAndNeverCompletes) {
    TempFolder folder("stl-save-cancel");
    const QString path = ToQString(folder.Write("model.stl", "old contents"));
    const QVector<float> big =
        ExportArrayOf(ToVector(jov::testing::SphereWithTriangles(5, 300000)));
    // The save stops at the first report of 10 or more. Cancelling is no failure, so no failure
    // signal is expected, and the old contents must survive with no partly written file beside
    // them.
    const SaveRun run = Save(big, path, 10);
    EXPECT_FALSE(run.saved);
    EXPECT_FALSE(run.percents.contains(100));
    EXPECT_TRUE(run.failures.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(FilesIn(folder.Path()), QStringList{"model.stl"});
}

TEST(StlSaver, AFileThatCannotBeWrittenIsReportedAndNeverCompletes) {
    TempFolder folder("stl-save-fail");
    // The target's folder is a file: nothing can be created there.
    const std::string blocker = folder.Write("blocker", "x");
    const SaveRun run = Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))),
                             ToQString(blocker + "/model.stl"));
    EXPECT_FALSE(run.saved);
    // Here the save fails before any progress is reported. In the folder case below lower
    // percentages are allowed, and just 100 is ruled out.
    EXPECT_TRUE(run.percents.isEmpty());
    EXPECT_EQ(run.failures, QVector<int>{LoadResult::kSaveFailed});

    // A target that is a folder cannot be replaced: the folder stays.
    QDir(ToQString(folder.Path())).mkdir("taken.stl");
    const SaveRun onFolder = Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))),
                                  ToQString(folder.File("taken.stl")));
    EXPECT_FALSE(onFolder.saved);
    EXPECT_FALSE(onFolder.percents.contains(100));
    EXPECT_EQ(onFolder.failures, QVector<int>{LoadResult::kSaveFailed});
    EXPECT_TRUE(QFileInfo(ToQString(folder.File("taken.stl"))).isDir());
    EXPECT_EQ(FilesIn(folder.Path()), QStringList{"blocker"});
}

TEST(StlSaver, ReplacesAnExistingFileKeepingItsPermissions) {
    TempFolder folder("stl-save-replace");
    const QString path = ToQString(folder.Write("model.stl", "old"));
    // Under a common creation mask such as 022 a new file would be readable by group and others,
    // so the missing bits show that the old file's permissions were carried over.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path).saved);
    EXPECT_EQ(ReadAll(path).size(), 84 + 4 * 50);
    const QFileDevice::Permissions kept = QFile::permissions(path);
    EXPECT_TRUE(kept & QFileDevice::WriteOwner);
    EXPECT_FALSE(kept & QFileDevice::ReadGroup);
    EXPECT_FALSE(kept & QFileDevice::ReadOther);
}

TEST(StlSaver, SavingThroughALinkWritesTheFileItNames) {
    TempFolder folder("stl-save-link");
    QDir(ToQString(folder.Path())).mkdir("real");
    const QString real = ToQString(folder.Write("real/model.stl", "old"));
    const QString link = ToQString(folder.File("link.stl"));
    // The link's target is relative, so it is resolved from the folder that holds the link and not
    // from the working directory. Replacing the link itself would leave real/model.stl with its
    // old contents.
    ASSERT_TRUE(QFile::link("real/model.stl", link));
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), link).saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(ReadAll(real).size(), 84 + 4 * 50);
    EXPECT_EQ(FilesIn(folder.File("real")), QStringList{"model.stl"});
}

TEST(StlSaver, ANewFileGetsWhatTheCreationMaskLeaves) {
    TempFolder folder("stl-save-umask");
    // The mask belongs to the whole process, so it is put back before the ASSERT, which could
    // otherwise leave the test with 077 still set. With that mask a mode of 0666 becomes 0600.
    const mode_t before = ::umask(077);
    const QString path = ToQString(folder.File("private.stl"));
    const bool saved = Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path).saved;
    ::umask(before);
    ASSERT_TRUE(saved);
    const QFileDevice::Permissions got = QFile::permissions(path);
    EXPECT_TRUE(got & QFileDevice::WriteOwner);
    EXPECT_FALSE(got & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(StlSaver, AFileNameOfTheLongestLengthIsSaved) {
    TempFolder folder("stl-save-long");
    // 251 letters and ".stl" make 255 bytes, the usual limit for one file name on Linux. A helper
    // file named by adding a suffix to this name would exceed it.
    const QString path = ToQString(folder.File(std::string(251, 'm') + ".stl"));
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path).saved);
    EXPECT_EQ(ReadAll(path).size(), 84 + 4 * 50);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 1);
}

// Makes one file read-only for this thread with a read-only bind mount in a
// mount namespace of its own, which the superuser cannot write through
// either. Where mounts are refused (a container without the capability),
// IsMounted() is false and nothing is changed. The thread returns to its
// namespace at the end, and the mount vanishes with the namespace.
class ReadOnlyBindMount {
  public:
    // The current namespace is opened first, because the destructor needs that descriptor to
    // return. If unshare fails, entered_ stays false and the destructor merely closes the
    // descriptor.
    explicit ReadOnlyBindMount(const QString& path) : path_(QFile::encodeName(path)) {
        home_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || ::unshare(CLONE_NEWNS) != 0) return;
        entered_ = true;
        const char* target = path_.constData();
        // Mounts are made private first, so that the bind mount does not spread to the namespace
        // the thread came from. The read-only flag takes a second call, since Linux ignores it
        // when a bind mount is created; if that call fails, the writable mount is removed and
        // IsMounted() stays false.
        mounted_ = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(target, target, nullptr, MS_BIND, nullptr) == 0;
        if (mounted_ &&
            ::mount(nullptr, target, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(target, MNT_DETACH);
            mounted_ = false;
        }
    }
    // The order matters: the unmount has to happen inside the private namespace, and setns needs
    // home_ still open. The object must be destroyed on the thread that created it. EXPECT is used
    // because gtest's fatal assertions cannot be used in a destructor.
    ~ReadOnlyBindMount() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
        if (entered_) {
            EXPECT_EQ(::setns(home_, CLONE_NEWNS), 0) << std::strerror(errno);
        }
        if (home_ >= 0) ::close(home_);
    }
    // A copy would unmount and close the same descriptor a second time.
    ReadOnlyBindMount(const ReadOnlyBindMount&) = delete;
    ReadOnlyBindMount& operator=(const ReadOnlyBindMount&) = delete;

    bool IsMounted() const { return mounted_; }

  private:
    QByteArray path_;
    int home_ = -1;
    bool entered_ = false;
    bool mounted_ = false;
};

// A save over a file that may not be written fails with one message and
// leaves the file as it was, with nothing beside it.
void ExpectRefusedAndKept(const QString& path, const TempFolder& folder, const char* how) {
    const SaveRun run = Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path);
    EXPECT_FALSE(run.saved) << how;
    EXPECT_FALSE(run.percents.contains(100)) << how;
    EXPECT_EQ(run.failures, QVector<int>{LoadResult::kSaveFailed}) << how;
    // Folders are listed here too, since model.stl is itself a folder in one of the cases.
    EXPECT_EQ(QDir(ToQString(folder.Path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"model.stl"})
        << how;
}

TEST(StlSaver, AFileThatMayNotBeWrittenIsNotReplaced) {
    // Permissions bind every user but the superuser.
    if (::geteuid() != 0) {
        TempFolder folder("stl-save-readonly");
        const QString path = ToQString(folder.Write("model.stl", "old"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        ExpectRefusedAndKept(path, folder, "read-only file");
        EXPECT_EQ(ReadAll(path), QByteArray("old"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A read-only mount binds the superuser too.
    {
        TempFolder folder("stl-save-readonly-mount");
        const QString path = ToQString(folder.Write("model.stl", "old"));
        // Declared after folder, so it is destroyed first and the file is no longer a mount point
        // when the folder is removed. The save must run on this thread, as others do not see the
        // mount.
        const ReadOnlyBindMount mount(path);
        if (mount.IsMounted()) {
            ExpectRefusedAndKept(path, folder, "read-only mount");
            EXPECT_EQ(ReadAll(path), QByteArray("old"));
        }
    }
    // So does a folder in the file's place, wherever mounts are refused.
    {
        TempFolder folder("stl-save-readonly-folder");
        QDir(ToQString(folder.Path())).mkdir("model.stl");
        // A file inside keeps the folder from being empty, so it also cannot be swapped for the
        // new file by a plain directory removal.
        const QString inside = ToQString(folder.Write("model.stl/kept", "old"));
        ExpectRefusedAndKept(ToQString(folder.File("model.stl")), folder, "folder");
        EXPECT_TRUE(QFileInfo(ToQString(folder.File("model.stl"))).isDir());
        EXPECT_EQ(ReadAll(inside), QByteArray("old"));
    }
}

}  // namespace
