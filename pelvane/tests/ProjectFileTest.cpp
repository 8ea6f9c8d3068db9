// The project file: a scene written through the maker and the saver and
// read back through the project parser gives the same models, placements,
// floors and support records; the package layout; the save's
// temporary-file rules; and the 3MF writer's own refusals.
#include "JovFile/ThreemfWriterMaker.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

#include "Common/ErrorDetail.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "JovFile/ThreemfSaver.h"
#include "JovFile/ThreemfWriter.h"
#include "ThreemfTestFiles.h"
#include "testing/SmallMount.h"
#include "testing/TempFolder.h"

using jov::testing::Soup;
using jov::testing::TempFolder;

namespace {

// The ids differ only in their last digit, so ascending order is tetrahedron (a), box (b), floor
// (f). The package layout test depends on that order.
const QString kMeshBox = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");
const QString kMeshTetra = QStringLiteral("{00000000-0000-0000-0000-00000000000a}");
const QString kMeshFloor = QStringLiteral("{00000000-0000-0000-0000-00000000000f}");

// Pads the number to twelve decimal digits: Id(1001) ends in 000000001001. Models use small
// numbers and supports start above 1000, so the two never share an id in these scenes.
QString Id(int n) {
    return QStringLiteral("{10000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// Builds the matrix as translate(position) * rotateScale * translate(-centre). Read from right to
// left, the mesh's centre goes to the origin, is turned and scaled there, and then lands on
// position. The matrix's own translation therefore differs from position: model B has position
// (-20, 0, 15) and centre (5, 10, 15), which gives (-25, -10, 0).
ProjectModel Model(int n, const QString& meshId, const QVector3D& position,
                   const QMatrix4x4& rotateScale, const QVector3D& centre, bool visible = true) {
    ProjectModel model;
    model.id = Id(n);
    model.meshId = meshId;
    model.meshName = QStringLiteral("/models/part%1.stl").arg(n);
    model.visible = visible;
    model.position = position;
    QMatrix4x4 matrix;
    matrix.translate(position);
    matrix *= rotateScale;
    matrix.translate(-centre);
    model.modelMatrix = matrix;
    return model;
}

// Most values depend on n, so supports that were swapped or mixed up in the file would show.
// Support 1 gets type 1, module 1 and top radius 0.31; support 5 wraps round to type 0.
ProjectSupport Support(int n, bool isSymbol, bool hidden, bool visible, double length) {
    ProjectSupport support;
    support.id = Id(1000 + n);
    support.isSymbol = isSymbol;
    support.hidden = hidden;
    support.visible = visible;
    support.record.length = length;
    support.record.supType = n % 5;
    support.record.moduleId = n;
    support.record.topRadius = 0.3 + n * 0.01;
    support.record.depthAdjust = 0.2;
    support.record.bottomRadius = 0.8;
    support.modelMatrix = Placement(0, 10.0f * float(n), 0, float(n), 2, 3);
    return support;
}

// Models A and B share the box, C (hidden) has the tetrahedron alone, D
// (hidden) shares the box, F is a floor block.
ProjectScene MakeScene() {
    ProjectScene scene;
    scene.meshes.insert(kMeshBox, ToQVector(jov::testing::Box(0, 0, 0, 10, 20, 30)));
    scene.meshes.insert(kMeshTetra, ToQVector(jov::testing::Tetrahedron(4)));
    scene.meshes.insert(kMeshFloor, ToQVector(jov::testing::Box(-30, -20, 0, 30, 20, 0.5f)));

    QMatrix4x4 turn;
    turn.rotate(90, 0, 0, 1);
    QMatrix4x4 turnAndScale = turn;
    turnAndScale.scale(2, 1, 0.5f);
    ProjectModel a = Model(1, kMeshBox, {12, -4, 15}, turnAndScale, {5, 10, 15});
    // Only the quarter turn goes in here, while modelMatrix has the turn and the scale (2, 1,
    // 0.5). The file keeps the two apart, and mixing them up would fail the round trip.
    a.rotationMatrix = turn;
    // Cone symbols: a hidden one (kept) and a shown one (a visible symbol is
    // rebuilt from its support, never stored); a visible cone support; a
    // hidden tree support; a hidden automatic symbol.
    a.supports = {Support(1, true, true, false, 2.5), Support(2, true, false, true, 3),
                  Support(3, false, false, true, 4.25), Support(4, false, false, false, 1),
                  Support(5, true, true, false, 12.3457)};
    ProjectModel b = Model(2, kMeshBox, {-20, 0, 15}, QMatrix4x4(), {5, 10, 15});
    ProjectModel c = Model(3, kMeshTetra, {0, 0, 2}, QMatrix4x4(), {0, 0, 2}, false);
    ProjectModel d = Model(4, kMeshBox, {0, 0, 0}, QMatrix4x4(), {5, 10, 15}, false);
    // A visible support on a hidden model. It still becomes an object in the package, but as D
    // itself is left out, no stored model refers to it.
    d.supports = {Support(6, false, false, true, 7)};
    // Position and centre are equal, so the model matrix is the identity although the position is
    // not zero.
    ProjectModel f = Model(5, kMeshFloor, {0, 0, 0.25f}, QMatrix4x4(), {0, 0, 0.25f});
    f.meshName = QStringLiteral("/program/floor.FLOOR");
    f.floorBlock = true;
    scene.models = {a, b, c, d, f};
    return scene;
}

// The signals of one save in the order they came. A cancelled save shows as no 100 and no failure,
// a failed one as no 100 and one failure code.
struct SaveRun {
    QList<int> percents;
    QList<int> failures;
};

// The lambdas keep a reference to the local run and stay connected after the return. A saver that
// is passed in a second time must have its connections removed first, as the full-disk test does.
SaveRun Save(ThreemfSaver& saver, const std::string& path) {
    SaveRun run;
    QObject::connect(&saver, &FileSaveBase::signalSavePercentage,
                     [&run](int p) { run.percents.append(p); });
    QObject::connect(&saver, &FileSaveBase::signalSaveFailed,
                     [&run](int code) { run.failures.append(code); });
    saver.SaveFile(QString::fromStdString(path));
    return run;
}

// Gives empty bytes when the file cannot be opened, so comparing with a non-empty expected text
// also fails for a file that has gone.
QByteArray Contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works on its own copy and leaves only rotation and scale, so these can be compared apart from
// the translation, which the file holds differently from modelMatrix.
QMatrix4x4 Upper3x3(QMatrix4x4 matrix) {
    ClearMatrixTranslation(matrix);
    return matrix;
}

// constData() is column by column, so the array is too. Code that turns it back into a QMatrix4x4
// has to allow for that.
std::array<float, 16> Values(const QMatrix4x4& matrix) {
    std::array<float, 16> values;
    std::copy(matrix.constData(), matrix.constData() + 16, values.begin());
    return values;
}

// Compares entry by entry with an absolute tolerance of 0.00001, which leaves room for the
// rounding of matrices that were stored and read back.
bool Near(const QMatrix4x4& a, const QMatrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.constData()[i] - b.constData()[i]) > 1e-5f) return false;
    }
    return true;
}

}  // namespace

TEST(ProjectFile, RoundTripKeepsModelsPlacementsFloorsAndSupports) {
    TempFolder folder("p3mf");
    const ProjectScene scene = MakeScene();
    ThreemfWriterMaker maker(scene);
    ThreemfSaver saver(&maker);
    const SaveRun run = Save(saver, folder.File("scene.vxs"));
    ASSERT_TRUE(run.failures.isEmpty());
    ASSERT_FALSE(run.percents.isEmpty());
    EXPECT_EQ(run.percents.last(), 100);
    // Exactly one 100, and it comes last: callers can take it as the sign that the save is
    // complete. The loop below adds that progress never falls, though it may repeat a value.
    EXPECT_EQ(run.percents.count(100), 1);
    for (int i = 1; i < run.percents.size(); ++i) EXPECT_GE(run.percents[i], run.percents[i - 1]);

    JovCore::ThreemfReader reader;
    ASSERT_TRUE(reader.ReadFile(folder.File("scene.vxs"), nullptr));
    ThreemfReaderParser parser(&reader);
    // A, B and the floor: hidden models are not stored.
    ASSERT_EQ(parser.GetBuildItemCount(), 3);
    // Triangles are counted per build item, not per stored mesh: the box counts once for A and
    // once for B, and the floor adds its own 12.
    EXPECT_EQ(parser.GetTotalTriangleCount(), 12 + 12 + 12);
    // C and D are hidden, so build items 0, 1 and 2 correspond to scene models 0, 1 and 4.
    const ProjectModel* expected[] = {&scene.models[0], &scene.models[1], &scene.models[4]};
    int meshIds[3] = {};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ProjectModel& model = *expected[i];
        QVector<float> vertices;
        QMatrix4x4 transform, rotation;
        parser.GetModel(i, vertices, transform, rotation, meshIds[i]);
        EXPECT_EQ(vertices, scene.meshes.value(model.meshId));
        // The position itself comes back, not the translation of modelMatrix: for B that is (-20,
        // 0, 15) and not (-25, -10, 0). This is why the rest of the matrix is compared separately
        // below.
        EXPECT_EQ(GetMatrixTranslation(transform), model.position);
        EXPECT_TRUE(Near(Upper3x3(transform), Upper3x3(model.modelMatrix)));
        EXPECT_TRUE(Near(rotation, model.rotationMatrix));
        EXPECT_EQ(parser.IsFloorObject(meshIds[i]), model.floorBlock);
    }
    EXPECT_EQ(meshIds[0], meshIds[1]);  // A and B share the box

    // A keeps its hidden symbols and visible support, in the file's order.
    const QList<ProjectSupportRecord> supports = parser.GetSupports(0);
    // Entry 1, the shown symbol, and entry 3, the support with visible off, are the two that must
    // not come back.
    const ProjectSupport* kept[] = {&scene.models[0].supports[0], &scene.models[0].supports[2],
                                    &scene.models[0].supports[4]};
    ASSERT_EQ(supports.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ProjectSupportRecord want = kept[i]->record;
        want.transform = Values(kept[i]->modelMatrix);
        ProjectSupportRecord got = supports[i];
        EXPECT_EQ(got.supType, want.supType);
        EXPECT_EQ(got.moduleId, want.moduleId);
        // The lengths travel as text, so exact equality needs enough digits written: the last
        // support's 12.3457 takes six.
        EXPECT_DOUBLE_EQ(got.length, want.length);
        EXPECT_DOUBLE_EQ(got.topRadius, want.topRadius);
        EXPECT_DOUBLE_EQ(got.depthAdjust, want.depthAdjust);
        EXPECT_DOUBLE_EQ(got.bottomRadius, want.bottomRadius);
        // The record holds the matrix by columns, but QMatrix4x4's constructor reads an array by
        // rows. Without the transpose the translation would end up in the bottom row.
        EXPECT_TRUE(Near(QMatrix4x4(got.transform.data()).transposed(), kept[i]->modelMatrix));
    }
    EXPECT_TRUE(parser.GetSupports(1).isEmpty());
    EXPECT_TRUE(parser.GetSupports(2).isEmpty());
    // Three items were stored, so index 3 is one past the end. It must give an empty list and not
    // fail.
    EXPECT_TRUE(parser.GetSupports(3).isEmpty());
}

namespace {

// What a file holds, as the parser reads it back: per build item its
// corners, transforms, floor flag and support records.
struct ReadBack {
    QList<QVector<float>> vertices;
    // Two entries per build item, the transform and then the rotation, so three items give six.
    QList<std::array<float, 16>> transforms;
    QList<bool> floors;
    QList<QList<ProjectSupportRecord>> supports;
    // Exact comparison without a tolerance: both files are written from the same numbers, so even
    // the last bit should agree.
    bool operator==(const ReadBack& other) const {
        return vertices == other.vertices && transforms == other.transforms &&
               floors == other.floors && supports == other.supports;
    }
};

ReadBack ReadProject(const std::string& path) {
    ReadBack read;
    JovCore::ThreemfReader reader;
    // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return void.
    // A caller should also check that something was read, as two empty results compare equal.
    EXPECT_TRUE(reader.ReadFile(path, nullptr));
    ThreemfReaderParser parser(&reader);
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        QVector<float> vertices;
        QMatrix4x4 transform, rotation;
        int meshId = 0;
        parser.GetModel(i, vertices, transform, rotation, meshId);
        read.vertices.append(vertices);
        read.transforms.append(Values(transform));
        read.transforms.append(Values(rotation));
        read.floors.append(parser.IsFloorObject(meshId));
        read.supports.append(parser.GetSupports(i));
    }
    return read;
}

}  // namespace

// The program's saves take the scene's meshes shared (a snapshot of
// corners); the file is the one their soups make, partial triangles at a
// mesh's end left out as the soup leaves them.
TEST(ProjectFile, ASnapshotOfSharedCornersWritesWhatItsSoupsWrite) {
    TempFolder folder("p3mf");
    const ProjectScene scene = MakeScene();
    ProjectSceneSnapshot snapshot;
    snapshot.models = scene.models;
    for (auto mesh = scene.meshes.cbegin(); mesh != scene.meshes.cend(); ++mesh) {
        QVector<QVector3D> corners;
        // Each three floats of the soup become one corner, so the box's 108 floats give 36
        // corners.
        for (int i = 0; i + 2 < mesh->size(); i += 3)
            corners.append(QVector3D((*mesh)[i], (*mesh)[i + 1], (*mesh)[i + 2]));
        snapshot.corners.insert(mesh.key(), corners);
    }
    // Two corners past the 36 of the box start a thirteenth triangle that is never finished.
    // MeshSoup has to drop them, and the file written from the corners must do the same.
    snapshot.corners[kMeshBox] << QVector3D(50, 50, 50) << QVector3D(60, 50, 50);
    EXPECT_EQ(MeshSoup(snapshot.corners.value(kMeshBox)), scene.meshes.value(kMeshBox));

    ThreemfWriterMaker fromSoups(scene);
    ThreemfSaver soupSaver(&fromSoups);
    ASSERT_TRUE(Save(soupSaver, folder.File("soups.vxs")).failures.isEmpty());
    ThreemfWriterMaker fromCorners(snapshot);
    ThreemfSaver cornerSaver(&fromCorners);
    const SaveRun run = Save(cornerSaver, folder.File("corners.vxs"));
    ASSERT_TRUE(run.failures.isEmpty());
    // value() gives 0 for an index outside the list, so a save that reported nothing fails this
    // check instead of reading past the end.
    EXPECT_EQ(run.percents.value(run.percents.size() - 1), 100);
    const ReadBack want = ReadProject(folder.File("soups.vxs"));
    // Makes sure the reference was really read; otherwise two failed reads would pass as equal.
    EXPECT_EQ(want.vertices.size(), 3);
    EXPECT_TRUE(ReadProject(folder.File("corners.vxs")) == want);
}

TEST(ProjectFile, PackageLayoutNamesTypesAndOrder) {
    TempFolder folder("p3mf");
    const ProjectScene scene = MakeScene();
    ThreemfWriterMaker maker(scene);
    ThreemfSaver saver(&maker);
    ASSERT_TRUE(Save(saver, folder.File("scene.vxs")).failures.isEmpty());
    const Lib3mfFileInfo file = ReadLib3mfFile(folder.File("scene.vxs"));
    ASSERT_TRUE(file.read);

    auto name = [](const QString& id) { return id.toStdString(); };
    // First pass in ascending mesh id (tetra is hidden-only and left out):
    // box with the supports of A and of hidden D, then the floor. Second
    // pass: A, B, then the floor block.
    const std::vector<std::pair<std::string, int>> order = {
        {name(kMeshBox), 1}, {name(Id(1001)), 2}, {name(Id(1003)), 2},
        {name(Id(1005)), 2}, {name(Id(1006)), 2}, {name(kMeshFloor), 0},
        {name(Id(1)), 1},    {name(Id(2)), 1},    {name(Id(5)), 1}};
    ASSERT_EQ(file.objects.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.objects[i].name, order[i].first);
        EXPECT_EQ(file.objects[i].type, order[i].second);
    }
    // Ids are looked up by position in the file, so the test fixes the order and the links but not
    // the numbers. Position 0 is the box, 1 to 4 are supports, 5 is the floor and 6 to 8 are the
    // placed models.
    const int box = file.objects[0].id;
    const int floor = file.objects[5].id;
    const Lib3mfObjectInfo& a = file.objects[6];
    EXPECT_TRUE(a.isComponents);
    // The shared mesh comes first, then A's own supports. The object at position 4 is D's support,
    // and none of the three placed models lists it.
    EXPECT_EQ(a.children,
              (std::vector<int>{box, file.objects[1].id, file.objects[2].id, file.objects[3].id}));
    // The first nine numbers are the rotation column by column: a quarter turn about z sends x to
    // y, so the text starts with 0 1 0 and goes on with -1 0 0. The last three, the translation,
    // are zero, and A's scale does not appear.
    EXPECT_EQ(a.partNumber, "transformR:0 1 0 -1 0 0 0 0 1 0 0 0#");
    EXPECT_EQ(file.objects[7].children, std::vector<int>{box});
    EXPECT_EQ(file.objects[7].partNumber, "transformR:1 0 0 0 1 0 0 0 1 0 0 0#");
    EXPECT_EQ(file.objects[8].children, std::vector<int>{floor});
    // The values of support 1, with 0.3 + 1 * 0.01 written as 0.31 and no trailing digits. A
    // support's data sits wholly in this text and in its placement, as the object has no
    // triangles.
    EXPECT_EQ(file.objects[1].partNumber,
              "Length:2.5#SupType:1#ModuleID:1#TopRadius:0.31#DepthAdjust:0.2#BottomRadius:0.8#");
    EXPECT_EQ(file.objects[1].triangles, 0);
    EXPECT_EQ(file.objects[0].triangles, 12);
    // Only the placed models are build items. Meshes and supports are reached through them, so
    // listing those here as well would place them twice.
    const std::vector<std::pair<int, bool>> items = {
        {a.id, false}, {file.objects[7].id, false}, {file.objects[8].id, false}};
    EXPECT_EQ(file.items, items);
}

TEST(ProjectFile, EmptySceneGivesAnEmptyPackage) {
    TempFolder folder("p3mf");
    // The braces matter: with round brackets this line would declare a function instead of making
    // an object.
    ThreemfWriterMaker maker{ProjectScene()};
    ThreemfSaver saver(&maker);
    const SaveRun run = Save(saver, folder.File("empty.vxs"));
    EXPECT_TRUE(run.failures.isEmpty());
    EXPECT_EQ(run.percents.last(), 100);
    JovCore::ThreemfReader reader;
    ASSERT_TRUE(reader.ReadFile(folder.File("empty.vxs"), nullptr));
    EXPECT_EQ(ThreemfReaderParser(&reader).GetBuildItemCount(), 0);
}

TEST(ProjectFile, MakeReportsBelowOneHundredUntilItEnds) {
    ProjectScene scene = MakeScene();
    // Swaps the box for a sphere of about 4000 triangles under the same id, so that there is
    // enough work for at least 100 progress calls. The models still refer to it as before.
    scene.meshes.insert(kMeshBox, ToQVector(jov::testing::SphereWithTriangles(10, 4000)));
    ThreemfWriterMaker maker(scene);
    QList<int> percents;
    maker.Make([&percents](int p) {
        percents.append(p);
        return true;
    });
    ASSERT_GE(percents.size(), 100);
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(percents.count(100), 1);
    // Two groups: the first spans 0 to 49, the second 50 to 99.
    EXPECT_TRUE(percents.contains(25));
    EXPECT_TRUE(percents.contains(75));
    // Leaves out the last entry, so 100 may not appear before the end, not even through rounding.
    for (int p : percents.mid(0, percents.size() - 1)) EXPECT_LE(p, 99);
}

TEST(ProjectFile, FailedAndCancelledSavesLeaveTheOldFile) {
    TempFolder folder("p3mf");
    const std::string target = folder.Write("old.vxs", "the previous project");
    // Hidden files are listed too, so a temporary file whose name starts with a dot would be
    // noticed.
    auto folderEntries = [&folder] {
        return QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden);
    };

    {  // cancelled before it starts
        ThreemfWriterMaker maker(MakeScene());
        ThreemfSaver saver(&maker);
        // Cancelling comes before SaveFile, which must respect it and not start afresh. The old
        // file stays, and no failure is reported, since a cancel is not an error.
        saver.Cancel();
        const SaveRun run = Save(saver, target);
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_TRUE(run.failures.isEmpty());
    }
    {  // cancelled while lib3mf writes
        ProjectScene scene = MakeScene();
        scene.meshes.insert(kMeshBox, ToQVector(jov::testing::SphereWithTriangles(10, 100000)));
        ThreemfWriterMaker maker(scene);
        ThreemfSaver saver(&maker);
        // Cancels from inside the progress signal, while SaveFile is still running. The test is >=
        // and not ==, because a given percentage may be skipped. The large mesh gives the writing
        // more steps in which the cancel can take effect.
        QObject::connect(&saver, &FileSaveBase::signalSavePercentage, [&saver](int p) {
            if (p >= 91) saver.Cancel();
        });
        const SaveRun run = Save(saver, target);
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_TRUE(run.failures.isEmpty());
    }
    {  // a mesh that cannot be converted writes nothing
        ProjectScene scene = MakeScene();
        QVector<float> far = scene.meshes.value(kMeshBox);
        // Float 4 is the y of the second corner. One coordinate out of range is enough to fail the
        // whole save, and the failure is reported once.
        far[4] = 2e9f;
        scene.meshes.insert(kMeshBox, far);
        ThreemfWriterMaker maker(scene);
        ThreemfSaver saver(&maker);
        const SaveRun run = Save(saver, target);
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_EQ(run.failures, QList<int>{LoadResult::kSaveFailed});
    }
    // Checked once for the three cases above: each had the chance to damage the old file or leave
    // a temporary one behind.
    EXPECT_EQ(Contents(target), QByteArray("the previous project"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("old.vxs")});

    {  // a folder that cannot hold the file
        ThreemfWriterMaker maker(MakeScene());
        ThreemfSaver saver(&maker);
        // The target is a plain file, so it cannot serve as a folder. Unlike missing permissions,
        // this also stops a user with full rights.
        const SaveRun run = Save(saver, target + "/inside.vxs");
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_EQ(run.failures, QList<int>{LoadResult::kSaveFailed});
    }
    {  // and a good save replaces the old file
        // Shows that the same target can be written after all, so the failures above came from
        // their own causes. The temporary file must be gone after a success as well.
        ThreemfWriterMaker maker(MakeScene());
        ThreemfSaver saver(&maker);
        EXPECT_EQ(Save(saver, target).percents.last(), 100);
        EXPECT_TRUE(ReadLib3mfFile(target).read);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("old.vxs")});
    }
}

// A project saved onto a disk that fills up, or that may not be written, is
// the save error with the file and the system's reason: the program goes on,
// the old file stays and no temporary is left. (lib3mf's own file writer
// ended the process here.) With room again, the same save lands.
TEST(ProjectFile, AFullOrReadOnlyDiskFailsTheSaveAndKeepsTheOldFile) {
    std::string why;
    // A small file system of 4 << 20 = 4,194,304 bytes of its own, so that filling it does not
    // touch the real disk. Where it cannot be made, the test is skipped with the reason.
    auto mount = jov::testing::SmallMount::Make(4 << 20, &why);
    if (!mount) GTEST_SKIP() << why;
    const std::string target = mount->File("proj.vxs");
    {
        // The inner block closes the file, so its bytes are on the mount before the room is taken
        // away.
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous project");
    }
    // A sphere of 100,000 triangles beside the scene's boxes, tetrahedron
    // and floor: a package far larger than the room left.
    ProjectScene scene = MakeScene();
    scene.meshes.insert(kMeshBox, ToQVector(jov::testing::SphereWithTriangles(25, 100000)));
    struct Case {
        const char* name;
        std::uint64_t leaveFree;
        bool readOnly;
        const char* reason;
        // What FailedForSpace must answer: a full disk and a read-only one share the same error
        // code, and only this tells them apart.
        bool forSpace;
    } cases[] = {
        {"40 KB free", 40 * 1024, false, "No space left on device", true},
        {"nothing free", 0, false, "No space left on device", true},
        {"read-only", 0, true, "Read-only file system", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly)
            ASSERT_TRUE(mount->SetReadOnly(true));
        else
            ASSERT_TRUE(mount->Fill(c.leaveFree));
        // Throws away a detail left by an earlier save, so the text read below belongs to this
        // case.
        ErrorDetail::Take(LoadResult::kSaveFailed);
        ThreemfWriterMaker maker(scene);
        ThreemfSaver saver(&maker);
        const SaveRun run = Save(saver, target);
        EXPECT_FALSE(run.percents.contains(100));
        EXPECT_EQ(run.failures, QList<int>{LoadResult::kSaveFailed});
        EXPECT_EQ(saver.FailedForSpace(), c.forSpace);
        const QString detail = ErrorDetail::Take(LoadResult::kSaveFailed);
        // The detail is the target's path, a colon and a space, then the system's reason. It names
        // the file the user chose and not the temporary one.
        EXPECT_TRUE(detail.startsWith(QString::fromStdString(target) + ": "))
            << detail.toStdString();
        EXPECT_TRUE(detail.contains(QLatin1String(c.reason))) << detail.toStdString();
        EXPECT_EQ(Contents(target), QByteArray("the previous project"));
        QStringList left =
            QDir(QString::fromStdString(mount->Path())).entryList(QDir::Files | QDir::Hidden);
        // The filler is what takes up the mount's room, not something the save left behind. In the
        // read-only case nothing was filled, and removing a name that is not there does no harm.
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("proj.vxs")});

        // With room again the same saver writes the package it made.
        ASSERT_TRUE(mount->SetReadOnly(false));
        mount->Unfill();
        // The first Save's lambdas still refer to its own run. Without this they would be called
        // again next to the new ones.
        QObject::disconnect(&saver, nullptr, nullptr, nullptr);
        const SaveRun again = Save(saver, target);
        EXPECT_TRUE(again.failures.isEmpty());
        EXPECT_TRUE(again.percents.contains(100));
        EXPECT_TRUE(ReadLib3mfFile(target).read);
        // Puts the starting state back for the next case: the big package goes first, then the
        // short old text is written again, so each case has an old file to keep.
        QFile::remove(QString::fromStdString(target));
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous project");
    }
}

TEST(ThreemfWriter, RefusesAfterAFailureAndSkipsMissingChildren) {
    TempFolder folder("p3mf");
    JovCore::ThreemfWriter writer;
    EXPECT_TRUE(writer.AddSupportObject("{s}", {}));  // nothing to add
    EXPECT_TRUE(writer.AddComponentsObject("{m}", {}));
    // An unknown child or item gives false but sets no error, so the writer stays usable and the
    // file can still be written.
    EXPECT_FALSE(writer.AddComponent("{m}", "{missing}", ThreemfTransform::Identity()));
    EXPECT_FALSE(writer.AddBuildItem("{missing}", ThreemfTransform::Identity()));
    EXPECT_EQ(writer.GetError(), 0);
    EXPECT_TRUE(writer.WriteFile(folder.File("ok.3mf"), nullptr));

    // A triangle past its vertices makes lib3mf refuse; from then on the
    // writer refuses everything and writes nothing.
    EXPECT_FALSE(writer.AddModelMeshObject("{bad}", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 7}));
    // Nine floats make three vertices, numbered 0 to 2, so the triangle's index 7 points at
    // nothing.
    EXPECT_NE(writer.GetError(), 0);
    // {m} was added before, so this refusal comes from the stored error and not from an unknown
    // name.
    EXPECT_FALSE(writer.AddBuildItem("{m}", ThreemfTransform::Identity()));
    EXPECT_FALSE(writer.WriteFile(folder.File("refused.3mf"), nullptr));
    // Not even an empty file may appear: the refusal comes before anything is created under the
    // target's name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.File("refused.3mf"))));
}
