/*
 * Checks the queries that read models and supports by id: facet and vertex arrays for export,
 * lookups, sizes and the test against a box. The queries work on the registries, so each test
 * first files its models and supports through the fixture and then asks by id. Unknown ids are
 * mixed in to pin down what they answer.
 */
#include "Controller/Scene/ModelQueries.h"

#include <gtest/gtest.h>

#include "Controller/Model/SupportObject.h"
#include "SceneObjectsFixture.h"

using sceneobjects::BoxSoup;

class ModelQueries : public sceneobjects::SceneObjectsTest {};

TEST_F(ModelQueries, FacetArrayOfOneTriangleUnderIdentityAndRotation) {
    ModelObject* model = AddModel({0, 0, 0, 10, 0, 0, 0, 10, 0});
    const QVector<float> facets = GetModelFacetArray(model->GetId());
    // Each corner takes six floats, its normal and then its position, so one triangle gives 18.
    const QVector<float> expected = {0, 0, 1, 0, 0, 0, 0, 0, 1, 10, 0, 0, 0, 0, 1, 0, 10, 0};
    EXPECT_EQ(facets, expected);

    // Turned 90 degrees about z: positions turn, normals stay as stored.
    QMatrix4x4 turn;
    turn.rotate(90, 0, 0, 1);
    const QVector<float> turned = MakeFacetArray(
        *ObjectIdList::Find(ModelDataRegistry(), model->GetId())->GetMesh()->Vertices(),
        *ObjectIdList::Find(ModelDataRegistry(), model->GetId())->GetMesh()->Normals(), turn);
    ASSERT_EQ(turned.size(), 18);
    EXPECT_EQ(turned[2], 1.0f);
    // Positions start at offsets 3, 9 and 15. The second corner (10, 0, 0) turns to (0, 10, 0) and
    // the third (0, 10, 0) to (-10, 0, 0).
    EXPECT_NEAR(turned[9], 0.0f, 1e-5);
    EXPECT_NEAR(turned[10], 10.0f, 1e-5);
    EXPECT_NEAR(turned[15], -10.0f, 1e-5);
    EXPECT_NEAR(turned[16], 0.0f, 1e-5);

    EXPECT_TRUE(GetModelFacetArray("{unknown}").isEmpty());
}

TEST_F(ModelQueries, WorldVerticesTakeTheVisibleSupportsConeTreeThenPoint) {
    ModelObject* model = AddModel({0, 0, 10, 1, 0, 10, 0, 1, 10});
    model->Translate(QVector3D(5, 0, 0));
    // The supports are added as point, tree and cone, the reverse of the expected order, so the
    // result cannot come from the order of adding. Each lies at a height of its own, by which it
    // is recognised.
    AddSupport(model, USER, {0, 0, 3, 1, 0, 3, 0, 1, 3});
    SupportObject* hidden = AddSupport(model, TREE, {0, 0, 4, 1, 0, 4, 0, 1, 4});
    AddSupport(model, TREE, {0, 0, 2, 1, 0, 2, 0, 1, 2});
    AddSupport(model, CONE, {0, 0, 1, 1, 0, 1, 0, 1, 1});
    hidden->SetVisible(false);

    const QVector<double> world = GetWorldVerticesWithSupports(model->GetId());
    ASSERT_EQ(world.size(), 4 * 9) << "the hidden support is left out";
    EXPECT_EQ(world[0], 5.0) << "the model under its matrix";
    EXPECT_EQ(world[2], 10.0);
    // Heights of the supports' first corners: cone 1, tree 2, point 3.
    EXPECT_EQ(world[9 + 2], 1.0);
    EXPECT_EQ(world[18 + 2], 2.0);
    EXPECT_EQ(world[27 + 2], 3.0);

    // The same meshes taken for a worker: the scene's arrays, not copies,
    // placed to the same doubles.
    const ExportMeshes meshes = GetWorldMeshesWithSupports(model->GetId());
    ASSERT_EQ(meshes.size(), 4);
    const MeshData* mesh = ObjectIdList::Find(ModelDataRegistry(), model->GetId())->GetMesh();
    // Equal data pointers show that the array is shared with the mesh. A deep copy would hold the
    // same values at another address.
    EXPECT_EQ(meshes[0].vertices.constData(), mesh->Vertices()->constData());
    EXPECT_EQ(WorldVerticesOf(meshes), world);

    const QVector<float> facets = GetSupportFacetArray(model->GetId());
    // The model itself is left out here: three visible supports at 18 floats each. Offset 5 in
    // each block is the z of its first corner.
    ASSERT_EQ(facets.size(), 3 * 18);
    EXPECT_EQ(facets[5], 1.0f);
    EXPECT_EQ(facets[18 + 5], 2.0f);
    EXPECT_EQ(facets[36 + 5], 3.0f);

    // Unlike the arrays, the list of supports and the lookup by id include the hidden one.
    EXPECT_EQ(GetSupportObjectsOfModel(model->GetId()).size(), 4);
    EXPECT_EQ(FindSupportObjectData(hidden->GetId()), hidden);
    EXPECT_EQ(FindSupportObjectData("{unknown}"), nullptr);
}

// The tolerance of 0.01 widens the box on both sides: 64.02 lies past 64.01 and counts as outside,
// while -0.005 lies above -0.01 and does not. Results keep the order of the ids given, and an
// unknown id is passed over.
TEST_F(ModelQueries, IdsOutsideTheBoxWithTheTolerance) {
    const QVector3D lo(0, 0, 0), hi(64, 40, 120);
    const struct {
        QVector3D min, max;
        bool outside;
    } cases[] = {
        {{0, 0, 0}, {10, 10, 10}, false},        // on the floor: 0 + 0.01 > 0
        {{0, 0, -0.02f}, {10, 10, 10}, true},    // below the floor
        {{0, 0, -0.005f}, {10, 10, 10}, false},  // within the tolerance
        {{54, 30, 0}, {64, 40, 120}, false},     // touching the far corner
        {{54, 30, 0}, {64.02f, 40, 10}, true},   // past the far side
        {{-5, 0, 0}, {5, 10, 10}, true},
    };
    QList<QString> ids, expected;
    for (const auto& c : cases) {
        ModelObject* model = AddBox(c.min, c.max);
        ids << model->GetId();
        if (c.outside) expected << model->GetId();
    }
    ids << "{unknown}";
    EXPECT_EQ(GetIdsOutsideBox(lo, hi, ids), expected);
}

TEST_F(ModelQueries, LookupsSkipDeletedModelsAndSizesFollowTheMatrix) {
    ModelObject* a = AddBox({0, 0, 0}, {10, 20, 5});
    ModelObject* b = AddBox({0, 0, 0}, {1, 1, 1});
    ModelObject* c = AddBox({0, 0, 0}, {2, 2, 2});
    // The id is copied before the removal, and b is not used afterwards.
    const QString gone = b->GetId();
    RemoveFromRegistries(gone);
    EXPECT_EQ(FindModelObjectsByIds({a->GetId(), gone, c->GetId()}), (QList<ModelObject*>{a, c}));
    EXPECT_EQ(FindModelObjectById(gone), nullptr);

    QMatrix4x4 scale;
    scale.scale(2, 3, 4);
    // The box of 10 x 20 x 5 times the factors 2, 3 and 4 gives 20 x 60 x 20.
    EXPECT_EQ(GetModelSizeWithMatrix(a->GetId(), scale), QVector3D(20, 60, 20));
    // The size is negative because the maximum of an empty box lies below its minimum. Callers
    // that may pass an unregistered id have to expect this.
    EXPECT_EQ(GetModelSizeWithMatrix(gone, scale), QVector3D(-19999998, -19999998, -19999998))
        << "an unregistered id measures the empty box";
}
