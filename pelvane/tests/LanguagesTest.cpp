/*
 * Checks the language table against the XML files in the source tree and beside the program, then
 * checks its lookups against each other. The tests walk the table by index from 0 to Count() - 1,
 * so a new row is covered without a change here.
 */
#include "Common/Languages.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"

namespace {

// A set hides two rows that name the same file; the distinct codes checked below rule that out.
QSet<QString> TableFiles() {
    QSet<QString> files;
    for (int i = 0; i < LanguageInfo::Count(); ++i) files.insert(LanguageInfo::At(i).FileName());
    return files;
}

TEST(Languages, EveryRowHasItsFileAndEveryFileItsRow) {
    const QStringList shipped = QDir(QStringLiteral(PELVANE_SOURCE_DIR "/languages"))
                                    .entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Equality of sets fails both ways: for a file without a row and for a row without a file.
    EXPECT_EQ(QSet<QString>(shipped.begin(), shipped.end()), TableFiles());
    // The build copies the files of the table's rows beside the program.
    for (const QString& file : TableFiles())
        EXPECT_TRUE(QFileInfo(PathCombine(GetApplicationDirPath(), file)).isFile())
            << file.toStdString();
}

TEST(Languages, RowsAreDistinctAndTheMenuShowsEachOnce) {
    QSet<QString> codes;
    QSet<int> menuRows;
    for (int i = 0; i < LanguageInfo::Count(); ++i) {
        const LanguageInfo& language = LanguageInfo::At(i);
        SCOPED_TRACE(language.file);
        EXPECT_EQ(language.FileName(), language.Code() + QStringLiteral(".xml"));
        EXPECT_EQ(LanguageInfo::IndexOf(language), i);
        codes.insert(language.Code());
        menuRows.insert(language.menuRow);
        ASSERT_NE(LanguageInfo::AtMenuRow(language.menuRow), nullptr);
        // Compares addresses, so the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(LanguageInfo::AtMenuRow(language.menuRow), &language);
        EXPECT_FALSE(language.MenuName().isEmpty());
        EXPECT_TRUE(
            language.HelpPath().startsWith(QLatin1Char('/') + QLatin1String(language.region)));
    }
    // A repeated code would leave the set one short of the row count.
    EXPECT_EQ(codes.size(), LanguageInfo::Count());
    EXPECT_EQ(menuRows.size(), LanguageInfo::Count());
    EXPECT_EQ(LanguageInfo::AtMenuRow(-1), nullptr);
    EXPECT_EQ(LanguageInfo::AtMenuRow(LanguageInfo::Count()), nullptr);
}

TEST(Languages, AnIndexOutsideTheTableIsEnglish) {
    for (const int index : {-1, LanguageInfo::Count(), 1000}) {
        EXPECT_FALSE(LanguageInfo::IsIndex(index));
        // The fallback is row 0 itself, so English must stay first in the table.
        EXPECT_EQ(&LanguageInfo::At(index), &LanguageInfo::At(0)) << index;
    }
    EXPECT_EQ(LanguageInfo::At(0).Code(), QStringLiteral("en"));
    EXPECT_EQ(LanguageInfo::At(0).MenuName(), QStringLiteral("English"));
}

}  // namespace
