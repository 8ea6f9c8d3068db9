// Contact-area editing over the real support library: which supports a
// press picks, changes of cones, branches and whole trunks as single undo
// steps, undo giving trunks their old branch lists, and the "Generate" step
// that leaving the mode makes.
#include "Controller/Support/SupportContactArea.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "SupportEditFixture.h"

namespace {
using supportedit::SupportEditTest;

const QVector3D kDown(0, 0, -1);

class SupportContactAreaTest : public SupportEditTest {
  protected:
    void SetUp() override {
        SupportEditTest::SetUp();
        trunks_.SetModelId(ModelId());
        branches_.SetModelId(ModelId());
        cones_.SetModelId(ModelId());
    }
    /// A trunk on the plate with branches from each contact point.
    QString TrunkWithBranches(const QList<QVector3D>& contacts) {
        const QString trunk = trunks_.AddAtPoint({5, 5, 0}, kDown, 0.5, false);
        const Support_VXS record = Support(trunk)->GetSupportInfo();
        const QVector3D foot(record.transform[3], record.transform[7], record.transform[11]);
        for (const QVector3D& contact : contacts) branches_.AddBranch(contact, foot, 0.5);
        return trunk;
    }
    QString Cone(const QVector3D& at) { return cones_.AddAtPoint(at, kDown, 0.5, false); }
    const MultiCommand* LastEditStep() const {
        return dynamic_cast<const MultiCommand*>(EditStack()->command(EditStack()->count() - 1));
    }

    SupportContactArea& editor_ = *SupportContactArea::Instance();
    SupportTrunkStructure trunks_;
    SupportBranchStructure branches_;
    SupportConeStructure cones_;
};

TEST_F(SupportContactAreaTest, APressPicksConesAndBranchesAndATrunksBranches) {
    const QString cone = Cone({2, 2, 2});
    const QString trunk = TrunkWithBranches({{3, 4, 2}, {7, 6, 2}});
    const QList<QString> branches = Support(trunk)->branchIds;
    ASSERT_EQ(branches.size(), 2);

    editor_.MousePress(ModelId(), trunk);
    EXPECT_EQ(editor_.GetSelectedId(), trunk);
    EXPECT_EQ(Support(trunk)->GetState(), ModelObject::NORMAL);
    for (const QString& id : branches) EXPECT_EQ(Support(id)->GetState(), ModelObject::SELECTED);

    editor_.MousePress(ModelId(), cone);
    EXPECT_EQ(Support(cone)->GetState(), ModelObject::SELECTED);
    for (const QString& id : branches) EXPECT_EQ(Support(id)->GetState(), ModelObject::NORMAL);

    // A press on the model picks nothing a change could apply to.
    editor_.MousePress(ModelId(), ModelId());
    EXPECT_EQ(Support(cone)->GetState(), ModelObject::NORMAL);
    editor_.ChangeContactArea(ModelId(), 7);
    EXPECT_EQ(EditStack()->count(), 0);
}

// One change of a trunk with three branches: one step of six commands,
// three branches hidden and three shown with the new size, the trunk's list
// holding the new ids in the old order; undo gives the old list back.
TEST_F(SupportContactAreaTest, ATrunksBranchesChangeAsOneStepAndUndoRestoresItsList) {
    const QString trunk = TrunkWithBranches({{3, 4, 2}, {7, 6, 2}, {4, 8, 2}});
    const QList<QString> before = Support(trunk)->branchIds;
    ASSERT_EQ(before.size(), 3);
    QSignalSpy added(&editor_, &SupportContactArea::signalAddObject);

    editor_.MousePress(ModelId(), trunk);
    editor_.ChangeContactArea(ModelId(), 13);
    ASSERT_EQ(EditStack()->count(), 1);
    ASSERT_NE(LastEditStep(), nullptr);
    EXPECT_EQ(LastEditStep()->Count(), 6);
    EXPECT_EQ(added.count(), 3);
    const QList<QString> after = Support(trunk)->branchIds;
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Support(before[i])->IsVisible());
        EXPECT_TRUE(Support(after[i])->IsVisible());
        EXPECT_EQ(Support(after[i])->GetSupportInfo().contactSize, 1.3);
        EXPECT_EQ(Support(after[i])->GetSupportInfo().kind, 14);
        EXPECT_GT(Triangles(after[i]), 0);
        // The new branch runs between the same two ends.
        const Support_VXS o = Support(before[i])->GetSupportInfo();
        const Support_VXS n = Support(after[i])->GetSupportInfo();
        EXPECT_EQ(n.transform[3], o.transform[3]);
        EXPECT_EQ(n.transform[7], o.transform[7]);
    }
    EXPECT_EQ(editor_.GetSelectedId(), trunk) << "a further change again takes all branches";

    EditStack()->undo();
    EXPECT_EQ(Support(trunk)->branchIds, before);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Support(before[i])->IsVisible());
        EXPECT_FALSE(Support(after[i])->IsVisible());
    }
    EditStack()->redo();
    EXPECT_EQ(Support(trunk)->branchIds, after);

    // A second change replaces the new branches.
    editor_.ChangeContactArea(ModelId(), 5);
    EXPECT_EQ(EditStack()->count(), 2);
    const QList<QString> third = Support(trunk)->branchIds;
    EXPECT_EQ(Support(third[0])->GetSupportInfo().contactSize, 0.5);
    EditStack()->undo();
    EXPECT_EQ(Support(trunk)->branchIds, after);
}

TEST_F(SupportContactAreaTest, ABranchChangeRelinksItsTrunkAndUndoRelinksTheOld) {
    const QString trunk = TrunkWithBranches({{3, 4, 2}, {7, 6, 2}});
    const QList<QString> before = Support(trunk)->branchIds;
    editor_.MousePress(ModelId(), before[0]);
    editor_.ChangeContactArea(ModelId(), 9);
    const QString changed = editor_.GetSelectedId();
    EXPECT_NE(changed, before[0]);
    EXPECT_EQ(Support(trunk)->branchIds, (QList<QString>{before[1], changed}));
    EXPECT_EQ(LastEditStep()->Count(), 2);
    EditStack()->undo();
    EXPECT_EQ(Support(trunk)->branchIds, before);
    EXPECT_TRUE(Support(before[0])->IsVisible());
    EXPECT_FALSE(Support(changed)->IsVisible());
}

// Two changes of a cone: two steps, the first two cones hidden, the third
// picked; an undo shown to the editor makes the old cone the target again.
TEST_F(SupportContactAreaTest, ConeChangesAndTheirUndo) {
    const QString first = Cone({3, 3, 2});
    editor_.MousePress(ModelId(), first);
    editor_.ChangeContactArea(ModelId(), 5);
    const QString second = editor_.GetSelectedId();
    editor_.ChangeContactArea(ModelId(), 13);
    const QString third = editor_.GetSelectedId();
    EXPECT_EQ(EditStack()->count(), 2);
    EXPECT_FALSE(Support(first)->IsVisible());
    EXPECT_FALSE(Support(second)->IsVisible());
    EXPECT_TRUE(Support(third)->IsVisible());
    EXPECT_EQ(Support(second)->GetSupportInfo().contactSize, 0.5);
    EXPECT_EQ(Support(third)->GetSupportInfo().contactSize, 1.3);
    EXPECT_EQ(Support(third)->GetSupportInfo().kind, 9);
    EXPECT_EQ(Support(third)->GetState(), ModelObject::SELECTED);

    EditStack()->undo();
    editor_.VisibilityChanged(ModelId(), second, true);
    EXPECT_TRUE(Support(second)->IsVisible());
    EXPECT_EQ(editor_.GetSelectedId(), second);
    EXPECT_EQ(Support(second)->GetState(), ModelObject::SELECTED);
}

// Leaving the mode after changes folds them into one "Generate" step on the
// main stack and empties the edit stack; undoing that step shows the old
// supports and links the old branches again. Without changes, nothing.
TEST_F(SupportContactAreaTest, LeavingTheModeMakesOneGenerateStep) {
    const QString trunk = TrunkWithBranches({{3, 4, 2}, {7, 6, 2}});
    const QList<QString> before = Support(trunk)->branchIds;
    editor_.BeginEditing(ModelId());
    editor_.EndEditing(ModelId());
    EXPECT_EQ(MainStack()->count(), 0);

    editor_.BeginEditing(ModelId());
    editor_.MousePress(ModelId(), trunk);
    editor_.ChangeContactArea(ModelId(), 8);
    const QList<QString> after = Support(trunk)->branchIds;
    editor_.EndEditing(ModelId());
    ASSERT_EQ(MainStack()->count(), 1);
    EXPECT_EQ(MainStack()->command(0)->text(), "Generate");
    EXPECT_EQ(EditStack()->count(), 0);
    EXPECT_TRUE(Support(after[0])->IsVisible());

    MainStack()->undo();
    EXPECT_EQ(Support(trunk)->branchIds, before);
    EXPECT_TRUE(Support(before[0])->IsVisible());
    EXPECT_FALSE(Support(after[0])->IsVisible());
    MainStack()->redo();
    EXPECT_EQ(Support(trunk)->branchIds, after);
    EXPECT_FALSE(Support(before[1])->IsVisible());
}

}  // namespace
