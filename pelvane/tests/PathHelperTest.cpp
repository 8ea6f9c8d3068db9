/*
 * Checks how two path parts are joined and cleaned, and where the data folders of each edition lie
 * on disk. Asking for a folder is expected to create it too, so the tests look for it right after
 * the call. The loaded job's machine name is state shared by the whole process, which its test
 * clears at the end.
 */
#include "Common/PathHelper.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/Paths.h"

TEST(PathHelper, PathCombineCleansAndJoins) {
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    };
    // The parts are joined with a slash first and cleaned afterwards: "C:/a/b/../c" becomes
    // "C:/a/c". The slash is added even after an empty first part, so "f" turns into the absolute
    // "/f".
    const Case cases[] = {{"C:/a/b", "../c", "C:/a/c"},
                          {"C:/a/", "b", "C:/a/b"},
                          {"/x//y/", "./z/", "/x/y/z"},
                          {"", "f", "/f"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PathCombine(QString::fromUtf8(c.first), QString::fromUtf8(c.second)),
                  QString::fromUtf8(c.expected))
            << c.first << " + " << c.second;
    }
}

TEST(PathHelper, EditionsKeepSeparateDataFolders) {
    const QString ravik = TempFolderPathOf(1);
    const QString pelvane = TempFolderPathOf(0);
    EXPECT_TRUE(ravik.endsWith(QStringLiteral("Quorvix Inc/Ravik OVIX/12.01.15.1/Temp")));
    EXPECT_TRUE(pelvane.endsWith(QStringLiteral("Quorvix Inc/Pelvane Zerin/12.01.15.1/Temp")));
    // An edition number that is not known, here 7, falls back to the folder of edition 0.
    EXPECT_TRUE(TempFolderPathOf(7).endsWith(QStringLiteral("Pelvane Zerin/12.01.15.1/Temp")));
    EXPECT_TRUE(QDir(ravik).exists());
    const QString root = QString::fromStdString(jov::platform::CommonDataRoot().string());
    EXPECT_TRUE(pelvane.startsWith(root));
    EXPECT_EQ(EditionTitleOf(1), QStringLiteral("Ravik OVIX"));
    EXPECT_EQ(EditionIconPathOf(0), QStringLiteral(":/tools/references/ic-pelvane-zerin-icon.png"));
}

TEST(PathHelper, FoldersBelowTempAreCreated) {
    const QString temp = GetTempFolderPath();
    for (const QString& folder :
         {GetLogFolderPath(), GetDcfFolderPath(), GetFirmwareDownloadFolderPath()}) {
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), temp);
    }
    const QString profiles = GetProfilesFolderPath();
    EXPECT_TRUE(QDir(profiles).exists());
    // Profiles lie beside the Temp folder, not in it: both have the same parent.
    EXPECT_EQ(QFileInfo(profiles).absolutePath(), QFileInfo(temp).absolutePath());
    EXPECT_EQ(GetRecentFilesPath(), temp + QStringLiteral("/recent-files"));
    EXPECT_EQ(GetEditionTitle(), QStringLiteral("Pelvane Zerin"));
}

TEST(PathHelper, ApplicationFolderHoldsTheProgram) {
    EXPECT_TRUE(QFileInfo(GetApplicationDirPath()).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(GetApplicationDirPath() + QStringLiteral("/pelvane_tests")));
}

TEST(PathHelper, LoadedJobMachineNameIsKept) {
    SetLoadedJobMachineName(QStringLiteral("Arvo120 vR"));
    EXPECT_EQ(GetLoadedJobMachineName(), QStringLiteral("Arvo120 vR"));
    SetLoadedJobMachineName(QString());
}
