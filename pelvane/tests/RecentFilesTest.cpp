/*
 * Tests of the recent files list and of the file it is kept in. The list holds at most ten paths,
 * newest first, and a signal carrying the whole list goes out when its content changes. Load and
 * Save use one line per path in list order, so a saved list loads back the same. The last tests
 * cover what ends the reading of an odd file and how a failed write is reported.
 */
#include "Setting/RecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AnsweringAsker.h"
#include "Common/SettingsNotice.h"
#include "Common/Translation.h"
#include "LogRecorder.h"
#include "testing/TempFolder.h"

TEST(RecentFiles, AddMovesToFrontAndDropsTheOldest) {
    RecentFiles files;
    QSignalSpy spy(&files, &RecentFiles::signalFilesChanged);
    for (int i = 0; i < 10; ++i) {
        files.Add(QStringLiteral("/m/%1.stl").arg(i));
    }
    EXPECT_EQ(spy.count(), 10);
    // Adding the path that is already in front changes nothing, so no signal is sent.
    files.Add(QStringLiteral("/m/9.stl"));  // already first
    EXPECT_EQ(spy.count(), 10);
    // A known path moves and is not added twice: the list becomes 4, 9, 8, 7, 6, 5, 3, 2, 1, 0.
    // The new path below then pushes out 0, which leaves 1 at the back.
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
    // Neither case nor the kind of slash is evened out, so these three stay separate entries on
    // every platform.
    files.Add(QStringLiteral("\\m\\a.stl"));
    EXPECT_EQ(files.Files().size(), 3);
    QSignalSpy spy(&files, &RecentFiles::signalFilesChanged);
    files.Remove(QStringLiteral("/m/none.stl"));
    EXPECT_EQ(spy.count(), 0);
    files.Remove(QStringLiteral("/m/A.stl"));
    EXPECT_EQ(files.Files(),
              (QVector<QString>{QStringLiteral("\\m\\a.stl"), QStringLiteral("/m/a.stl")}));
    // The removal above sent one signal and the first Clear sends the second. Clearing an empty
    // list sends none.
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

    // The list is full, so this drops /p/9.stl. The umlaut checks that a path outside ASCII
    // survives the way to the file and back.
    files.Add(QStringLiteral("/p/ü.stl"));
    files.Save(path);
    RecentFiles again;
    again.Load(path);
    EXPECT_EQ(again.Files(), files.Files());

    // A missing file empties the list instead of leaving the old entries. The three signals are
    // the two loads and the Add; Save sends none.
    files.Load(QString::fromStdString(folder.File("missing")));
    EXPECT_TRUE(files.Files().isEmpty());
    EXPECT_EQ(spy.count(), 3);
}

// The list reads its few entries and no more: a line too long for a path
// ends it, so a huge file costs no more than a normal one.
TEST(RecentFiles, LoadReadsNoMoreThanItsEntries) {
    // The limit counts the bytes of the path without its line end: exactly this many are accepted,
    // one more is not. The line that is too long also ends the list, so the /c.stl after it is not
    // read.
    const std::string longest(RecentFiles::kMaxEntryBytes, 'x');
    const struct {
        const char* name;
        std::string text;
        qint64 sparseSize;  // grown with zero bytes to this size when not 0
        QVector<QString> expected;
    } cases[] = {
        {"one 256 MB line", "", qint64(256) << 20, {}},
        {"two paths before it",
         "/a.stl\n/b.stl\n",
         qint64(256) << 20,
         {QStringLiteral("/a.stl"), QStringLiteral("/b.stl")}},
        {"a line one byte too long",
         "/a.stl\n" + longest + "x\n/c.stl\n",
         0,
         {QStringLiteral("/a.stl")}},
        {"the longest line",
         longest + "\n/c.stl",
         0,
         {QString::fromStdString(longest), QStringLiteral("/c.stl")}},
        {"CR LF line ends",
         "/a.stl\r\n/b.stl\r\n",
         0,
         {QStringLiteral("/a.stl"), QStringLiteral("/b.stl")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jov::testing::TempFolder folder("pelvane-recent");
        const QString path = QString::fromStdString(folder.Write("recent-files", c.text));
        if (c.sparseSize) {
            // The added zero bytes hold no line end, so they form one line of 256 MB after
            // whatever text was written.
            ASSERT_TRUE(QFile::resize(path, c.sparseSize));
        }
        RecentFiles files;
        files.Load(path);
        EXPECT_EQ(files.Files(), c.expected);
    }
}

namespace {}  // namespace

// A list that cannot be written (a folder in the file's place, a folder that
// is gone) keeps what was there, is logged each time and told once a run
// with the file's folder, as the settings store tells its failures.
TEST(RecentFiles, AListThatCannotBeWrittenIsLoggedAndToldOnce) {
    jov::testing::TempFolder folder("recent");
    const QString root = QString::fromStdString(folder.Path());
    const struct Case {
        const char* name;
        QString path;
        bool folderInItsPlace;
    } cases[] = {
        {"a folder in its place", root + "/recent-files", true},
        {"its folder gone", root + "/gone/recent-files", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folderInItsPlace) {
            // Puts a folder where the file should go, with another one inside it so that it is not
            // empty. The check at the end of the loop shows that the failed Save did not clear it
            // away.
            ASSERT_TRUE(QDir(root).mkpath(c.path + "/kept"));
        }
        // The notice remembers that it has been told. Without the reset the second case would get
        // no message, and the reset after the loop does the same for later tests.
        SettingsNotice::Reset();
        pelvane_test::AnsweringAsker asker(UserAsker::YES);
        // Declared after the asker it points to, so it is destroyed first.
        const pelvane_test::InstalledAsker installed(&asker);
        const pelvane_test::LogRecorder log;
        RecentFiles files;
        files.Add(QStringLiteral("/m/part.stl"));
        // Two failed saves have to give two log entries but one message. In the second case they
        // also show that Save does not create the missing folder.
        EXPECT_FALSE(files.Save(c.path));
        EXPECT_FALSE(files.Save(c.path));
        // Lets a message that waits in the event loop arrive before the messages are counted.
        QCoreApplication::processEvents();
        const QString shown = QDir::toNativeSeparators(c.path);
        EXPECT_EQ(log.List().filter(QStringLiteral("could not be written")).filter(shown).size(), 2)
            << log.List().join('\n').toStdString();
        ASSERT_EQ(asker.messages.size(), 1) << "told once a run";
        EXPECT_TRUE(asker.messages.first().startsWith(
            Translation::Instance()->GetText(QStringLiteral("M_SETTINGS_NOT_SAVED"))));
        EXPECT_TRUE(asker.messages.first().contains(QFileInfo(shown).absolutePath()))
            << asker.messages.first().toStdString();
        if (c.folderInItsPlace) {
            EXPECT_TRUE(QFileInfo::exists(c.path + "/kept"));
        }
    }
    SettingsNotice::Reset();
}
