#include "Setting/RecentFiles.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "testing/TempFolder.h"

TEST(RecentFiles, AddMovesToFrontAndDropsTheOldest) {
    RecentFiles files;
    QSignalSpy spy(&files, &RecentFiles::signalFilesChanged);
    for (int i = 0; i < 10; ++i) {
        files.Add(QStringLiteral("/m/%1.stl").arg(i));
    }
    EXPECT_EQ(spy.count(), 10);
    files.Add(QStringLiteral("/m/9.stl"));  // already first
    EXPECT_EQ(spy.count(), 10);
    files.Add(QStringLiteral("/m/4.stl"));
    EXPECT_EQ(files.Files().front(), QStringLiteral("/m/4.stl"));
    EXPECT_EQ(files.Files()[1], QStringLiteral("/m/9.stl"));
    EXPECT_EQ(files.Files().size(), 10);
    files.Add(QStringLiteral("/m/new.stl"));
    EXPECT_EQ(files.Files().size(), 10);
    EXPECT_EQ(files.Files().back(), QStringLiteral("/m/1.stl"));
    EXPECT_EQ(spy.last().at(0).value<QVector<QString>>(), files.Files());
}

TEST(RecentFiles, PathsCompareExactly) {
    RecentFiles files;
    files.Add(QStringLiteral("/m/a.stl"));
    files.Add(QStringLiteral("/m/A.stl"));
    files.Add(QStringLiteral("\\m\\a.stl"));
    EXPECT_EQ(files.Files().size(), 3);
    QSignalSpy spy(&files, &RecentFiles::signalFilesChanged);
    files.Remove(QStringLiteral("/m/none.stl"));
    EXPECT_EQ(spy.count(), 0);
    files.Remove(QStringLiteral("/m/A.stl"));
    EXPECT_EQ(files.Files(),
              (QVector<QString>{QStringLiteral("\\m\\a.stl"), QStringLiteral("/m/a.stl")}));
    files.Clear();
    files.Clear();
    EXPECT_EQ(spy.count(), 2);
}

TEST(RecentFiles, LoadReadsTheFirstTenLinesAndSaveWritesThemBack) {
    jov::testing::TempFolder folder("pelvane-recent");
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += i == 3 ? std::string() : "/p/" + std::to_string(i) + ".stl";
        text += '\n';
    }
    const QString path = QString::fromStdString(folder.Write("recent-files", text));
    RecentFiles files;
    QSignalSpy spy(&files, &RecentFiles::signalFilesChanged);
    files.Load(path);
    ASSERT_EQ(files.Files().size(), 10);
    EXPECT_EQ(files.Files()[3], QString());
    EXPECT_EQ(files.Files()[9], QStringLiteral("/p/9.stl"));

    files.Add(QStringLiteral("/p/ü.stl"));
    files.Save(path);
    RecentFiles again;
    again.Load(path);
    EXPECT_EQ(again.Files(), files.Files());

    files.Load(QString::fromStdString(folder.File("missing")));
    EXPECT_TRUE(files.Files().isEmpty());
    EXPECT_EQ(spy.count(), 3);
}
