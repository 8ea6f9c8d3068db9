// The project scan: a project package read by the program's own scan gives
// the scene that lib3mf's read of the same file gives (models, meshes,
// placements, rotations, floors and support records); a package outside the
// writer's layout is left to lib3mf, which then reads it as before.
#include "JovFile/ThreemfProjectScan.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "JovFile/ProjectScene.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "JovFile/ThreemfSaver.h"
#include "JovFile/ThreemfWriter.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "ThreemfTestFiles.h"
#include "testing/TempFolder.h"

using jov::testing::TempFolder;

namespace {

// Copies the sixteen floats in Qt's column-major storage order. As arrays they can be compared
// element by element with ==, with no tolerance.
std::array<float, 16> Values(const QMatrix4x4& matrix) {
    std::array<float, 16> values;
    std::copy(matrix.constData(), matrix.constData() + 16, values.begin());
    return values;
}

// The scene of a project as import completion reads it.
struct ReadScene {
    // Holds the verdict of the read call. It is part of the comparison, so two refusals can agree
    // with each other.
    bool read = false;
    bool scanned = false;
    int totalTriangles = 0;
    QList<QVector<float>> vertices;
    QList<std::array<float, 16>> placements;
    QList<std::array<float, 16>> rotations;
    // The lists run parallel: entry i of each belongs to build item i.
    QList<int> meshIds;
    QList<bool> floors;
    QList<QList<ProjectSupportRecord>> supports;

    // Compares exactly, so one differing float bit pattern, other than the sign of a zero, makes
    // the scenes differ. The scanned flag and the mesh ids are left out: a test that cares about
    // the route taken or about shared meshes has to check them itself.
    bool SameScene(const ReadScene& other) const {
        return read == other.read && totalTriangles == other.totalTriangles &&
               vertices == other.vertices && placements == other.placements &&
               rotations == other.rotations && floors == other.floors && supports == other.supports;
    }
};

// Runs one of the two read calls, then collects the result through the same parser, so a
// difference between two scenes comes from the reading. The parser is asked even after a refused
// read, which lets refusals be compared too.
ReadScene Read(const std::string& path, bool asProject) {
    ReadScene scene;
    JovCore::ThreemfReader reader;
    scene.read = asProject ? reader.ReadProjectFile(path, nullptr) : reader.ReadFile(path, nullptr);
    scene.scanned = reader.ReadByProjectScan();
    ThreemfReaderParser parser(&reader);
    scene.totalTriangles = parser.GetTotalTriangleCount();
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        QVector<float> vertices;
        QMatrix4x4 placement, rotation;
        int meshId = 0;
        // The output variables are declared inside the loop, so no item can show values left by
        // the one before. Supports are asked by item index, the floor flag by the mesh id returned
        // here.
        parser.GetModel(i, vertices, placement, rotation, meshId);
        scene.vertices.append(vertices);
        scene.placements.append(Values(placement));
        scene.rotations.append(Values(rotation));
        scene.meshIds.append(meshId);
        scene.floors.append(parser.IsFloorObject(meshId));
        scene.supports.append(parser.GetSupports(i));
    }
    return scene;
}

// Builds a fixed, GUID-shaped id from two zero-padded decimal numbers: Id(3, 42) gives
// {00000003-0000-0000-0000-000000000042}. The group keeps meshes (1), models (2) and supports (3)
// from colliding.
QString Id(int group, int n) {
    return QStringLiteral("{%1-0000-0000-0000-%2}")
        .arg(group, 8, 10, QLatin1Char('0'))
        .arg(n, 12, 10, QLatin1Char('0'));
}

// Two models sharing a sphere of coordinates that are no short decimals,
// one with many supports and symbols of awkward sizes and placements, a
// hidden model and a floor block.
ProjectScene SceneWithSupports(int supports) {
    ProjectScene scene;
    const QString sphere = Id(1, 1), floor = Id(1, 2);
    scene.meshes.insert(sphere, ToQVector(jov::testing::Sphere(7.3f, 24, 16)));
    scene.meshes.insert(floor, ToQVector(jov::testing::Box(-30, -20, 0, 30, 20, 0.5f)));
    ProjectModel a;
    a.id = Id(2, 1);
    a.meshId = sphere;
    a.meshName = QStringLiteral("/models/ball.stl");
    a.position = QVector3D(12.25f, -4.1f, 7.3f);
    // The last three arguments repeat the position above. The rotation matrix below takes the same
    // angles with no translation.
    a.modelMatrix = Placement(10, 20, 33.3f, 12.25f, -4.1f, 7.3f);
    a.rotationMatrix = Placement(10, 20, 33.3f, 0, 0, 0);
    for (int k = 0; k < supports; ++k) {
        ProjectSupport support;
        support.id = Id(3, k);
        // The remainders mix the flags: k = 7 is a shown symbol, k = 14 a hidden one, k = 11 an
        // invisible support and k = 77 a symbol with visible off. Since 14 is a multiple of 7,
        // hidden is set on symbols only. The first test repeats these remainders to count what is
        // kept, so change both together.
        support.isSymbol = k % 7 == 0;
        support.hidden = k % 14 == 0;
        support.visible = k % 11 != 0;
        support.record.supType = k % 5;
        support.record.moduleId = k;
        // Neighbouring lengths differ by only 1e-5, and the bottom radius of 1/3 has no finite
        // decimal form, so digits lost on the way through the file can show up.
        support.record.length = 3.0 + 1e-5 * k;
        support.record.topRadius = 0.3 + 0.001 * (k % 13);
        support.record.depthAdjust = 0.2;
        support.record.bottomRadius = 1.0 / 3.0;
        // Lays the supports out in rows of 91: k % 91 gives the column and the integer division k
        // / 91 the row, so 600 supports fill rows 0 to 6.
        support.modelMatrix =
            Placement(float(k % 17), 0, float(k % 5) * 0.7f, 0.37f * float(k % 91),
                      0.29f * float(k / 91), -1.0f / float(k + 3));
        // Placements next to the identity: lib3mf leaves out a transform
        // whose fields differ from it by squares summing under 1e-7.
        if (k % 50 == 1) support.modelMatrix = Placement(0, 0, 0, 0.0003f, 0, 0);
        // The pair sits on both sides of that limit: 0.0003 squared is 9e-8, below 1e-7, while
        // 0.00032 squared is 1.024e-7, just above it.
        if (k % 50 == 2) support.modelMatrix = Placement(0, 0, 0, 0.00032f, 0, 0);
        a.supports.append(support);
    }
    // The copy keeps the mesh id, so both models refer to the one sphere entry in the mesh table.
    // Its supports have to be cleared, or the second model would carry the first one's.
    ProjectModel b = a;
    b.id = Id(2, 2);
    b.supports.clear();
    b.position = QVector3D(-20, 3, 7.3f);
    b.modelMatrix = Placement(0, 0, 90, -20, 3, 7.3f);
    ProjectModel hidden = b;
    hidden.id = Id(2, 3);
    hidden.visible = false;
    ProjectModel block;
    block.id = Id(2, 4);
    block.meshId = floor;
    block.meshName = QStringLiteral("/program/floor.floor");
    block.floorBlock = true;
    block.position = QVector3D(0, 0, 0.25f);
    block.modelMatrix = Placement(0, 0, 0, 0, 0, 0.25f);
    // The order matters to the first test: with the hidden model not among the items read back,
    // the floor block is found at index 2.
    scene.models = {a, b, hidden, block};
    return scene;
}

// Success is judged by the absence of the failure signal. The connection must be made before
// SaveFile, and the flag is read as soon as that call returns, so only a failure signalled during
// the call counts. The saver holds a pointer to the maker, which is declared first and so outlives
// it.
bool SaveProject(const ProjectScene& scene, const std::string& path) {
    ThreemfWriterMaker maker(scene);
    ThreemfSaver saver(&maker);
    bool failed = false;
    QObject::connect(&saver, &FileSaveBase::signalSaveFailed, [&failed](int) { failed = true; });
    saver.SaveFile(QString::fromStdString(path));
    return !failed;
}

}  // namespace

TEST(ProjectScan, ReadsTheSceneLib3mfReads) {
    TempFolder folder("project-scan");
    const std::string written = folder.File("supports.vxs");
    ASSERT_TRUE(SaveProject(SceneWithSupports(600), written));
    const std::string corpus = PELVANE_SOURCE_DIR "/../fuzz/corpus/";
    const std::string files[] = {
        written,
        corpus + "threemf/project_shared_supports_floor.vxs",
        corpus + "threemf/project_one_model.vxs",
        corpus + "threemf/project_empty.vxs",
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const ReadScene byLib3mf = Read(path, false);
        const ReadScene byScan = Read(path, true);
        ASSERT_TRUE(byLib3mf.read);
        // Without this check the scene comparison could pass with lib3mf having served both reads.
        EXPECT_TRUE(byScan.scanned);
        EXPECT_FALSE(byLib3mf.scanned);
        EXPECT_TRUE(byScan.SameScene(byLib3mf));
    }
    const ReadScene scene = Read(written, true);
    ASSERT_EQ(scene.supports.size(), 3);
    // Visible supports and hidden symbols of the first model are kept.
    int kept = 0;
    // Of 600 supports, 86 are symbols, and the 43 with k % 14 == 0 are kept. Of the other 514, the
    // 47 that are multiples of 11 drop out, leaving 467, so 510 are expected.
    for (int k = 0; k < 600; ++k) kept += (k % 7 == 0) ? (k % 14 == 0) : (k % 11 != 0);
    EXPECT_EQ(scene.supports[0].size(), kept);
    // Both models use the sphere, which must come back as one mesh. SameScene does not cover this
    // because it skips the ids.
    EXPECT_EQ(scene.meshIds[0], scene.meshIds[1]);
    EXPECT_TRUE(scene.floors[2]);
}

// Files of other programs, and damaged ones, reach lib3mf, whose verdict
// stands: the same scene, or the same refusal.
TEST(ProjectScan, LeavesOtherPackagesToLib3mf) {
    TempFolder folder("project-scan");
    const std::string corpus = PELVANE_SOURCE_DIR "/../fuzz/corpus/threemf/";
    // The last path is never created, so it covers a file that cannot be opened.
    const std::string files[] = {
        corpus + "model_two_items.3mf",
        corpus + "model_nested_components.3mf",
        PELVANE_SOURCE_DIR "/tests/data/openscad-model.3mf",
        folder.File("missing.vxs"),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const ReadScene byLib3mf = Read(path, false);
        const ReadScene byScan = Read(path, true);
        EXPECT_EQ(byScan.read, byLib3mf.read);
        EXPECT_TRUE(byScan.SameScene(byLib3mf));
    }
}

TEST(ProjectScan, GivesUpOutsideTheWritersLayout) {
    const std::string head =
        R"(<?xml version="1.0" encoding="utf-8"?><model unit="millimeter" xml:lang="en-US" )"
        R"(xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>)";
    const std::string mesh =
        R"(<object id="1" type="model"><mesh><vertices><vertex x="0" y="0" z="0" />)"
        R"(<vertex x="1" y="0" z="0" /><vertex x="0" y="1.5" z="0" /></vertices>)"
        R"(<triangles><triangle v1="0" v2="1" v3="2" /></triangles></mesh></object>)";
    // The part number holds an escaped ampersand, which the scan must decode; the expected value
    // further down has a plain one.
    const std::string support =
        R"(<object id="2" name="s" partnumber="Length:3&amp;#SupType:1#" type="support">)"
        R"(<mesh><vertices></vertices><triangles></triangles></mesh></object>)";
    // The component's transform lists twelve numbers, the last three being the translation 4, 5,
    // 6.
    const std::string model =
        R"(<object id="3" partnumber="transformR:1 0 0 0 1 0 0 0 1 0 0 0#" type="model">)"
        R"(<components><component objectid="1" transform="1 0 0 0 1 0 0 0 1 4 5 6" />)"
        R"(<component objectid="2" /></components></object>)";
    const std::string tail = R"(</resources><build><item objectid="3" /></build></model>)";
    const std::string good = head + mesh + support + model + tail;

    // One result object serves all the calls. The count of three objects after three reads shows
    // that a new read does not add to the old one.
    ThreemfScannedModel scanned;
    // Fed in pieces of every size, the writer's layout reads whole.
    for (std::size_t split : {std::size_t(1), std::size_t(7), good.size()}) {
        // The pieces are views into the text, not copies. With a split of 1, each tag, number and
        // entity longer than a character is cut across pieces, so the scan has to carry its state
        // over; the last piece may be shorter than the rest.
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0; at < good.size(); at += split)
            pieces.push_back(std::string_view(good).substr(at, split));
        ASSERT_EQ(ThreemfProjectScan::ReadModelText(pieces, scanned),
                  ThreemfProjectScan::Result::kRead);
    }
    ASSERT_EQ(scanned.objects.size(), 3u);
    // Coordinates are stored flat, three floats to a vertex, and the objects are looked up by the
    // id given in the file, not by position from zero.
    EXPECT_EQ(scanned.objects[1].vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1.5f, 0}));
    EXPECT_EQ(scanned.objects[1].triangles, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(scanned.objects[2].type, THREEMF_SUPPORT);
    EXPECT_EQ(scanned.objects[2].partNumber, "Length:3&#SupType:1#");
    ASSERT_EQ(scanned.objects[3].components.size(), 2u);
    EXPECT_TRUE(scanned.objects[3].isComponents);
    // The file's last triple becomes column 3 of the matrix, so row 1 holds its second number, 5.
    EXPECT_EQ(scanned.objects[3].components[0].transform.m[1][3], 5.0f);
    ASSERT_EQ(scanned.build.size(), 1u);
    EXPECT_EQ(scanned.build[0].objectId, 3);

    // Edits a copy of the good text, at the first match only. The searched text must occur in it:
    // otherwise find returns npos and replace throws.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each entry departs from the good text in one place. Among the numeric ones, v3="3" points
    // past vertices 0 to 2, v3="1" repeats a corner, 1e40 exceeds a float's range and "4 5" leaves
    // eleven numbers in a transform. For id="2" the first match is the support object itself, so
    // its change makes a duplicate id rather than altering the component's reference.
    const std::string outside[] = {
        replaced("<resources>", "<resources><basematerials id=\"9\" />"),
        replaced(R"(<object id="1")", R"(<object id="1" pid="4")"),
        replaced(R"(<component objectid="2" />)", R"(<component objectid="2" p:path="/a" />)"),
        replaced(R"(objectid="2")", R"(objectid="7")"),
        replaced(R"(<item objectid="3" />)", R"(<item objectid="1" /><item objectid="8" />)"),
        replaced(R"(v3="2")", R"(v3="3")"),
        replaced(R"(v3="2")", R"(v3="1")"),
        replaced(R"(y="1.5")", R"(y="1,5")"),
        replaced(R"(y="1.5")", R"(y="1e40")"),
        replaced(R"(4 5 6")", R"(4 5")"),
        replaced(R"(id="2")", R"(id="1")"),
        replaced(R"(unit="millimeter")", R"(unit="league")"),
        replaced(R"(<model )", R"(<model requiredextensions="p" )"),
        replaced("<build>", "<metadata name=\"Title\">t</metadata><build>"),
        replaced("</model>", ""),
        head + mesh + support + model + "</resources></model>",
    };
    for (const std::string& text : outside) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ThreemfProjectScan::ReadModelText({text}, scanned),
                  ThreemfProjectScan::Result::kNotProjectLayout);
    }
}

// The package writer writes the model part lib3mf's writer writes from the
// same tables, but for the UUIDs; both files open to the same scene, by
// lib3mf's read and by the scan.
TEST(ProjectScan, TheWritersModelPartIsLib3mfsAndOpensTheSame) {
    TempFolder folder("project-scan");
    ThreemfWriterMaker maker(SceneWithSupports(600));
    JovCore::ThreemfWriter* project = maker.Make(nullptr);
    ASSERT_NE(project, nullptr);

    // A standard file's parts too: names to escape, transforms on build
    // items, an empty components object and an empty part number.
    JovCore::ThreemfWriter other;
    // The values 2/3 and 1e-7 test how floats are turned into text, since both writers must print
    // the same digits.
    const std::vector<float> corners{0, 0, 0, 1.5f, 0, 0, 0, 2.0f / 3.0f, 0, -0.25f, 1, 1e-7f};
    const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 2, 3};
    ThreemfTransform shifted;
    shifted.m[0][3] = 12.5f;
    shifted.m[1][1] = -1;
    // An offset of 1e-4 squares to 1e-8, under the limit at which lib3mf leaves a transform out,
    // so the package writer must leave it out as well for the texts to match.
    ThreemfTransform nearIdentity;
    nearIdentity.m[2][3] = 1e-4f;
    // The name contains all five characters XML has predefined entities for. It is also the key by
    // which the component and the build item below refer to this object, there too in unescaped
    // form.
    ASSERT_TRUE(other.AddModelMeshObject("a&b<'\">", corners, triangles));
    ASSERT_TRUE(other.AddMeshObject("floor", corners, triangles));
    ASSERT_TRUE(other.AddComponentsObject("empty", {}));
    ASSERT_TRUE(other.AddComponentsObject("group", {{"k", "v&w"}}));
    ASSERT_TRUE(other.AddComponent("group", "a&b<'\">", shifted));
    ASSERT_TRUE(other.AddComponent("group", "floor", nearIdentity));
    ASSERT_TRUE(other.AddBuildItem("group", shifted));
    ASSERT_TRUE(other.AddBuildItem("a&b<'\">", nearIdentity));
    ASSERT_TRUE(other.AddBuildItem("floor", ThreemfTransform::Identity()));

    const JovCore::ThreemfWriter* writers[] = {project, &other, nullptr};
    JovCore::ThreemfWriter empty;
    // The third slot is filled here because the writer without any objects is declared after the
    // array.
    writers[2] = &empty;
    int n = 0;
    for (const JovCore::ThreemfWriter* writer : writers) {
        SCOPED_TRACE(n);
        const std::string ours = folder.File("ours" + std::to_string(n) + ".vxs");
        // The number is raised only here, after the first name was made, so both files of a pair
        // carry the same one.
        const std::string theirs = folder.File("lib3mf" + std::to_string(n++) + ".vxs");
        ASSERT_TRUE(const_cast<JovCore::ThreemfWriter*>(writer)->WriteFile(ours, nullptr));
        ASSERT_TRUE(WriteWithLib3mf(*writer, theirs));
        const std::string text = ModelPartWithoutUuids(ours);
        // Two empty texts would compare equal, so the part must be shown to have content before
        // the comparison means anything.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text, ModelPartWithoutUuids(theirs));
        EXPECT_TRUE(ReadLib3mfFile(ours).read);
        // lib3mf reading its own file is the reference; the other three combinations of writer and
        // read call are held against it.
        const ReadScene old = Read(theirs, false);
        EXPECT_TRUE(old.read);
        EXPECT_TRUE(Read(ours, false).SameScene(old));
        EXPECT_TRUE(Read(ours, true).SameScene(old));
        EXPECT_TRUE(Read(theirs, true).SameScene(old));
    }
}
