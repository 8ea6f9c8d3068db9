/*
 * Runs the OBJ, STEP and IGES loaders on small files and checks the result code, the progress
 * reported and the corner array delivered. Each run connects a recorder to the loader, calls
 * LoadFile and keeps what came out in one record. OBJ texts are written to a temporary folder,
 * while the CAD boxes are read from the test data and go through the mesh library. Failures,
 * cancels and unbound library functions are covered as well.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Common/MeshLibraryFunctions.h"
#include "JovFile/IgsLoader.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ObjLoader.h"
#include "JovFile/StpLoader.h"
#include "ModelFileTestSupport.h"

using jov::testing::TempFolder;

namespace {

// Box fixtures of 20 x 10 x 5 mm written by the CAD toolkit.
QString DataFile(const char* name) {
    return QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/") + QLatin1String(name);
}

// What one load gave. The result stays at -1 until LoadWith stores the loader's answer, and Array
// gives the first array delivered, or an empty one if nothing was.
struct CadRun {
    int result = -1;
    QVector<int> percents;
    ImportOutputDataVertexList output;
    QVector<float> Array() const {
        return output.GetList()->isEmpty() ? QVector<float>() : *output.GetList()->first();
    }
};

// The recorder is connected before LoadFile so that no percentage is missed. It holds run by
// reference for as long as the loader lives, so run must outlive the loader, and the tests declare
// it first.
void LoadWith(FileLoadBase& loader, const QString& path, CadRun& run) {
    QObject::connect(&loader, &FileLoadBase::signalLoadPercentage,
                     [&](int p) { run.percents << p; });
    run.result = loader.LoadFile(path, &run.output);
}

// Takes indices as an OBJ file writes them, counted from 1, hence the minus one.
QVector<float> Corners(std::initializer_list<int> indices,
                       const QVector<QVector<float>>& positions) {
    QVector<float> out;
    for (const int i : indices) out << positions[i - 1];
    return out;
}

const QVector<QVector<float>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(ObjLoader, FansFacesAndIgnoresTextureAndNormalIndices) {
    TempFolder folder("obj");
    // Mixes upper and lower case, tabs, double spaces, blank lines and an unknown keyword. The
    // quad 1 2 3 4 is fanned into 1 2 3 and 1 3 4, and the two triangles follow with their first
    // indices only, which makes four triangles.
    const std::string text =
        "# square\nV 0 0 0\nv 1 0 0\nv  1 1\t0\nv 0 1 0\nvt 0.5 0.5\nvn 0 0 1\n"
        "f 1 2 3 4\nF 1/5/7 2/6/8 3/7/9\nf 1//1 3//1 4//1\ng part\n\n# end\n   \n";
    CadRun run;
    ObjLoader loader;
    LoadWith(loader, ToQString(folder.Write("square.obj", text)), run);
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    QVector<float> expected = Corners({1, 2, 3, 1, 3, 4, 1, 2, 3, 1, 3, 4}, kSquare);
    EXPECT_EQ(run.Array(), expected);
    EXPECT_EQ(run.percents.count(100), 1);
    EXPECT_EQ(run.percents.last(), 100);
}

TEST(ObjLoader, SkipsFacesWithIndicesOutsideThePositionsRead) {
    TempFolder folder("obj-bad");
    // Four positions are read, so 0, the negative indices and 5 are out of range, x is no number
    // and "1 2" is too short. Only the last face remains, and the bad ones do not stop the load.
    const std::string text =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "f 0 1 2\nf -1 -2 -3\nf 1 2 5\nf 1 2 x\nf 1 2\nf 2 3 4\n";
    CadRun run;
    ObjLoader loader;
    LoadWith(loader, ToQString(folder.Write("bad.obj", text)), run);
    EXPECT_EQ(run.Array(), Corners({2, 3, 4}, kSquare));
}

TEST(ObjLoader, MissingFilesAndCancelsLoadNothing) {
    TempFolder folder("obj-none");
    CadRun missing;
    ObjLoader loader;
    LoadWith(loader, ToQString(folder.File("none.obj")), missing);
    // An error, so that an import whose file went away still ends.
    EXPECT_EQ(missing.result, LoadResult::kStlUnreadable);
    EXPECT_TRUE(missing.output.GetList()->isEmpty());
    EXPECT_TRUE(missing.percents.isEmpty());

    std::string text;
    for (int i = 0; i < 300; ++i) text += "v 0 0 0\n";
    CadRun cancelled;
    ObjLoader cancelling;
    // This slot is connected before the recorder in LoadWith, and slots run in the order of
    // connection. The cancel is therefore set while 10 is being reported, and 10 is still recorded
    // as the last percentage.
    QObject::connect(&cancelling, &FileLoadBase::signalLoadPercentage, [&](int p) {
        if (p == 10) cancelling.Cancel();
    });
    QList<int> cancels;
    QObject::connect(&cancelling, &FileLoadBase::signalImportCancel,
                     [&](int format) { cancels << format; });
    LoadWith(cancelling, ToQString(folder.Write("many.obj", text)), cancelled);
    // A cancelled load still returns success. The cancel is told by the signal, which carries the
    // format.
    EXPECT_EQ(cancelled.result, LoadResult::kSuccess);
    EXPECT_EQ(cancelled.percents.last(), 10);
    EXPECT_EQ(cancels, QList<int>{int(FORMAT_OBJ)}) << "the import ends as cancelled";
}

TEST(CadLoaders, StepAndIgesBoxesComeThroughTheMeshLibrary) {
    for (const char* name : {"box.stp", "box.igs"}) {
        CadRun run;
        std::unique_ptr<FileLoadBase> loader;
        if (QString(name).endsWith("stp"))
            loader = std::make_unique<StpLoader>();
        else
            loader = std::make_unique<IgsLoader>();
        LoadWith(*loader, DataFile(name), run);
        ASSERT_EQ(run.result, LoadResult::kSuccess) << name;
        EXPECT_EQ(run.percents, (QVector<int>{10, 100})) << name;
        const QVector<float> soup = run.Array();
        // A box has 6 faces of at least 2 triangles each, hence 12 times 9 floats as the lower
        // bound. The exact count is left to the tessellation.
        ASSERT_GE(soup.size(), 12 * 9) << name;
        ASSERT_EQ(soup.size() % 9, 0);
        // The largest coordinates must be 20, 10 and 5, which shows that the size arrives in
        // millimetres and the axes are not swapped.
        float maxX = -1e9f, maxY = -1e9f, maxZ = -1e9f;
        for (int i = 0; i < soup.size(); i += 3) {
            maxX = std::max(maxX, soup[i]);
            maxY = std::max(maxY, soup[i + 1]);
            maxZ = std::max(maxZ, soup[i + 2]);
        }
        EXPECT_NEAR(maxX, 20, 1e-3) << name;
        EXPECT_NEAR(maxY, 10, 1e-3) << name;
        EXPECT_NEAR(maxZ, 5, 1e-3) << name;
    }
}

TEST(CadLoaders, FilesWithoutTrianglesAndMissingBindingsGiveTheFormatsError) {
    TempFolder folder("cad-bad");
    const QString igs = ToQString(folder.Write("junk.igs", "no IGES here\n"));
    const QString stp = ToQString(folder.Write("junk.stp", "no STEP here\n"));
    CadRun igsRun;
    IgsLoader igsLoader;
    LoadWith(igsLoader, igs, igsRun);
    EXPECT_EQ(igsRun.result, LoadResult::kIgesUnreadable);
    EXPECT_TRUE(igsRun.output.GetList()->isEmpty());
    CadRun stpRun;
    StpLoader stpLoader;
    LoadWith(stpLoader, stp, stpRun);
    EXPECT_EQ(stpRun.result, LoadResult::kStepUnreadable);
    // A failed load must not report completion, although earlier percentages are allowed.
    EXPECT_FALSE(stpRun.percents.contains(100));

    // Opened on a library without the needed exports, so the loaders get no functions to call. It
    // is declared before the loaders that receive its address and so outlives them.
    MeshLibraryFunctions empty(NoExportsLibraryPath());
    CadRun unbound;
    IgsLoader unboundLoader(&empty);
    LoadWith(unboundLoader, DataFile("box.igs"), unbound);
    EXPECT_EQ(unbound.result, LoadResult::kIgesUnreadable);
    CadRun unboundStep;
    StpLoader unboundStepLoader(&empty);
    LoadWith(unboundStepLoader, DataFile("box.stp"), unboundStep);
    EXPECT_EQ(unboundStep.result, LoadResult::kStepUnreadable);

    // A wrong output object is refused with the same code; a cancel before
    // the conversion appends an empty array.
    IgsLoader wrong;
    ImportOutputData3mfReader other;
    EXPECT_EQ(wrong.LoadFile(DataFile("box.igs"), &other), LoadResult::kIgesUnreadable);
    CadRun cancelled;
    StpLoader cancelling;
    // Cancelling before LoadFile must hold through the call: it returns success, reports no
    // percentage and delivers one empty array.
    cancelling.Cancel();
    LoadWith(cancelling, DataFile("box.stp"), cancelled);
    EXPECT_EQ(cancelled.result, LoadResult::kSuccess);
    ASSERT_EQ(cancelled.output.GetList()->size(), 1);
    EXPECT_TRUE(cancelled.Array().isEmpty());
    EXPECT_TRUE(cancelled.percents.isEmpty());
}

}  // namespace
