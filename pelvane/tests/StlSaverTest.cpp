#include "JovFile/StlSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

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

SaveRun Save(const QVector<float>& array, const QString& path, int cancelAtPercent = -1) {
    SaveRun run;
    StlSaver saver(array);
    QObject::connect(&saver, &FileSaveBase::signalSavePercentage, [&](int p) {
        run.percents << p;
        if (cancelAtPercent >= 0 && p >= cancelAtPercent) saver.Cancel();
    });
    QObject::connect(&saver, &FileSaveBase::signalSaveFailed, [&](int e) { run.failures << e; });
    run.saved = saver.WriteBinary(path, array, array.size());
    return run;
}

QStringList FilesIn(const std::string& folder) {
    return QDir(ToQString(folder)).entryList(QDir::Files);
}

TEST(StlSaver, WritesWholeFacetsWithTheFirstCornersNormal) {
    TempFolder folder("stl-save");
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
    const int picked[12] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 15, 16, 17};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(qFromLittleEndian<float>(bytes.constData() + 84 + 50 * f + 4 * k),
                      float(18 * f + picked[k]));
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
    ASSERT_TRUE(QFile::link("real/model.stl", link));
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), link).saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(ReadAll(real).size(), 84 + 4 * 50);
    EXPECT_EQ(FilesIn(folder.File("real")), QStringList{"model.stl"});
}

TEST(StlSaver, ANewFileGetsWhatTheCreationMaskLeaves) {
    TempFolder folder("stl-save-umask");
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
    const QString path = ToQString(folder.File(std::string(251, 'm') + ".stl"));
    EXPECT_TRUE(Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path).saved);
    EXPECT_EQ(ReadAll(path).size(), 84 + 4 * 50);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 1);
}

TEST(StlSaver, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    TempFolder folder("stl-save-readonly");
    const QString path = ToQString(folder.Write("model.stl", "old"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const SaveRun run = Save(ExportArrayOf(ToVector(jov::testing::Tetrahedron(2))), path);
    EXPECT_FALSE(run.saved);
    EXPECT_EQ(run.failures, QVector<int>{LoadResult::kSaveFailed});
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace
