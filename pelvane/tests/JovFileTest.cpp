/*
 * Covers the choice of a file format from a name, the factories that turn a format into a loader
 * or saver, and the JovFile object that runs them. JovFile makes its loader or saver when a load
 * or save begins, passes on its progress as signals, and keeps a cancel that came before. The
 * files are written into temporary folders.
 */
#include "JovFile/JovFile.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "JovFile/FileLoadBase.h"
#include "JovFile/FileSaveBase.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "ModelFileTestSupport.h"

using jov::testing::TempFolder;

namespace {

TEST(JovFile, SuffixesChooseTheFormat) {
    // Case does not matter, and a name with an unlisted suffix or none counts as STL. In
    // "dir.obj/a" the dot belongs to the folder, so it must not choose OBJ.
    const std::pair<const char*, FileFormat> cases[] = {
        {"a.STL", FORMAT_STL},       {"a.stl", FORMAT_STL},         {"a.txt", FORMAT_STL},
        {"noSuffix", FORMAT_STL},    {"a.OBJ", FORMAT_OBJ},         {"a.3MF", FORMAT_3MF},
        {"a.stp", FORMAT_STEP},      {"a.igs", FORMAT_IGES},        {"a.vxs", FORMAT_PROJECT},
        {"a.vxn", FORMAT_PRINT_JOB}, {"floor.floor", FORMAT_FLOOR}, {"dir.obj/a", FORMAT_STL},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(FileFormatOfSuffix(name), format) << name;
}

TEST(JovFile, FactoriesMakeOnlyTheKindsThatExist) {
    for (const int format : {-1, 9}) EXPECT_EQ(CreateFileLoader(FileFormat(format)), nullptr);
    // Formats 2, 6 and 8 have no saver, so a null result is a normal answer for them as well as
    // for values out of range.
    for (const int format : {-1, 2, 6, 8, 9})
        EXPECT_EQ(CreateFileSaver(FileFormat(format), {}), nullptr);
    for (const FileFormat format : {FORMAT_STL, FORMAT_OBJ, FORMAT_IGES, FORMAT_STEP}) {
        // The factory hands over a raw pointer that the caller must delete.
        std::unique_ptr<FileLoadBase> loader(CreateFileLoader(format));
        EXPECT_NE(loader, nullptr) << format;
    }
    // Every kind the program opens has its own loader; project and floor
    // files share the project loader.
    const std::pair<FileFormat, const char*> loaders[] = {
        {FORMAT_STL, "StlLoader"},         {FORMAT_OBJ, "ObjLoader"},
        {FORMAT_PRINT_JOB, "VexanLoader"}, {FORMAT_PROJECT_LEGACY, "VexasLoader"},
        {FORMAT_IGES, "IgsLoader"},        {FORMAT_STEP, "StpLoader"},
        {FORMAT_PROJECT, "ThreemfLoader"}, {FORMAT_FLOOR, "ThreemfLoader"},
        {FORMAT_3MF, "StdThreemfLoader"},
    };
    for (const auto& [format, kind] : loaders) {
        std::unique_ptr<FileLoadBase> loader(CreateFileLoader(format));
        ASSERT_NE(loader, nullptr) << format;
        // Qt's meta object gives the class name, so a loader class without its own Q_OBJECT would
        // show up here under its base's name.
        EXPECT_STREQ(loader->metaObject()->className(), kind) << format;
    }
    for (const FileFormat format :
         {FORMAT_STL, FORMAT_OBJ, FORMAT_PROJECT_LEGACY, FORMAT_IGES, FORMAT_STEP, FORMAT_FLOOR}) {
        std::unique_ptr<FileSaveBase> saver(CreateFileSaver(format, {}));
        EXPECT_NE(saver, nullptr) << format;
    }
}

TEST(JovFile, CountTextLines) {
    TempFolder folder("count-lines");
    // The negative results tell the failures apart: -2 for an empty path, -1 for a missing file
    // and -3 for a folder.
    EXPECT_EQ(CountTextLines(QString()), -2);
    EXPECT_EQ(CountTextLines(ToQString(folder.File("missing"))), -1);
    EXPECT_EQ(CountTextLines(ToQString(folder.Write("two", "a\nb\n"))), 2);
    // A last line without a line break still counts, so this gives 2 just as the file above does.
    EXPECT_EQ(CountTextLines(ToQString(folder.Write("open", "a\nb"))), 2);
    EXPECT_EQ(CountTextLines(ToQString(folder.Write("empty", ""))), 0);
    EXPECT_EQ(CountTextLines(ToQString(folder.Path())), -3);
}

TEST(JovFile, RelaysTheLoadersProgressAndReplacesItsLoader) {
    TempFolder folder("jovfile-load");
    const QString path = ToQString(folder.Write("one.stl", BinaryStlImage(1, 1)));
    JovFile file(FORMAT_STL);
    EXPECT_EQ(file.GetFileFormat(), FORMAT_STL);
    EXPECT_EQ(file.GetLoader(), nullptr);
    QSignalSpy percents(&file, &JovFile::signalLoadPercentage);
    ImportOutputDataVertexList output;
    EXPECT_EQ(file.LoadFile(path, &output), LoadResult::kSuccess);
    // A QPointer turns null when its object is deleted. It shows below that the second load
    // destroyed the first loader, so a pointer from GetLoader must not be kept across loads.
    QPointer<FileLoadBase> first = file.GetLoader();
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(percents.count(), 1);
    EXPECT_EQ(percents.first().first().toInt(), 100);
    EXPECT_EQ(file.LoadFile(path, &output), LoadResult::kSuccess);
    EXPECT_TRUE(first.isNull());
    // The output is not cleared by a load: two loads into it leave two entries.
    EXPECT_EQ(output.GetList()->size(), 2);
}

TEST(JovFile, CancelWithoutASaverDoesNothingAndMissingKindsFailCleanly) {
    // 3MF files can be loaded but have no saver, so the save must end in one failure signal and no
    // progress.
    JovFile file(FORMAT_3MF);
    file.Cancel();
    QSignalSpy failures(&file, &JovFile::signalSaveFailed);
    QSignalSpy percents(&file, &JovFile::signalSavePercentage);
    QVector<float> none;
    TempFolder folder("jovfile-none");
    file.SaveFile(ToQString(folder.File("x.stl")), &none);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(percents.count(), 0);
    // A format outside the known kinds gets no loader, and the load answers with an error code.
    JovFile unknown(FileFormat(42));
    ImportOutputDataVertexList output;
    EXPECT_EQ(unknown.LoadFile(ToQString(folder.File("x.stl")), &output),
              LoadResult::kProjectUnreadable);
}

TEST(JovFile, CancelAllReachesASaverMadeLater) {
    TempFolder folder("jovfile-cancel");
    const QString path = ToQString(folder.Write("kept.stl", "old"));
    JovFile file(FORMAT_STL);
    // No saver exists yet, so the cancel must be remembered and handed to the one that SaveFile
    // makes.
    file.CancelAll();
    QSignalSpy percents(&file, &JovFile::signalSavePercentage);
    QVector<float> array = ExportArrayOf(ToVector(jov::testing::Tetrahedron(1)));
    file.SaveFile(path, &array);
    EXPECT_EQ(percents.count(), 0);
    // The cancelled save leaves the file that was already there as it was.
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

}  // namespace
