// Reading 3MF files: the standard parser's tree and world matrices over
// files written straight through lib3mf and by OpenSCAD, the loaders'
// progress, cancel and errors on damaged files.
#include "JovFile/ThreemfReader.h"

#include "Controller/SceneTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfLoader.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfPackageCheck.h"
#include "JovFile/ThreemfReaderParser.h"
#include "ThreemfTestFiles.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

using jov::testing::Soup;
using jov::testing::TempFolder;

namespace {

// Builds 3MF files in temporary folders, reads them through the loaders or straight through a
// reader, and checks what the parsers make of them. Load runs a loader and gathers its result,
// progress and cancel signals in a LoadRun; the parsers then question the reader that did the
// loading, so a file must be read before Parse. Good files check matrices, triangle counts and
// corner order, bad ones the refusal and its error code. Where both loaders matter, a loop runs
// StdThreemfLoader and ThreemfLoader on the same file, since they answer the same failure with
// different codes.
struct LoadRun {
    int result = -1;
    QList<int> percents;
    QList<int> cancels;
};

LoadRun Load(ThreemfLoader& loader, const std::string& path, ImportOutputData3mfReader& output) {
    LoadRun run;
    QObject::connect(&loader, &FileLoadBase::signalLoadPercentage,
                     [&run](int p) { run.percents.append(p); });
    QObject::connect(&loader, &FileLoadBase::signalImportCancel,
                     [&run](int f) { run.cancels.append(f); });
    run.result = loader.LoadFile(QString::fromStdString(path), &output);
    return run;
}

bool ReadInto(JovCore::ThreemfReader& reader, const std::string& path) {
    return reader.ReadFile(path, nullptr);
}

}  // namespace

TEST(ThreemfObjectParser, BuildItemsWithTransformsBecomeLeavesWithTheirWorldMatrices) {
    TempFolder folder("p3mf");
    const Soup box = jov::testing::Box(0, 0, 0, 10, 20, 30);
    const Soup tetra = jov::testing::Tetrahedron(5);
    const QMatrix4x4 first = Placement(0, 0, 0, 10, 0, 0);
    const QMatrix4x4 second = Placement(30, 0, 90, -5, 7, 2);
    Lib3mfFileBuilder file;
    const int a = file.AddMesh(box);
    const int b = file.AddMesh(tetra, 2);  // a support object imports like a model
    // One mesh is placed twice, so objects and leaves differ in number: two objects, three items,
    // three leaves.
    file.AddBuildItem(a, first);
    file.AddBuildItem(b);
    file.AddBuildItem(a, second);
    ASSERT_TRUE(file.Write(folder.File("items.3mf")));

    JovCore::ThreemfReader reader;
    ASSERT_TRUE(ReadInto(reader, folder.File("items.3mf")));
    ThreemfObjectParser parser(&reader);
    ASSERT_TRUE(parser.Parse());
    const QList<ThreemfObject*> leaves = parser.GetObjects(false);
    ASSERT_EQ(leaves.size(), 3);
    // The box counts once per item, so 28 triangles come from 16 stored ones.
    EXPECT_EQ(parser.GetTriangleCount(), 12 + 4 + 12);
    const QMatrix4x4 expected[] = {first, QMatrix4x4(), second};
    const Soup* soups[] = {&box, &tetra, &box};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // GetVertices returns an object's own coordinates, before placement: both box items
        // compare with the same unmoved soup, and the matrix is left for the caller to apply.
        EXPECT_LT(MaxDifference(parser.GetVertices(*leaves[i]), ToQVector(*soups[i])), 1e-4f);
        EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[i]), expected[i]));
    }
}

TEST(ThreemfObjectParser, ComponentWorldMatricesMultiplyOutermostOnTheLeft) {
    TempFolder folder("p3mf");
    const Soup box = jov::testing::Box(-1, -1, -1, 1, 1, 1);
    const Soup tetra = jov::testing::Tetrahedron(3);
    // The placements turn about different axes and also move, so a product in the wrong order
    // gives a different matrix and cannot pass.
    const QMatrix4x4 item = Placement(0, 0, 45, 50, 10, 0);
    const QMatrix4x4 c1 = Placement(90, 0, 0, 1, 2, 3);
    const QMatrix4x4 c2 = Placement(0, 30, 0, -4, 0, 8);
    const QMatrix4x4 c3 = Placement(0, 0, -60, 0, 5, 0);
    Lib3mfFileBuilder file;
    const int a = file.AddMesh(box);
    const int b = file.AddMesh(tetra);
    // Two components side by side, and a chain three levels deep.
    const int pair = file.AddComponents({{a, c1}, {b, c2}});
    const int level1 = file.AddComponents({{b, c1}});
    const int level2 = file.AddComponents({{level1, c2}});
    const int level3 = file.AddComponents({{level2, c3}});
    file.AddBuildItem(pair, item);
    file.AddBuildItem(level3, item);
    ASSERT_TRUE(file.Write(folder.File("components.3mf")));

    JovCore::ThreemfReader reader;
    ASSERT_TRUE(ReadInto(reader, folder.File("components.3mf")));
    ThreemfObjectParser parser(&reader);
    ASSERT_TRUE(parser.Parse());
    const QList<ThreemfObject*> leaves = parser.GetObjects(false);
    ASSERT_EQ(leaves.size(), 3);
    EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[0]), item * c1));
    EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[1]), item * c2));
    // A point of the tetrahedron goes through c1, then c2, c3 and the item, so c1 stands next to
    // the point, at the right end.
    EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[2]), item * c3 * c2 * c1));
    EXPECT_LT(MaxDifference(parser.GetVertices(*leaves[1]), ToQVector(tetra)), 1e-4f);

    // With composites: each composite comes before its content.
    const QList<ThreemfObject*> all = parser.GetObjects(true);
    // Three nodes for the pair and its two meshes, then four for the chain: level3, level2, level1
    // and the mesh.
    ASSERT_EQ(all.size(), 7);
    EXPECT_TRUE(all[0]->IsComposite());
    EXPECT_EQ(all[0]->GetObjectId(), pair);
    EXPECT_EQ(all[3]->GetObjectId(), level3);
    EXPECT_EQ(all[4]->GetObjectId(), level2);
    EXPECT_EQ(all[5]->GetObjectId(), level1);
    // The pointers are equal: both lists name the same nodes of the tree, not copies.
    EXPECT_EQ(all[6], leaves[2]);
    // A composite has no corners of its own and gives an empty list instead of its content's.
    EXPECT_TRUE(parser.GetVertices(*all[0]).isEmpty());
}

TEST(ThreemfObjectParser, ATreeThatDoublesAtEachLevelIsRefusedEarly) {
    // Each level holds the one below twice: 2^levels leaves from a small file.
    TempFolder folder("p3mf-nest");
    const auto nested = [&](int levels) {
        Lib3mfFileBuilder file;
        int level = file.AddMesh(jov::testing::Tetrahedron(3));
        for (int i = 0; i < levels; ++i) level = file.AddComponents({{level, {}}, {level, {}}});
        file.AddBuildItem(level);
        const std::string path = folder.File("nested" + std::to_string(levels) + ".3mf");
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a lambda
        // returning a path does not allow.
        EXPECT_TRUE(file.Write(path));
        return path;
    };
    // The package check refuses such a file before lib3mf reads it; with
    // its limits lifted, the parser's own guard still holds.
    JovCore::ThreemfReader reader;
    reader.SetPackageLimits({std::uint64_t(1) << 40, 1000, nullptr});
    // Twenty levels hold 2^20 leaves and 2^21 - 1 = 2,097,151 objects. The read has to succeed
    // first, or Parse would fail for want of a model and the guard would go untested.
    ASSERT_TRUE(ReadInto(reader, nested(20)));
    EXPECT_FALSE(ThreemfObjectParser(&reader).Parse());

    // Fifteen levels still read: 2^16 - 1 objects are within the limit.
    JovCore::ThreemfReader smallReader;
    ASSERT_TRUE(ReadInto(smallReader, nested(15)));
    ThreemfObjectParser smallParser(&smallReader);
    ASSERT_TRUE(smallParser.Parse());
    EXPECT_EQ(smallParser.GetObjects(false).size(), 1 << 15);
}

TEST(ThreemfLoader, RefusesATreeTooLargeBeforeLib3mfReadsIt) {
    // Each level holds the one below `width` times. lib3mf itself walks such
    // a tree once per path, so 30 levels of pairs would keep it busy for
    // minutes: the package check refuses them from the file's few bytes.
    TempFolder folder("p3mf-tree");
    const auto nested = [&](int levels, int width) {
        Lib3mfFileBuilder file;
        int level = file.AddMesh(jov::testing::Tetrahedron(3));
        for (int i = 0; i < levels; ++i)
            level = file.AddComponents(std::vector<std::pair<int, QMatrix4x4>>(width, {level, {}}));
        file.AddBuildItem(level);
        // The name carries both numbers, so no case overwrites the file of another.
        const std::string path =
            folder.File("nested" + std::to_string(levels) + "x" + std::to_string(width) + ".3mf");
        EXPECT_TRUE(file.Write(path));
        return path;
    };
    // Pairs over n levels make 2^(n+1) - 1 objects, the mesh at the bottom included: 2^16 - 1 =
    // 65,535 for 15. A chain of 65 levels has just 66 objects, so only the depth limit can refuse
    // it.
    const struct {
        int levels;
        int width;
        bool fits;
    } cases[] = {
        {30, 2, false},  // 2^31 - 1 objects
        {16, 2, false},  // 131,071 objects: past the limit of 100,000
        {15, 2, true},   // 65,535 objects
        {65, 1, false},  // a chain one level too deep
        {64, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels of " << c.width);
        const std::string path = nested(c.levels, c.width);
        for (bool standard : {true, false}) {
            // A new output for each run, because its reader keeps the check's result and the model
            // from the load.
            ImportOutputData3mfReader output;
            std::unique_ptr<ThreemfLoader> loader(standard ? new StdThreemfLoader
                                                           : new ThreemfLoader);
            const LoadRun run = Load(*loader, path, output);
            const int refused =
                standard ? LoadResult::kThreemfUnreadable : LoadResult::kProjectUnreadable;
            EXPECT_EQ(run.result, c.fits ? LoadResult::kSuccess : refused);
            // The load result says only that the file is unreadable; the reason, a tree too large,
            // has to be asked from the reader.
            EXPECT_EQ(output.GetReader()->GetPackageCheck(),
                      c.fits ? ThreemfPackageCheck::Result::kFits
                             : ThreemfPackageCheck::Result::kTreeTooLarge);
            EXPECT_EQ(output.GetReader()->HasModel(), c.fits);
            if (standard && c.fits) {
                // The check and the parser have limits of their own. A file let through by the
                // first must not fail in the second, and the 65,535 objects and the 64 levels test
                // that.
                EXPECT_TRUE(ThreemfObjectParser(output.GetReader()).Parse());
            }
        }
    }
}

TEST(ThreemfLoader, RefusesAModelPartThatWouldNotFitInMemory) {
    TempFolder folder("p3mf-memory");
    Lib3mfFileBuilder file;
    file.AddBuildItem(file.AddMesh(jov::testing::SphereWithTriangles(20, 100000)));
    const std::string path = folder.File("sphere.3mf");
    ASSERT_TRUE(file.Write(path));
    const auto fileBytes = std::uint64_t(QFileInfo(QString::fromStdString(path)).size());

    // The memory check is asked for the inflated model part, far more than
    // the compressed file.
    std::uint64_t asked = 0;
    ThreemfPackageCheck::Limits limits = ThreemfPackageCheck::DefaultLimits();
    // Noting the size and then refusing shows both what the check asks for and that its no ends
    // the load.
    limits.memorySufficient = [&asked](std::uint64_t bytes) {
        asked = bytes;
        return false;
    };
    ImportOutputData3mfReader output;
    // The limits have to be in place before the load, as the check runs inside it.
    output.GetReader()->SetPackageLimits(limits);
    StdThreemfLoader loader;
    const LoadRun run = Load(loader, path, output);
    EXPECT_EQ(run.result, LoadResult::kOutOfMemory);
    EXPECT_GT(asked, 2 * fileBytes);
    EXPECT_FALSE(output.GetReader()->HasModel());
    EXPECT_FALSE(ThreemfObjectParser(output.GetReader()).Parse());

    // With the memory there the same file reads.
    limits.memorySufficient = [asked](std::uint64_t bytes) { return bytes <= asked; };
    ImportOutputData3mfReader enough;
    enough.GetReader()->SetPackageLimits(limits);
    EXPECT_EQ(Load(loader, path, enough).result, LoadResult::kSuccess);
    // The last argument is asked whether to go on; false ends the check as cancelled, apart from
    // the refusals.
    EXPECT_EQ(ThreemfPackageCheck::Check(path, limits, [] { return false; }),
              ThreemfPackageCheck::Result::kCancelled);
}

TEST(ThreemfReaderParser, FollowsFirstComponentsDownToAMeshAndFindsNoneWithoutOne) {
    TempFolder folder("p3mf-project-items");
    const Soup box = jov::testing::Box(0, 0, 0, 10, 20, 30);
    const QMatrix4x4 inner = Placement(0, 0, 90, 1, 2, 3);
    const QMatrix4x4 outer = Placement(30, 0, 0, 5, 0, 0);
    const QMatrix4x4 itemPlacement = Placement(0, 0, 0, 7, 8, 9);
    Lib3mfFileBuilder file;
    const int mesh = file.AddMesh(box);
    const int direct = file.AddComponents({{mesh, inner}});  // the writer's layout
    const int nested = file.AddComponents({{direct, outer}, {mesh, {}}});
    const int empty = file.AddComponents({});
    // The mesh stands second here, and the parser does not turn to it when the first component
    // leads nowhere.
    const int toEmpty = file.AddComponents({{empty, {}}, {mesh, {}}});
    // The items go in the order of the cases below, which are compared by index. Only the plain
    // mesh gets a placed item, so the other placements come from components alone.
    for (int object : {mesh, direct, nested, toEmpty, empty}) {
        if (object == mesh)
            file.AddBuildItem(object, itemPlacement);
        else
            file.AddBuildItem(object);
    }
    ASSERT_TRUE(file.Write(folder.File("items.vxs")));
    JovCore::ThreemfReader reader;
    ASSERT_TRUE(ReadInto(reader, folder.File("items.vxs")));
    ThreemfReaderParser parser(&reader);
    ASSERT_EQ(parser.GetBuildItemCount(), 5);

    const struct {
        const char* name;
        bool hasMesh;
        QMatrix4x4 placement;
    } cases[] = {
        {"a mesh item", true, itemPlacement},
        {"a components object over the mesh", true, inner},
        {"a components object first", true, outer * inner},
        {"first components down to an empty one", false, {}},
        {"an empty components object", false, {}},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].name);
        // Filled beforehand, so that the empty check below shows GetModel clears the corners when
        // it finds no mesh.
        QVector<float> vertices{1, 2, 3};
        QMatrix4x4 placement, rotation;
        int meshId = -1;
        EXPECT_EQ(parser.HasMesh(i), cases[i].hasMesh);
        EXPECT_EQ(parser.GetModel(i, vertices, placement, rotation, meshId), cases[i].hasMesh);
        EXPECT_EQ(parser.GetTriangleCount(i), cases[i].hasMesh ? 12 : 0);
        if (!cases[i].hasMesh) {
            EXPECT_TRUE(vertices.isEmpty());
            continue;
        }
        // The id is that of the mesh at the end of the path, not of the object the item names.
        EXPECT_EQ(meshId, mesh);
        EXPECT_LT(MaxDifference(vertices, ToQVector(box)), 1e-4f);
        EXPECT_TRUE(qFuzzyCompare(placement, cases[i].placement));
    }
    // Three of the five items lead to the box, 12 triangles each time.
    EXPECT_EQ(parser.GetTotalTriangleCount(), 36);

    // The reader asks an object's kind before a mesh or components call: a
    // wrong kind is refused and the reader still answers.
    int count = 0;
    std::vector<float> points;
    std::vector<std::uint32_t> triangles;
    ThreemfItemEntries components;
    EXPECT_FALSE(reader.GetTriangleCount(nested, count));
    EXPECT_FALSE(reader.GetModelObject(direct, points, triangles));
    EXPECT_FALSE(reader.GetComponentItems(mesh, components));
    EXPECT_EQ(reader.GetError(), 0);
    EXPECT_TRUE(reader.GetTriangleCount(mesh, count));
    EXPECT_EQ(count, 12);
}

TEST(ThreemfObjectParser, ConvertStlStopsAtAnIndexPastTheVertices) {
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    QVector<float> out;
    EXPECT_TRUE(ThreemfObjectParser::ConvertStl(vertices, {0, 1, 2, 2, 1, 0}, out));
    EXPECT_EQ(out.size(), 18);
    // Index 3 is past the three vertices 0 to 2. The first triangle stays, the bad one leaves none
    // of its corners and the good third is not reached; the 18 values of the call before are gone.
    EXPECT_FALSE(ThreemfObjectParser::ConvertStl(vertices, {0, 1, 2, 0, 1, 3, 0, 1, 2}, out));
    EXPECT_EQ(out, (QVector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(ThreemfObjectParser, ReadsAFileWrittenByOpenScad) {
    const QString openscad = QStandardPaths::findExecutable(QStringLiteral("openscad"));
    if (openscad.isEmpty()) GTEST_SKIP() << "openscad is not installed";
    TempFolder folder("p3mf");
    // The stream is a temporary, closed at the end of the statement, so the model is on disk
    // before OpenSCAD starts.
    std::ofstream(folder.File("model.scad")) << "cube([10, 20, 30]);\n";
    QProcess process;
    process.start(openscad, {QStringLiteral("-o"), QString::fromStdString(folder.File("cube.3mf")),
                             QString::fromStdString(folder.File("model.scad"))});
    ASSERT_TRUE(process.waitForFinished(jov::testing::ScaledMs(120000)));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    ImportOutputData3mfReader output;
    StdThreemfLoader loader;
    const LoadRun run = Load(loader, folder.File("cube.3mf"), output);
    ASSERT_EQ(run.result, LoadResult::kSuccess);
    ASSERT_FALSE(run.percents.isEmpty());
    EXPECT_EQ(run.percents.last(), 100);
    ThreemfObjectParser parser(output.GetReader());
    ASSERT_TRUE(parser.Parse());
    const QList<ThreemfObject*> leaves = parser.GetObjects(false);
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(parser.GetTriangleCount(), 12);
    const QVector<float> corners = parser.GetVertices(*leaves[0]);
    ASSERT_EQ(corners.size(), 12 * 9);
    // An inside-out box, so the first corner sets both limits.
    QVector3D lower(1e9f, 1e9f, 1e9f), upper(-1e9f, -1e9f, -1e9f);
    const QMatrix4x4 world = parser.GetWorldMatrix(*leaves[0]);
    for (int i = 0; i < corners.size(); i += 3) {
        const QVector3D p = world.map(QVector3D(corners[i], corners[i + 1], corners[i + 2]));
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], p[k]);
            upper[k] = std::max(upper[k], p[k]);
        }
    }
    // Only the size is compared, so the test does not depend on where OpenSCAD places the cube.
    EXPECT_TRUE(qFuzzyCompare(upper - lower, QVector3D(10, 20, 30)));
}

TEST(ThreemfLoader, ReportsProgressBelowOneHundredUntilTheModelIsRead) {
    TempFolder folder("p3mf");
    Lib3mfFileBuilder file;
    // A small mesh could be read before a second progress report; at least two are needed below.
    file.AddBuildItem(file.AddMesh(jov::testing::SphereWithTriangles(20, 200000)));
    ASSERT_TRUE(file.Write(folder.File("sphere.3mf")));

    ImportOutputData3mfReader output;
    StdThreemfLoader loader;
    const LoadRun run = Load(loader, folder.File("sphere.3mf"), output);
    ASSERT_EQ(run.result, LoadResult::kSuccess);
    ASSERT_GE(run.percents.size(), 2);
    // 100 means the model is there, so it comes once and last. Before that, equal values may
    // repeat but none may fall.
    EXPECT_EQ(run.percents.count(100), 1);
    EXPECT_EQ(run.percents.last(), 100);
    for (int i = 1; i < run.percents.size(); ++i) EXPECT_GE(run.percents[i], run.percents[i - 1]);
    EXPECT_TRUE(run.cancels.isEmpty());
}

TEST(ThreemfLoader, CancelReturnsSuccessAfterTheCancelSignal) {
    TempFolder folder("p3mf");
    Lib3mfFileBuilder file;
    file.AddBuildItem(file.AddMesh(jov::testing::SphereWithTriangles(20, 50000)));
    ASSERT_TRUE(file.Write(folder.File("sphere.3mf")));

    for (bool standard : {true, false}) {
        SCOPED_TRACE(standard);
        ImportOutputData3mfReader output;
        std::unique_ptr<ThreemfLoader> loader(standard ? new StdThreemfLoader : new ThreemfLoader);
        // Cancelled before the start, which needs no second thread or timing. It works only if
        // LoadFile leaves an earlier Cancel standing.
        loader->Cancel();
        const LoadRun run = Load(*loader, folder.File("sphere.3mf"), output);
        // The result alone cannot tell a cancel from a finished load; the cancel signal, which
        // carries the format, and the missing 100 do.
        EXPECT_EQ(run.result, LoadResult::kSuccess);
        EXPECT_EQ(run.cancels, QList<int>{standard ? FORMAT_3MF : FORMAT_PROJECT});
        EXPECT_FALSE(run.percents.contains(100));
    }
}

TEST(ThreemfLoader, DamagedOrMissingFilesGiveTheFormatsError) {
    TempFolder folder("p3mf");
    Lib3mfFileBuilder file;
    file.AddBuildItem(file.AddMesh(jov::testing::SphereWithTriangles(20, 5000)));
    ASSERT_TRUE(file.Write(folder.File("good.3mf")));
    QFile good(QString::fromStdString(folder.File("good.3mf")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray flipped = bytes;
    // Inverting changes every byte of the middle third, while the start of the package and the zip
    // directory at its end stay as they were.
    for (int i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) flipped[i] = char(~flipped[i]);

    // Half a package has lost the directory, which zip keeps at the end. 30 bytes are the fixed
    // part of one zip entry header, cut off before the entry's name.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"truncated.3mf", bytes.left(bytes.size() / 2).toStdString()},
        {"zip-head-only.3mf", bytes.left(30).toStdString()},
        {"flipped.3mf", flipped.toStdString()},
        {"text.3mf", "solid not a package\n"},
        {"empty.3mf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.name, c.content);
        for (bool standard : {true, false}) {
            ImportOutputData3mfReader output;
            std::unique_ptr<ThreemfLoader> loader(standard ? new StdThreemfLoader
                                                           : new ThreemfLoader);
            const LoadRun run = Load(*loader, path, output);
            EXPECT_EQ(run.result,
                      standard ? LoadResult::kThreemfUnreadable : LoadResult::kProjectUnreadable);
            EXPECT_FALSE(run.percents.contains(100));
            // The reader refuses every later question.
            ThreemfObjectParser parser(output.GetReader());
            EXPECT_FALSE(parser.Parse());
        }
    }
    ImportOutputData3mfReader output;
    StdThreemfLoader loader;
    EXPECT_EQ(Load(loader, folder.File("missing.3mf"), output).result,
              LoadResult::kThreemfUnreadable);
    // The file is good this time. The output is of a kind this loader cannot fill, and that too
    // gives the format's error.
    ImportOutputDataVertexList wrongOutput;
    EXPECT_EQ(loader.LoadFile(QString::fromStdString(folder.File("good.3mf")), &wrongOutput),
              LoadResult::kThreemfUnreadable);
}
