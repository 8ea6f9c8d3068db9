// Reading 3MF files: the standard parser's tree and world matrices over
// files written straight through lib3mf and by OpenSCAD, the loaders'
// progress, cancel and errors on damaged files.
#include "JovFile/ThreemfReader.h"

#include "Controller/SceneTypes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfLoader.h"
#include "JovFile/ThreemfObjectParser.h"
#include "ThreemfTestFiles.h"
#include "testing/TempFolder.h"

using jov::testing::Soup;
using jov::testing::TempFolder;

namespace {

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
    EXPECT_EQ(parser.GetTriangleCount(), 12 + 4 + 12);
    const QMatrix4x4 expected[] = {first, QMatrix4x4(), second};
    const Soup* soups[] = {&box, &tetra, &box};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(MaxDifference(parser.GetVertices(*leaves[i]), ToQVector(*soups[i])), 1e-4f);
        EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[i]), expected[i]));
    }
}

TEST(ThreemfObjectParser, ComponentWorldMatricesMultiplyOutermostOnTheLeft) {
    TempFolder folder("p3mf");
    const Soup box = jov::testing::Box(-1, -1, -1, 1, 1, 1);
    const Soup tetra = jov::testing::Tetrahedron(3);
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
    EXPECT_TRUE(qFuzzyCompare(parser.GetWorldMatrix(*leaves[2]), item * c3 * c2 * c1));
    EXPECT_LT(MaxDifference(parser.GetVertices(*leaves[1]), ToQVector(tetra)), 1e-4f);

    // With composites: each composite comes before its content.
    const QList<ThreemfObject*> all = parser.GetObjects(true);
    ASSERT_EQ(all.size(), 7);
    EXPECT_TRUE(all[0]->IsComposite());
    EXPECT_EQ(all[0]->GetObjectId(), pair);
    EXPECT_EQ(all[3]->GetObjectId(), level3);
    EXPECT_EQ(all[4]->GetObjectId(), level2);
    EXPECT_EQ(all[5]->GetObjectId(), level1);
    EXPECT_EQ(all[6], leaves[2]);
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
        EXPECT_TRUE(file.Write(path));
        return path;
    };
    JovCore::ThreemfReader reader;
    ASSERT_TRUE(ReadInto(reader, nested(20)));
    EXPECT_FALSE(ThreemfObjectParser(&reader).Parse());

    // Fifteen levels still read: 2^16 - 1 objects are within the limit.
    JovCore::ThreemfReader smallReader;
    ASSERT_TRUE(ReadInto(smallReader, nested(15)));
    ThreemfObjectParser smallParser(&smallReader);
    ASSERT_TRUE(smallParser.Parse());
    EXPECT_EQ(smallParser.GetObjects(false).size(), 1 << 15);
}

TEST(ThreemfObjectParser, ConvertStlStopsAtAnIndexPastTheVertices) {
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    QVector<float> out;
    EXPECT_TRUE(ThreemfObjectParser::ConvertStl(vertices, {0, 1, 2, 2, 1, 0}, out));
    EXPECT_EQ(out.size(), 18);
    EXPECT_FALSE(ThreemfObjectParser::ConvertStl(vertices, {0, 1, 2, 0, 1, 3, 0, 1, 2}, out));
    EXPECT_EQ(out, (QVector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(ThreemfObjectParser, ReadsAFileWrittenByOpenScad) {
    const QString openscad = QStandardPaths::findExecutable(QStringLiteral("openscad"));
    if (openscad.isEmpty()) GTEST_SKIP() << "openscad is not installed";
    TempFolder folder("p3mf");
    std::ofstream(folder.File("model.scad")) << "cube([10, 20, 30]);\n";
    QProcess process;
    process.start(openscad, {QStringLiteral("-o"), QString::fromStdString(folder.File("cube.3mf")),
                             QString::fromStdString(folder.File("model.scad"))});
    ASSERT_TRUE(process.waitForFinished(120000));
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
    QVector3D lower(1e9f, 1e9f, 1e9f), upper(-1e9f, -1e9f, -1e9f);
    const QMatrix4x4 world = parser.GetWorldMatrix(*leaves[0]);
    for (int i = 0; i < corners.size(); i += 3) {
        const QVector3D p = world.map(QVector3D(corners[i], corners[i + 1], corners[i + 2]));
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], p[k]);
            upper[k] = std::max(upper[k], p[k]);
        }
    }
    EXPECT_TRUE(qFuzzyCompare(upper - lower, QVector3D(10, 20, 30)));
}

TEST(ThreemfLoader, ReportsProgressBelowOneHundredUntilTheModelIsRead) {
    TempFolder folder("p3mf");
    Lib3mfFileBuilder file;
    file.AddBuildItem(file.AddMesh(jov::testing::SphereWithTriangles(20, 200000)));
    ASSERT_TRUE(file.Write(folder.File("sphere.3mf")));

    ImportOutputData3mfReader output;
    StdThreemfLoader loader;
    const LoadRun run = Load(loader, folder.File("sphere.3mf"), output);
    ASSERT_EQ(run.result, LoadResult::kSuccess);
    ASSERT_GE(run.percents.size(), 2);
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
        loader->Cancel();
        const LoadRun run = Load(*loader, folder.File("sphere.3mf"), output);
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
    for (int i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) flipped[i] = char(~flipped[i]);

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
    ImportOutputDataVertexList wrongOutput;
    EXPECT_EQ(loader.LoadFile(QString::fromStdString(folder.File("good.3mf")), &wrongOutput),
              LoadResult::kThreemfUnreadable);
}
