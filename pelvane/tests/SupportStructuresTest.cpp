// The support structures over the real support library: hover and press
// states, commits and removals as single undo steps, creation per kind,
// trunk selection, branch links and the lean check of branches.
#include <QMatrix4x4>
#include <QSignalSpy>

#include <cmath>
#include <cstring>
#include <memory>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportGenerateObject.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "Engine/Model/MeshData.h"
#include "SupportEditFixture.h"

namespace {
using supportedit::SupportEditTest;

const QVector3D kDown(0, 0, -1);
const QVector3D kSide(1, 0, 0);
const QVector3D kNoNormal(0, 0, 0);
// Spots on the model's underside (z = 2) and on the plate.
const QVector3D kUnder1(3, 3, 2), kUnder2(6, 4, 2), kUnder3(4, 7, 2);
const QVector3D kPlate(5, 5, 0);

std::unique_ptr<SupportStrucutreBase> MakeStructure(SupportMode mode) {
    switch (mode) {
        case USER:
            return std::make_unique<SupportMarkStructure>();
        case CONE:
            return std::make_unique<SupportConeStructure>();
        case TREE:
            return std::make_unique<SupportTrunkStructure>();
        default:
            return std::make_unique<SupportBranchStructure>();
    }
}

// A branch record leaning by degrees from the vertical in the x-z plane,
// standing at (5, 5, 0) with length 4 and no contact raise.
Support_VXS LeaningBranch(double degrees) {
    const double a = degrees * 3.141592653589793 / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    Support_VXS record;
    record.kind = 14;
    record.contactSize = 0.0;
    record.topRadius = 0.15;
    record.bottomRadius = 0.3;
    record.length = 4.0;
    const float transform[16] = {c, 0, s, 5, 0, 1, 0, 5, -s, 0, c, 0, 0, 0, 0, 1};
    std::memcpy(record.transform, transform, sizeof transform);
    return record;
}

class SupportStructures : public SupportEditTest {
  protected:
    /// A committed support (or symbol) of structure at spot: made
    /// provisional by a move, then pressed.
    QString Commit(SupportStrucutreBase& structure, const QVector3D& spot) {
        structure.MouseMove(ModelId(), spot, kDown, ModelId());
        const QString id = structure.GetEditingId();
        structure.MousePress(ModelId(), spot, kDown, id);
        return id;
    }
    /// A trunk on the plate, committed and selected, with its top point.
    QString SelectedTrunk(SupportTrunkStructure& trunks) {
        trunks.SetModelId(ModelId());
        const QString id = trunks.AddAtPoint(kPlate, kDown, 0.5, false);
        Support(id)->SetSelected(true);
        return id;
    }
    /// The first support of a mode's structure: the selected trunk for
    /// trunks, else one added under the model.
    QString FirstSupport(SupportStrucutreBase& structure, SupportMode mode, const QString& trunk) {
        structure.SetModelId(ModelId());
        return mode == TREE ? trunk : structure.AddAtPoint(kUnder1, kDown, 0.5, false);
    }
};

// Hover over nothing, over the model's underside and over an existing
// support, for each structure that makes objects at the pointer.
TEST_F(SupportStructures, HoverMakesOneProvisionalObjectAndHighlightsExistingOnes) {
    for (SupportMode mode : {USER, CONE, TREE}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<SupportStrucutreBase> structure = MakeStructure(mode);
        QSignalSpy added(structure.get(), &SupportStrucutreBase::signalAddObject);

        // Over nothing: no normal, nothing made.
        structure->MouseMove(ModelId(), kUnder1, kNoNormal, QString());
        EXPECT_TRUE(structure->GetEditingId().isEmpty());
        EXPECT_EQ(added.count(), 0);

        // Over the underside: one provisional object with its mesh.
        structure->MouseMove(ModelId(), kUnder1, kDown, ModelId());
        const QString first = structure->GetEditingId();
        ASSERT_NE(Object(first), nullptr);
        EXPECT_EQ(Object(first)->GetState(), ModelObject::EDITING);
        EXPECT_EQ(mode == USER, Symbol(first) != nullptr) << "user supports preview a symbol";
        EXPECT_GT(Triangles(first), 0);
        EXPECT_EQ(added.count(), 1);
        if (mode != USER) {
            EXPECT_EQ(Support(first)->GetSupportInfo().contactSize, 0.5);
        }

        // Moving on (also over the provisional object itself) makes it again.
        structure->MouseMove(ModelId(), kUnder2, kDown, ModelId());
        const QString second = structure->GetEditingId();
        EXPECT_EQ(Object(first), nullptr);
        ASSERT_NE(Object(second), nullptr);
        structure->MouseMove(ModelId(), kUnder2, kDown, second);
        EXPECT_EQ(Object(second), nullptr);
        EXPECT_NE(Object(structure->GetEditingId()), nullptr);

        // A surface that does not face down only clears it.
        structure->MouseMove(ModelId(), kUnder2, kSide, ModelId());
        EXPECT_TRUE(structure->GetEditingId().isEmpty());
        EXPECT_EQ(added.count(), 3);

        // Over an existing support: highlighted, no provisional object; the
        // highlight goes when the pointer moves on.
        const QString kept = Commit(*structure, kUnder3);
        structure->MouseMove(ModelId(), kUnder1, kDown, ModelId());
        const QString provisional = structure->GetEditingId();
        structure->MouseMove(ModelId(), kUnder3, kDown, kept);
        EXPECT_EQ(Object(kept)->GetState(), ModelObject::HOVERED);
        EXPECT_EQ(Object(provisional), nullptr);
        structure->MouseMove(ModelId(), kUnder1, kDown, ModelId());
        EXPECT_EQ(Object(kept)->GetState(), ModelObject::NORMAL);
        EXPECT_EQ(Object(structure->GetEditingId())->GetState(), ModelObject::EDITING);
        structure->ClearEditingObject();
        EXPECT_NE(Object(kept), nullptr) << "a committed object is no provisional one";
        ClearStacks();
        Flush();
    }
}

// A press commits the provisional object and removes a highlighted one,
// each as one step of the support-edit stack that undoes and redoes.
TEST_F(SupportStructures, PressCommitsAndRemovesAsOneUndoStepEach) {
    for (SupportMode mode : {USER, CONE, TREE}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<SupportStrucutreBase> structure = MakeStructure(mode);
        QSignalSpy normal(structure.get(), &SupportStrucutreBase::signalModelStatusIsNormal);
        const int base = EditStack()->count();

        const QString id = Commit(*structure, kUnder1);
        ModelObject* object = Object(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetState(), ModelObject::NORMAL);
        EXPECT_EQ(EditStack()->count(), base + 1);
        EXPECT_EQ(EditStack()->command(base)->text(), "AddSupport");
        EXPECT_EQ(normal.count(), 1);
        EditStack()->undo();
        EXPECT_FALSE(object->IsVisible());
        EditStack()->redo();
        EXPECT_TRUE(object->IsVisible());

        // A press on a normal object changes nothing.
        structure->MousePress(ModelId(), kUnder1, kDown, id);
        EXPECT_EQ(EditStack()->count(), base + 1);

        structure->MouseMove(ModelId(), kUnder1, kDown, id);
        structure->MousePress(ModelId(), kUnder1, kDown, id);
        EXPECT_EQ(EditStack()->count(), base + 2);
        EXPECT_EQ(EditStack()->command(base + 1)->text(), RemoveSupportCommand::kTextKey);
        EXPECT_FALSE(object->IsVisible());
        EditStack()->undo();
        EXPECT_TRUE(object->IsVisible());
        EditStack()->redo();
        EXPECT_FALSE(object->IsVisible());

        // A hidden object is neither highlighted nor pressed again.
        structure->MouseMove(ModelId(), kUnder1, kDown, id);
        structure->MousePress(ModelId(), kUnder1, kDown, id);
        EXPECT_EQ(EditStack()->count(), base + 2);
        structure->ClearEditingObject();
        EXPECT_EQ(normal.count(), mode == TREE ? 2 : 1) << "a trunk's removal signals as well";
    }
}

// A support that was there when the editing began is only hidden; one made
// during the editing is removed.
TEST_F(SupportStructures, RemovingAPreEditSupportOnlyHidesIt) {
    SupportConeStructure cones;
    const QString before = Commit(cones, kUnder1);
    const QString during = Commit(cones, kUnder2);
    PreEditSupportList() = {Support(before)};
    const struct {
        QString id;
        const char* text;
    } cases[] = {{before, "HideSupport"}, {during, RemoveSupportCommand::kTextKey}};
    for (const auto& c : cases) {
        cones.MouseMove(ModelId(), kUnder1, kDown, c.id);
        cones.MousePress(ModelId(), kUnder1, kDown, c.id);
        EXPECT_EQ(EditStack()->command(EditStack()->count() - 1)->text(), c.text);
        EXPECT_FALSE(Support(c.id)->IsVisible());
    }
    // Discarding both steps deletes only the support made during the edit.
    ClearStacks();
    Flush();
    EXPECT_NE(Support(before), nullptr);
    EXPECT_EQ(Support(during), nullptr);
    PreEditSupportList().clear();
}

// Branch mode: the provisional branch ends on the selected trunk, a press
// commits it without the normal-state signal and links it to that trunk,
// and a press on a trunk toggles its selection.
TEST_F(SupportStructures, BranchesFollowTheSelectedTrunk) {
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    QSignalSpy normal(&branches, &SupportStrucutreBase::signalModelStatusIsNormal);

    branches.MouseMove(ModelId(), kUnder1, kDown, ModelId());
    EXPECT_TRUE(branches.GetEditingId().isEmpty()) << "no trunk selected";

    const QString trunk = SelectedTrunk(trunks);
    const QString branch = Commit(branches, kUnder1);
    ASSERT_NE(Support(branch), nullptr);
    EXPECT_EQ(Support(branch)->GetSupportInfo().kind, 14);
    EXPECT_EQ(Support(branch)->GetState(), ModelObject::NORMAL);
    EXPECT_EQ(Support(trunk)->branchIds, QList<QString>{branch});
    EXPECT_EQ(normal.count(), 0);
    EXPECT_EQ(EditStack()->count(), 1);

    branches.MousePress(ModelId(), kPlate, kDown, trunk);
    EXPECT_EQ(Support(trunk)->GetState(), ModelObject::NORMAL);
    branches.MousePress(ModelId(), kPlate, kDown, trunk);
    EXPECT_EQ(Support(trunk)->GetState(), ModelObject::SELECTED);

    // Removing the branch takes it off the trunk's list.
    branches.MouseMove(ModelId(), kUnder1, kDown, branch);
    branches.MousePress(ModelId(), kUnder1, kDown, branch);
    EXPECT_FALSE(Support(branch)->IsVisible());
    EXPECT_TRUE(Support(trunk)->branchIds.isEmpty());
    EXPECT_EQ(EditStack()->count(), 2);
}

// A hovered trunk goes with its branches, one step each, and one signal.
TEST_F(SupportStructures, RemovingATrunkRemovesItsBranchesStepByStep) {
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    const QString trunk = SelectedTrunk(trunks);
    const QString b1 = Commit(branches, kUnder1);
    const QString b2 = Commit(branches, kUnder2);
    ASSERT_EQ(Support(trunk)->branchIds.size(), 2);
    Support(trunk)->branchIds.append("gone");
    Support(trunk)->SetSelected(false);
    QSignalSpy normal(&trunks, &SupportStrucutreBase::signalModelStatusIsNormal);
    const int base = EditStack()->count();

    trunks.MouseMove(ModelId(), kPlate, kDown, trunk);
    trunks.MousePress(ModelId(), kPlate, kDown, trunk);
    EXPECT_EQ(EditStack()->count(), base + 3);
    EXPECT_EQ(normal.count(), 1);
    for (const QString& id : {trunk, b1, b2}) EXPECT_FALSE(Support(id)->IsVisible());
}

TEST_F(SupportStructures, TrunkSelectionAndBranchLinks) {
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    trunks.SetModelId(ModelId());
    const QString t1 = trunks.AddAtPoint({2, 2, 0}, kDown, 0.5, false);
    const QString t2 = trunks.AddAtPoint({8, 8, 0}, kDown, 0.5, false);

    // The trunk structure selects the last visible trunk in normal state.
    Support(t2)->SetVisible(false);
    trunks.SelectTrunk(ModelId(), QString());
    EXPECT_EQ(Support(t1)->GetState(), ModelObject::SELECTED);
    Support(t1)->SetSelected(false);
    Support(t1)->SetVisible(false);
    trunks.SelectTrunk(ModelId(), QString());
    EXPECT_EQ(Support(t1)->GetState(), ModelObject::NORMAL) << "only hidden trunks";
    Support(t1)->SetVisible(true);
    Support(t2)->SetVisible(true);

    // Keeping a trunk selected does nothing while another tree object is.
    Support(t1)->SetSelected(true);
    trunks.KeepTrunkSelected(ModelId(), t2);
    EXPECT_EQ(Support(t2)->GetState(), ModelObject::NORMAL);
    trunks.KeepTrunkSelected(ModelId(), t1);
    EXPECT_EQ(Support(t2)->GetState(), ModelObject::SELECTED);
    Support(t1)->SetSelected(false);
    Support(t2)->SetSelected(false);

    // A branch added towards a trunk's foot is linked to that trunk; a
    // visibility link finds the trunk by x and y, an unlink drops the first
    // occurrence from the first list holding it.
    branches.SetModelId(ModelId());
    const Support_VXS foot = Support(t1)->GetSupportInfo();
    const QVector3D trunkPoint(foot.transform[3], foot.transform[7], foot.transform[11]);
    const QString branch = branches.AddBranch(kUnder1, trunkPoint, 0.5);
    EXPECT_EQ(Support(t1)->branchIds, QList<QString>{branch});
    Support(t1)->branchIds.append(branch);
    branches.LinkBranch(ModelId(), branch, false);
    EXPECT_EQ(Support(t1)->branchIds, QList<QString>{branch});
    branches.LinkBranch(ModelId(), branch, false);
    branches.LinkBranch(ModelId(), t1, true);
    EXPECT_TRUE(Support(t1)->branchIds.isEmpty()) << "a trunk is no branch to link";
    const Support_VXS b = Support(branch)->GetSupportInfo();
    EXPECT_EQ(b.transform[3], trunkPoint.x()) << "a branch stands on its trunk's end";
    EXPECT_EQ(b.transform[7], trunkPoint.y());
    branches.LinkBranch(ModelId(), branch, true);
    EXPECT_EQ(Support(t1)->branchIds, QList<QString>{branch});
}

// A branch leaning more than 45 degrees from the vertical is invalid and
// drawn so; cones get no lean check.
TEST_F(SupportStructures, LeanCheckOfBranches) {
    SupportBranchStructure branches;
    SupportConeStructure cones;
    const struct {
        double degrees;
        bool valid;
    } cases[] = {{0.0, true}, {44.0, true}, {46.0, false}, {80.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Support_VXS record = LeaningBranch(c.degrees);
        EXPECT_NEAR(BranchLeanDegrees(record), c.degrees, 1e-3);
        const QString id = branches.AddFromRecord(ModelId(), record, false);
        ASSERT_NE(Support(id), nullptr);
        EXPECT_EQ(Support(id)->IsValid(), c.valid);
        const QString cone = cones.AddFromRecord(ModelId(), record, false);
        EXPECT_TRUE(Support(cone)->IsValid());
    }
    // The invalid colour differs from the valid one.
    const QString upright = branches.AddFromRecord(ModelId(), LeaningBranch(10), false);
    const QString leaning = branches.AddFromRecord(ModelId(), LeaningBranch(60), false);
    EXPECT_NE(Support(upright)->NormalColor(), Support(leaning)->NormalColor());
    Support_VXS flat = LeaningBranch(0);
    flat.length = 0.0;
    EXPECT_EQ(BranchLeanDegrees(flat), 0.0) << "no extent, no angle";
}

// A support made from the record of another stands where it stands, keeps
// the record unchanged and draws the same mesh; the user structure makes
// nothing from a record.
TEST_F(SupportStructures, AddFromRecordRoundTripsARecord) {
    SupportTrunkStructure trunkSelect;
    const QString trunk = SelectedTrunk(trunkSelect);
    for (SupportMode mode : {CONE, TREE, TREEBRANCH}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<SupportStrucutreBase> structure = MakeStructure(mode);
        const QString original = FirstSupport(*structure, mode, trunk);
        ASSERT_NE(Support(original), nullptr);
        const Support_VXS record = Support(original)->GetSupportInfo();
        QSignalSpy added(structure.get(), &SupportStrucutreBase::signalAddObject);

        const QString copy = structure->AddFromRecord(ModelId(), record, true);
        ASSERT_NE(Support(copy), nullptr);
        EXPECT_EQ(added.count(), 1);
        const Support_VXS back = Support(copy)->GetSupportInfo();
        EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
        EXPECT_EQ(Support(copy)->GetMatrix(), Support(original)->GetMatrix());
        EXPECT_EQ(Support(copy)->GetMatrix(), QMatrix4x4(record.transform));
        EXPECT_EQ(Support(copy)->GetState(), ModelObject::EDITING);
        EXPECT_GT(Triangles(copy), 0);
        EXPECT_EQ(Triangles(copy), Triangles(original));
        EXPECT_TRUE(data_->GetSupportObjects(mode == CONE ? CONE : TREE).contains(Support(copy)));
    }
    SupportMarkStructure marks;
    EXPECT_TRUE(marks.AddFromRecord(ModelId(), Support(trunk)->GetSupportInfo(), false).isEmpty());
}

// Objects made from records stand at the model's world centre with the
// record's transform, in the group of their mode; two supports given the
// same mesh draw one record.
TEST_F(SupportStructures, GenerateObjectPlacesFilesAndMeshesObjects) {
    model_->SetCenter({5, 5, 7});
    Support_VXS identity;
    const float one[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(identity.transform, one, sizeof one);
    SupportGenerateObject maker;
    QString id;
    SupportObject* support = maker.CreateSupportObject(ModelId(), CONE, identity, id);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(id, support->GetId());
    EXPECT_EQ(Support(id), support);
    EXPECT_EQ(support->GetCenter(), model_->GetWorldCenter());
    EXPECT_TRUE(support->GetMatrix().isIdentity());
    EXPECT_EQ(support->GetSupportType(), CONE);

    const struct {
        SupportMode mode;
        bool tree;
    } symbols[] = {{USER, false}, {TREE, true}, {TREEBRANCH, true}};
    for (const auto& c : symbols) {
        QString symbolId;
        SymbolObject* symbol =
            maker.CreateSymbolObject(ModelId(), c.mode, identity, kDown, symbolId);
        EXPECT_EQ(qobject_cast<TreeObject*>(symbol) != nullptr, c.tree);
        EXPECT_EQ(Symbol(symbolId), symbol);
        EXPECT_EQ(symbol->GetDirection(), kDown);
    }

    QString other;
    maker.CreateSupportObject(ModelId(), CONE, identity, other);
    const QVector<float> soup = sceneobjects::BoxSoup({}, {1, 1, 1});
    maker.AddSupportMesh(ModelId(), id, &soup);
    maker.AddSupportMesh(ModelId(), other, &soup);
    EXPECT_EQ(Support(id)->GetMeshKey(), Support(other)->GetMeshKey());
    EXPECT_EQ(Triangles(id), 12);

    QString none = "stale";
    EXPECT_EQ(maker.CreateSupportObject("no such model", CONE, identity, none), nullptr);
    EXPECT_TRUE(none.isEmpty());
}

// The model's total box grows with each support's first mesh as a full walk
// over its supports gives it, shrinks when a mesh is replaced by a smaller
// one, and a deleted support is no longer found.
TEST_F(SupportStructures, SupportMeshesKeepTheModelsTotalBoxCurrent) {
    Support_VXS identity;
    const float one[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(identity.transform, one, sizeof one);
    SupportGenerateObject maker;
    const auto walked = [this] {
        const BoundingBox incremental = model_->GetTotalLocalBoundingBox();
        model_->UpdateTotalBoundingBox();
        return std::make_pair(incremental, model_->GetTotalLocalBoundingBox());
    };
    QStringList ids;
    const QVector3D far[] = {{-20, 1, 1}, {40, -30, -5}, {2, 60, 3}};
    for (const QVector3D& hi : far) {
        QString id;
        ASSERT_NE(maker.CreateSupportObject(ModelId(), CONE, identity, id), nullptr);
        const QVector<float> soup = sceneobjects::BoxSoup(hi - QVector3D(1, 1, 1), hi);
        maker.AddSupportMesh(ModelId(), id, &soup);
        const auto [incremental, full] = walked();
        EXPECT_EQ(incremental.GetMin(), full.GetMin());
        EXPECT_EQ(incremental.GetMax(), full.GetMax());
        EXPECT_EQ(incremental.GetMin().x(),
                  std::min(-21.0f, model_->GetLocalBoundingBox().GetMin().x()));
        ids.append(id);
    }
    const QVector<float> small = sceneobjects::BoxSoup({}, {1, 1, 1});
    maker.AddSupportMesh(ModelId(), ids[1], &small);
    EXPECT_LT(model_->GetTotalLocalBoundingBox().GetMax().x(), 40.0f);
    EXPECT_GT(model_->GetTotalLocalBoundingBox().GetMin().z(), -6.0f);

    Support(ids[0])->Delete();
    SupportObject* found = nullptr;
    EXPECT_FALSE(data_->FindSupportObject(ids[0], found));
    EXPECT_TRUE(data_->FindSupportObject(ids[2], found));
    EXPECT_EQ(found, Support(ids[2]));
    EXPECT_EQ(data_->GetSupportObjects(CONE).size(), 2);
}

// Supports whose meshes are bit for bit the same draw one record, each at
// its own place; a mesh off by one bit gets its own. Re-meshing one support
// leaves the others and the shared corners as they were, and the record goes
// with the last support that draws it.
TEST_F(SupportStructures, SupportsOfOneShapeDrawOneRecordAndAnEditLeavesTheOthers) {
    SupportGenerateObject maker;
    const QVector<float> shape = sceneobjects::BoxSoup({0, 0, 0}, {1, 1, 3});
    QStringList ids;
    for (int k = 0; k < 4; ++k) {
        Support_VXS record;
        const float at[16] = {1, 0, 0, 5.0f * float(k), 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(record.transform, at, sizeof at);
        QString id;
        ASSERT_NE(maker.CreateSupportObject(ModelId(), CONE, record, id), nullptr);
        ids.append(id);
    }
    QVector<float> offByOneBit = shape;
    offByOneBit[4] = std::nextafter(offByOneBit[4], 2.0f);
    for (int k = 0; k < 3; ++k) maker.AddSupportMesh(ModelId(), ids[k], &shape);
    maker.AddSupportMesh(ModelId(), ids[3], &offByOneBit);

    const QString key = Support(ids[0])->GetMeshKey();
    MeshData* shared = nullptr;
    ASSERT_TRUE(data_->FindSupportMesh(key, shared));
    EXPECT_EQ(shared->RefCount(), 3);
    EXPECT_EQ(data_->HeldReferences(key), 3);
    EXPECT_EQ(data_->FindSameShape(shape), shared);
    EXPECT_NE(Support(ids[3])->GetMeshKey(), key);
    for (int k = 0; k < 3; ++k) {
        SupportObject* support = Support(ids[k]);
        EXPECT_EQ(support->GetMeshKey(), key) << k;
        EXPECT_EQ(support->GetModelImplementor()->CornerCount(), shape.size() / 3) << k;
        // The mesh is in the support's own frame; its matrix places it.
        EXPECT_FLOAT_EQ(support->GetLocalBoundingBox().GetMin().x() -
                            Support(ids[0])->GetLocalBoundingBox().GetMin().x(),
                        5.0f * float(k));
    }

    const QVector<float> taller = sceneobjects::BoxSoup({0, 0, 0}, {1, 1, 5});
    maker.AddSupportMesh(ModelId(), ids[0], &taller);
    EXPECT_NE(Support(ids[0])->GetMeshKey(), key);
    EXPECT_EQ(Support(ids[1])->GetMeshKey(), key);
    EXPECT_EQ(Support(ids[2])->GetMeshKey(), key);
    EXPECT_EQ(data_->HeldReferences(key), 2);
    ASSERT_EQ(shared->VertexCount() * 3, shape.size());
    EXPECT_EQ(std::memcmp(shared->Vertices()->constData(), shape.constData(),
                          std::size_t(shape.size()) * sizeof(float)),
              0);

    Support(ids[1])->Delete();
    EXPECT_EQ(data_->FindSameShape(shape), shared);
    Support(ids[2])->Delete();
    MeshData* gone = nullptr;
    EXPECT_FALSE(data_->FindSupportMesh(key, gone));
    EXPECT_EQ(data_->FindSameShape(shape), nullptr);
    EXPECT_EQ(data_->FindSameShape(QVector<float>()), nullptr);
}

// A record of the same kind and values as one the model's supports draw
// takes that mesh wherever it stands, and the mesh is bit for bit what the
// library builds for the record at another place; other values build their
// own, and once the last support of a shape goes its next one is built anew.
TEST_F(SupportStructures, RecordsOfOneShapeTakeTheLibrarysMeshWhereverTheyStand) {
    SupportTrunkStructure trunkSelect;
    const QString trunk = SelectedTrunk(trunkSelect);
    for (SupportMode mode : {CONE, TREE, TREEBRANCH}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<SupportStrucutreBase> structure = MakeStructure(mode);
        const QString first = FirstSupport(*structure, mode, trunk);
        ASSERT_NE(Support(first), nullptr);
        const Support_VXS record = Support(first)->GetSupportInfo();
        const QString key = Support(first)->GetMeshKey();
        QStringList same;
        for (float shift : {3.0f, -7.5f}) {
            Support_VXS moved = record;
            moved.transform[3] += shift;
            moved.transform[7] -= shift;
            same.append(structure->AddFromRecord(ModelId(), moved, false));
            EXPECT_EQ(Support(same.last())->GetMeshKey(), key);
        }
        MeshData* shared = nullptr;
        ASSERT_TRUE(data_->FindSupportMesh(key, shared));
        Support_VXS far = record;
        far.transform[3] += 40.0f;
        std::unique_ptr<QVector<float>> built(
            SupportBuilder().BuildMesh(mode == CONE ? CONE : TREE, 0, &far, nullptr, 0.6f));
        ASSERT_EQ(built->size(), shared->VertexCount() * 3);
        EXPECT_EQ(std::memcmp(built->constData(), shared->Vertices()->constData(),
                              std::size_t(built->size()) * sizeof(float)),
                  0);

        Support_VXS longer = record;
        longer.length += 0.25;
        const QString other = structure->AddFromRecord(ModelId(), longer, false);
        EXPECT_NE(Support(other)->GetMeshKey(), key);

        for (const QString& id : same + QStringList{first}) {
            if (id != trunk) Support(id)->Delete();
        }
        if (mode == TREE) continue;  // the trunk stays for the branches
        MeshData* gone = nullptr;
        EXPECT_FALSE(data_->FindSupportMesh(key, gone));
        const QString again = structure->AddFromRecord(ModelId(), record, false);
        EXPECT_NE(Support(again)->GetMeshKey(), key);
        EXPECT_EQ(Triangles(again), int(built->size() / 9));
    }
}

// Supports made at a point take their radii from the settings' diameters,
// halved; a trunk reaches the trunk height above the picked point.
TEST_F(SupportStructures, SupportsAtAPointTakeTheirSizesFromTheSettings) {
    SupportSetting& setting = SupportSetting::Instance();
    const SupportConeParameter cone = setting.GetConeParameter();
    const SupportTrunkParameter trunk = setting.GetTrunkParameter();
    const SupportBranchParameter branch = setting.GetBranchParameter();
    setting.SetConeParameter({1.4, 3.2});
    setting.SetTrunkParameter({3.0, 1.2, 2.4});
    setting.SetBranchParameter({0.4, 0.8});

    SupportConeStructure cones;
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    cones.SetModelId(ModelId());
    trunks.SetModelId(ModelId());
    branches.SetModelId(ModelId());
    const QString trunkId = trunks.AddAtPoint(kPlate, kDown, 0.5, false);
    Support(trunkId)->SetSelected(true);
    const struct {
        QString id;
        double top;
        double bottom;
    } cases[] = {{cones.AddAtPoint(kUnder1, kDown, 0.5, false), 0.7, 1.6},
                 {trunkId, 0.6, 1.2},
                 {branches.AddAtPoint(kUnder2, kDown, 0.5, false), 0.2, 0.4}};
    for (const auto& c : cases) {
        ASSERT_NE(Support(c.id), nullptr);
        EXPECT_DOUBLE_EQ(Support(c.id)->GetSupportInfo().topRadius, c.top);
        EXPECT_DOUBLE_EQ(Support(c.id)->GetSupportInfo().bottomRadius, c.bottom);
    }
    EXPECT_NEAR(Support(trunkId)->GetSupportInfo().length, 3.0, 0.5);
    setting.SetConeParameter(cone);
    setting.SetTrunkParameter(trunk);
    setting.SetBranchParameter(branch);
}

// The user-support operations of generation: each object is filed in the
// point group and announced once; only the symbol "with mesh" gets a mesh
// at once, the others take theirs from the caller.
TEST_F(SupportStructures, GeneratedUserSupportsAndSymbols) {
    SupportMarkStructure marks;
    marks.SetModelId(ModelId());
    const QString preview = marks.AddAtPoint(kUnder1, kDown, 0.0, false);
    ASSERT_NE(Symbol(preview), nullptr);
    const Support_VXS record = Symbol(preview)->GetSymbolInfo();
    EXPECT_EQ(record.kind, 2);
    QSignalSpy added(&marks, &SupportStrucutreBase::signalAddObject);

    const QString support = marks.AddUserSupport(ModelId(), record);
    const QString bare = marks.AddUserSymbol(ModelId(), kDown, record);
    const QString meshed = marks.AddUserSymbolWithMesh(ModelId(), kDown, record);
    EXPECT_EQ(added.count(), 3);
    EXPECT_TRUE(data_->GetSupportObjects(USER).contains(Support(support)));
    EXPECT_TRUE(data_->GetSymbolObjects(USER).contains(Symbol(bare)));
    EXPECT_EQ(Triangles(support), -1);
    EXPECT_EQ(Triangles(bare), -1);
    EXPECT_EQ(Triangles(meshed), Triangles(preview));
    const QVector<float> soup = sceneobjects::BoxSoup({}, {1, 1, 1});
    marks.AddSupportMesh(ModelId(), support, &soup);
    EXPECT_EQ(Triangles(support), 12);
    EXPECT_EQ(soup.size(), 12 * 9) << "the vertex array stays the caller's";
}

// With two trunks selected the provisional branch ends on the later one,
// while the commit links it to the first.
TEST_F(SupportStructures, TwoSelectedTrunksSplitTheBranchsEnds) {
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    trunks.SetModelId(ModelId());
    const QString first = trunks.AddAtPoint({2, 2, 0}, kDown, 0.5, false);
    const QString later = trunks.AddAtPoint({8, 8, 0}, kDown, 0.5, false);
    Support(first)->SetSelected(true);
    Support(later)->SetSelected(true);
    const QString branch = Commit(branches, kUnder2);
    ASSERT_NE(Support(branch), nullptr);
    const Support_VXS b = Support(branch)->GetSupportInfo();
    const Support_VXS t = Support(later)->GetSupportInfo();
    EXPECT_EQ(b.transform[3], t.transform[3]);
    EXPECT_EQ(b.transform[7], t.transform[7]);
    EXPECT_EQ(Support(first)->branchIds, QList<QString>{branch});
    EXPECT_TRUE(Support(later)->branchIds.isEmpty());
}

// A branch made visible links to the trunk standing at its foot even when a
// branch (itself included) comes earlier in the tree group at that spot.
TEST_F(SupportStructures, ABranchLinksOnlyToATrunk) {
    SupportTrunkStructure trunks;
    SupportBranchStructure branches;
    trunks.SetModelId(ModelId());
    branches.SetModelId(ModelId());
    const QString old = trunks.AddAtPoint(kPlate, kDown, 0.5, false);
    const Support_VXS trunkRecord = Support(old)->GetSupportInfo();
    const QVector3D foot(trunkRecord.transform[3], trunkRecord.transform[7],
                         trunkRecord.transform[11]);
    const QString branch = branches.AddBranch(kUnder1, foot, 0.5);
    Support(old)->Delete();
    const QString trunk = trunks.AddFromRecord(ModelId(), trunkRecord, false);
    ASSERT_EQ(data_->GetSupportObjects(TREE).first(), Support(branch));

    branches.LinkBranch(ModelId(), branch, true);
    EXPECT_EQ(Support(trunk)->branchIds, QList<QString>{branch});
    EXPECT_TRUE(Support(branch)->branchIds.isEmpty());
}

}  // namespace
