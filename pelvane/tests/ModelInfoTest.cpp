// The scene's object snapshots and world vertices.
#include "SceneEditFixture.h"

#include "Controller/Model/FloorObject.h"
#include "Controller/Scene/Floor.h"
#include "Controller/Scene/FloorControl.h"
#include "Engine/Model/ModelInfo.h"

using sceneedit::CubeSoup;
using sceneedit::SceneEditFixture;

namespace {
// Adds to the scene fixture the two steps these tests repeat: filing a support whose settings the
// snapshot should report, and picking one object's snapshot out of the scene's list.
struct ModelInfos : SceneEditFixture {
    /// A support of model filed in group, with a record of kind and depth.
    SupportObject* AddSupportTo(ModelObject* model, int group, int kind, double depth) {
        // Support sets are registered under the model's id. The result is used unchecked, so the
        // model must have its set registered, as one from AddCube does.
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
        SupportObject* support = ObjectFactory::NewSupportObject(model->GetId());
        Support_VXS record;
        record.kind = kind;
        // The depth goes in as the record's contactSize and comes back as supportDepthAdjust in
        // the snapshot.
        record.contactSize = depth;
        support->SetSupportInfo(record);
        data->AddSupportObject(support, group, support->GetId());
        return support;
    }
    // Asks for the unfiltered list, so hidden objects are found too, and takes the first record
    // with the object's id.
    ModelInfo InfoOf(const ModelObject* object) const {
        for (const ModelInfo& info : scene->GetModelMeshes(false)) {
            if (info.id == object->GetId()) return info;
        }
        // ADD_FAILURE marks the test as failed and lets it go on. The ASSERT macros cannot be used
        // here, because they need a function that returns void.
        ADD_FAILURE() << "no record";
        return ModelInfo();
    }
};
}  // namespace

TEST_F(ModelInfos, AModelsSnapshotHoldsItsTransformBoxesAndFlags) {
    ModelObject* cube = AddCube(10, {5, 6, 0});
    // Scaling after the cube is added separates the two sizes: importSize stays 10 x 10 x 10,
    // while meshSize follows the scale to 20 x 10 x 10.
    cube->SetScale(QVector3D(2, 1, 1));
    const ModelInfo info = InfoOf(cube);
    EXPECT_EQ(info.meshName, "cube.stl");
    EXPECT_EQ(info.objectType, 1);
    EXPECT_EQ(info.triangleCount, 12);
    EXPECT_EQ(info.modelMatrix, cube->GetMatrix());
    EXPECT_EQ(info.importSize, QVector3D(10, 10, 10)) << "as added";
    EXPECT_EQ(info.meshSize, QVector3D(20, 10, 10));
    EXPECT_EQ(info.modelBox, cube->GetModelBoundingBox());
    EXPECT_EQ(info.totalBox, cube->GetBoundingBox());
    EXPECT_EQ(info.worldCenter, cube->GetWorldCenter());
    EXPECT_EQ(info.scale, QVector3D(2, 1, 1));
    EXPECT_EQ(info.rotateScaleMatrix, cube->GetRotateScaleMatrix());
    EXPECT_TRUE(info.selected);
    EXPECT_FALSE(info.outOfBoundary);
    EXPECT_EQ(info.floorIndex, 0);

    // A mesh of ten floats builds nothing: no triangles.
    QString id;
    // Ten floats are one more than the nine of a single triangle. The mesh is still registered
    // under the id handed back, so its data can be looked up, but its triangle count is 0.
    scene->AddMesh(QVector<float>(10, 1.0f), "ten.stl", id, false, 0);
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
    ASSERT_TRUE(data);
    EXPECT_EQ(ModelInfo(data).triangleCount, 0);
}

TEST_F(ModelInfos, AFloorBlocksSnapshotHoldsOnlyWhatEveryObjectHas) {
    QString corner, centre;
    scene->AddMesh(CubeSoup(7, 6, 25), "floor.floor", corner, true, 0);
    scene->AddMesh(CubeSoup(25, 28, 25), "floor.floor", centre, true, 0);
    static_cast<ModelObject*>(scene->Objects().FindById(centre))->Translate({32, 0, 0});
    scene->AddFloor(30);
    // The floor under key 1 is the one AddFloor(30) makes. Its first block comes from the 7 x 6 x
    // 25 corner mesh, and its box must reach z 30, the height asked for, with x and y kept at 7
    // and 6.
    const FloorObject* block = scene->GetFloorControl()->GetFloors().value(1)->Blocks().first();
    const ModelInfo info = InfoOf(block);
    EXPECT_EQ(info.objectType, 8);
    EXPECT_EQ(info.meshName, "floor.floor");
    EXPECT_EQ(info.triangleCount, 12);
    EXPECT_EQ(info.modelMatrix, block->GetMatrix());
    EXPECT_EQ(info.totalBox, BoundingBox({7, 6, 30}, {0, 0, 0}));
    // From here on the fields must still hold their default values: empty boxes, zero vectors and
    // an identity matrix.
    EXPECT_TRUE(info.modelBox.IsEmpty());
    EXPECT_TRUE(info.importBox.IsEmpty());
    EXPECT_EQ(info.meshSize, QVector3D());
    EXPECT_EQ(info.scale, QVector3D());
    EXPECT_EQ(info.rotateScaleMatrix, QMatrix4x4());
    EXPECT_FALSE(info.selected);
}

TEST_F(ModelInfos, TheSupportSettingsComeFromTheLastSelectedSupportTreesLast) {
    struct Support {
        int group;
        bool selected, visible, editing;
        int kind;
        double depth;
    };
    // The supports are filed in the order listed. The type and depth are what the snapshot should
    // take from one of them, and trees is the expected treeSupportCount. In the last row three
    // trees are filed but the one being edited neither counts nor lends its settings, which leaves
    // 2 trees, type 0 and depth 0.
    struct Case {
        QList<Support> supports;
        int type;
        double depth;
        int trees;
        const char* what;
    } cases[] = {
        {{{CONE, true, true, false, 3, 0.5},
          {CONE, true, true, false, 3, 0.7},
          {TREE, true, true, false, 4, 0.9}},
         4,
         0.9,
         1,
         "a selected tree support wins"},
        {{{TREE, true, true, false, 4, 0.9}, {CONE, true, true, false, 3, 0.7}},
         4,
         0.9,
         1,
         "whatever the order"},
        {{{CONE, true, true, false, 3, 0.5}, {CONE, true, true, false, 3, 0.7}},
         3,
         0.7,
         0,
         "the last cone support"},
        {{{CONE, true, true, false, 3, 0.5}, {CONE, false, true, false, 3, 0.7}},
         3,
         0.5,
         0,
         "unselected ones do not count"},
        {{{CONE, true, false, false, 3, 0.5}, {TREE, true, false, false, 4, 0.9}},
         0,
         0.0,
         0,
         "hidden ones neither"},
        {{{TREE, false, true, false, 4, 0.9},
          {TREE, true, true, true, 5, 0.3},
          {TREE, false, true, false, 4, 0.9}},
         0,
         0.0,
         2,
         "one being placed"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty scene, so supports of the row before cannot add to the
        // counts.
        scene->ResetScene();
        scene->EnsureSceneInitialized();
        ModelObject* cube = AddCube(10);
        for (const Support& s : c.supports) {
            SupportObject* support = AddSupportTo(cube, s.group, s.kind, s.depth);
            if (s.editing) support->SetEditing(true);
            // A support being edited skips SetSelected even if its row says selected, so it keeps
            // the state that SetEditing gave it.
            if (s.selected && !s.editing) support->SetSelected(true);
            support->SetVisible(s.visible);
        }
        const ModelInfo info = InfoOf(cube);
        EXPECT_EQ(info.supportType, c.type) << c.what;
        EXPECT_DOUBLE_EQ(info.supportDepthAdjust, c.depth) << c.what;
        EXPECT_EQ(info.treeSupportCount, c.trees) << c.what;
    }
}

// Three models, one of them hidden and the other two selected, tell the three lists apart: all
// models in the order added, the visible ones, and the selected ones.
TEST_F(ModelInfos, TheListsFollowTheRegistryTheSelectionAndVisibility) {
    ModelObject* a = AddCube(5);
    ModelObject* b = AddCube(5, {10, 0, 0});
    ModelObject* c = AddCube(5, {20, 0, 0});
    Select({c, a});
    b->SetVisible(false);
    const auto ids = [](const QList<ModelInfo>& infos) {
        QList<QString> list;
        for (const ModelInfo& info : infos) list << info.id;
        return list;
    };
    EXPECT_EQ(ids(scene->GetModelMeshes(false)),
              (QList<QString>{a->GetId(), b->GetId(), c->GetId()}));
    EXPECT_EQ(ids(scene->GetModelMeshes(true)), (QList<QString>{a->GetId(), c->GetId()}));
    // Selection order is list order: the newest model first.
    EXPECT_EQ(ids(scene->GetSelectedModelMeshes()), (QList<QString>{c->GetId(), a->GetId()}));

    const QVector<double> world = scene->GetWorldVertices(b->GetId());
    // A cube has 12 triangles of 3 corners, hence 36 corners of 3 doubles. The model asked for is
    // hidden, so visibility plays no part here.
    ASSERT_EQ(world.size(), 36 * 3);
    double minX = 1e9;
    // Every third value is an x. The cube of size 5 was added at x 10, so the smallest must be 10,
    // where untransformed vertices would give another value.
    for (int i = 0; i < world.size(); i += 3) minX = std::min(minX, world[i]);
    EXPECT_DOUBLE_EQ(minX, 10.0) << "world positions";
    EXPECT_TRUE(scene->GetWorldVertices("{no such id}").isEmpty());
}
