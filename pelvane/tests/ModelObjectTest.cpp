/*
 * Checks how a model's state setters, drawn colour, boxes and signals hang together. Setters
 * change the state, pass the matching colour on to the draw implementor and signal real changes,
 * so the tests read the colour back from the implementor and count signals with spies. Tests that
 * need geometry use a registered model with a built mesh and up-to-date boxes. The others make a
 * bare model on the stack.
 */
#include "Controller/Model/ModelObject.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Model/DrawImplementor.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace {
// A registered model over a 10 x 20 x 5 mm box soup (two triangles spanning
// the corners are enough for the box).
struct RegisteredModel {
    ModelObject* model = new ModelObject(new ModelDrawImplementor);
    RegisteredModel() {
        // The mesh is built and attached before the model is registered and the two box updates
        // run, so that the boxes come from finished geometry.
        auto* mesh = new MeshData(QStringLiteral("box.stl"));
        MeshBuilder().Build({0, 0, 0, 10, 0, 0, 10, 20, 5, 0, 0, 0, 10, 20, 5, 0, 20, 5}, mesh);
        model->SetMeshData(mesh);
        ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, mesh));
        model->UpdateBoundingBox();
        model->UpdateTotalBoundingBox();
    }
    // The struct never deletes the model or the mesh itself. Clearing the registries also keeps
    // one test's model out of the next.
    ~RegisteredModel() { ClearRegistries(); }
};
// Reads the colour that reached the drawer, not the one the state would suggest, so a setter that
// forgets to pass it on fails the test.
QColor DrawColor(const ModelObject& m) {
    return m.GetImplementor()->Color();
}
}  // namespace

TEST(ModelObject, StartsAsANormalVisibleModelWithEmptyBoxes) {
    ModelObject m(new ModelDrawImplementor);
    EXPECT_EQ(m.GetType(), OBJECTTYPE::MODEL);
    EXPECT_TRUE(m.IsVisible());
    EXPECT_EQ(m.GetState(), 0);
    EXPECT_TRUE(m.GetLocalBoundingBox().IsEmpty());
    EXPECT_TRUE(m.GetTotalLocalBoundingBox().IsEmpty());
    EXPECT_TRUE(m.GetImportBoundingBox().IsEmpty());
    EXPECT_TRUE(m.GetBoundingBox().IsEmpty()) << "an empty box is not widened by a move";
    EXPECT_EQ(m.GetUnitFactor(), 1.0);
    EXPECT_EQ(m.GetFloorIndex(), 0);
    EXPECT_FALSE(m.IsSelected());
    EXPECT_FALSE(m.IsEditing());
    EXPECT_EQ(m.GetId().size(), 38);
}

TEST(ModelObject, StateChangesSignalAndColourAsTheStateSays) {
    ModelObject m(new ModelDrawImplementor);
    m.SetHoverColors(Qt::gray, Qt::cyan, Qt::yellow, Qt::magenta);
    QSignalSpy selected(&m, &ModelObject::signalModelSelectedChanged);
    m.SetSelected(true);
    m.SetSelected(true);
    EXPECT_EQ(selected.count(), 1) << "selecting twice signals once";
    EXPECT_EQ(DrawColor(m), QColor(Qt::cyan));
    m.SetHovered(true);
    EXPECT_EQ(DrawColor(m), QColor(Qt::yellow));
    m.SetHovered(false);
    EXPECT_TRUE(m.IsSelected()) << "un-hovering restores the selection";
    m.SetHovered(false);
    EXPECT_TRUE(m.IsSelected()) << "un-hovering what is not hovered changes nothing";
    m.SetHovered(true);
    // Deselecting under the hover drops the whole state to 0, yet the signal count stays at the 1
    // of the first selection.
    m.SetSelected(false);
    EXPECT_EQ(m.GetState(), 0);
    EXPECT_EQ(selected.count(), 1) << "deselecting a hovered object emits nothing";
    m.SetEditing(true);
    EXPECT_TRUE(m.IsEditing());
    EXPECT_EQ(DrawColor(m), QColor(Qt::magenta));
    EXPECT_TRUE(m.GetModelImplementor()->IsEditing());
}

TEST(ModelObject, OutOfBoundaryColourWinsUntilCleared) {
    ModelObject m(new ModelDrawImplementor);
    // SetColors names no hovered colour, so the orange expected at the end is the one a model has
    // until SetHoverColors replaces it.
    m.SetColors(Qt::gray, Qt::cyan, Qt::green);
    QSignalSpy outside(&m, &ModelObject::signalModelOutOfBoundary);
    m.SetOutOfBoundary(true);
    // While the model is outside, selecting and hovering still change the state but not the
    // colour. Clearing the flag then shows the state reached in the meantime.
    m.SetSelected(true);
    m.SetHovered(true);
    EXPECT_EQ(DrawColor(m), QColor(Qt::green));
    m.SetOutOfBoundary(true);
    EXPECT_EQ(outside.count(), 1);
    m.SetOutOfBoundary(false);
    EXPECT_EQ(outside.count(), 2);
    EXPECT_EQ(DrawColor(m), QColor("orange")) << "the hovered colour of the current state";
}

TEST(ModelObject, VisibilitySignalsOnlyOnChange) {
    ModelObject m(new ModelDrawImplementor);
    QSignalSpy visible(&m, &ModelObject::signalModelVisible);
    m.SetVisible(true);
    m.SetVisible(false);
    m.SetVisible(false);
    EXPECT_EQ(visible.count(), 1);
    // The third argument of the signal carries the new visibility.
    EXPECT_FALSE(visible.first().at(2).toBool());
}

TEST(ModelObject, BoxesFollowRotationButMovesOnlyShiftThem) {
    RegisteredModel r;
    ModelObject& m = *r.model;
    // BoundingBox takes the maximum first and the minimum second.
    EXPECT_EQ(m.GetBoundingBox(), BoundingBox({10, 20, 5}, {0, 0, 0}));
    // With the centre reset, the later rotation turns the model about the middle of its box. The
    // box moved to x 100 to 110 has its middle at 105, and after 90 degrees about z it measures 20
    // x 10 with the middle still at 105.
    m.ResetCenter();
    m.Translate({100, 0, 0});
    EXPECT_EQ(m.GetBoundingBox(), BoundingBox({110, 20, 5}, {100, 0, 0}));
    m.RotateByAngles({0, 0, 90});
    const BoundingBox turned = m.GetBoundingBox();
    EXPECT_NEAR(turned.SizeX(), 20, 1e-3);
    EXPECT_NEAR(turned.SizeY(), 10, 1e-3);
    EXPECT_NEAR(m.GetWorldCenter().x(), 105, 1e-3);
    m.SaveImportBoundingBox();
    EXPECT_EQ(m.GetImportBoundingBox(), m.GetLocalBoundingBox());
}

TEST(ModelObject, LandToBaseMovesOnlyWhenOffThePlate) {
    RegisteredModel r;
    ModelObject& m = *r.model;
    QSignalSpy updates(&m, &ModelObject::signalModelUpdate);
    m.LandToBase();
    EXPECT_EQ(updates.count(), 0);
    m.Translate({0, 0, 7.5f});
    m.LandToBase();
    EXPECT_FLOAT_EQ(m.GetBoundingBox().GetMin().z(), 0);
    // One update comes from Translate and one from the landing that had to move the model. The
    // first LandToBase, with the box already at z 0, sends none.
    EXPECT_EQ(updates.count(), 2);
}

TEST(ModelObject, ClipHeightCutsOnlyStrictlyInside) {
    RegisteredModel r;
    ModelObject& m = *r.model;
    // The box is 5 high, so it now spans z 10 to 15. A plane at 10 or 15 only touches it and cuts
    // nothing, while 12.5 cuts. The height is stored either way.
    m.Translate({0, 0, 10});
    const struct {
        double z;
        bool cut;
    } cases[] = {{10, false}, {15, false}, {12.5, true}, {9, false}, {16, false}};
    for (const auto& c : cases) {
        m.SetClipHeight(c.z);
        EXPECT_EQ(m.GetModelImplementor()->CutFace(), c.cut) << c.z;
        EXPECT_EQ(m.GetModelImplementor()->ClipHeight(), c.z);
    }
}

TEST(ModelObject, ACopyHasANewIdTheSourceLookAndATransformOfItsOwn) {
    RegisteredModel r;
    ModelObject& m = *r.model;
    m.SetHoverColors(Qt::gray, Qt::cyan, Qt::yellow, Qt::magenta);
    m.SetMeshKey(QStringLiteral("key"));
    m.SetFloorIndex(2);
    m.SetSelected(true);
    m.Translate({3, 4, 0});
    // The copy is taken from a selected, moved model: colours, mesh key, floor index and matrix
    // come along, but the state starts at 0 and the colour at the normal one.
    ModelObject copy(m);
    EXPECT_NE(copy.GetId(), m.GetId());
    EXPECT_EQ(copy.GetState(), 0);
    EXPECT_EQ(copy.GetType(), OBJECTTYPE::MODEL);
    EXPECT_EQ(copy.SelectedColor(), QColor(Qt::cyan));
    EXPECT_EQ(DrawColor(copy), QColor(Qt::gray));
    EXPECT_EQ(copy.GetMeshKey(), QStringLiteral("key"));
    EXPECT_EQ(copy.GetFloorIndex(), 2);
    EXPECT_EQ(copy.GetBoundingBox(), m.GetBoundingBox());
    EXPECT_TRUE(copy.GetImportBoundingBox().IsEmpty());
    EXPECT_FALSE(copy.GetModelImplementor()->IsSelected());
    copy.Translate({1, 0, 0});
    EXPECT_NE(copy.GetMatrix(), m.GetMatrix());
    QSignalSpy deleted(&copy, &ObjectBase::signalDeleteObject);
    // The copy lives on the stack and is used after this call, so Delete must report the id and
    // leave the object itself alive.
    copy.Delete();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.first().at(0).toString(), copy.GetId());
}
