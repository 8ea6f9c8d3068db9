// The tree mode: lonely trunks on leaving it, trunk presses, and the links
// of stored, legacy and copied trees.
#include "SupportModesFixture.h"

using namespace supportmodes;

namespace {

// Between the two tree sub-modes only the preview goes; leaving the tree
// mode takes away the trunks without branches and folds the visit into one
// main-stack step.
TEST_F(SupportModes, LeavingTheTreeModeRemovesLonelyTrunksAndCommitsOnce) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* kept = AddKindSupport(TREE, 12);
    kept->branchIds << QStringLiteral("some branch");
    SupportObject* lonelyOld = AddKindSupport(TREE, 12);
    control->Mode(TREE, true);
    ASSERT_EQ(SupportEntrySnapshot().size(), 2);
    control->MouseMove(id, QVector3D(24, 18, 5), kDown, QString());
    QList<SupportObject*> previews;
    for (SupportObject* support : Data()->GetSupportObjects(TREE)) {
        if (support->IsEditing()) previews << support;
    }
    ASSERT_EQ(previews.size(), 1);
    SupportObject* placed = previews.first();
    control->MousePress(id, QVector3D(24, 18, 5), kDown, placed->GetId());
    ASSERT_FALSE(placed->IsEditing());
    const int edits = undo->SupportStackIndex();

    control->Mode(TREEBRANCH, true);
    EXPECT_TRUE(placed->IsVisible());
    EXPECT_TRUE(lonelyOld->IsVisible());
    EXPECT_EQ(undo->SupportStackIndex(), edits);
    EXPECT_EQ(undo->MainStackIndex(), 0);

    control->Mode(NOTSUPPORT, true);
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_FALSE(lonelyOld->IsVisible());
    EXPECT_FALSE(placed->IsVisible());
    EXPECT_EQ(undo->MainStackIndex(), 1);
    EXPECT_EQ(MainTop(), "Generate");
    EXPECT_EQ(undo->SupportStackIndex(), 0);
    undo->Undo(false);
    EXPECT_TRUE(lonelyOld->IsVisible());
    EXPECT_TRUE(kept->IsVisible());
}

// The tree mode takes trunk presses only strictly inside the platform.
TEST_F(SupportModes, TrunkPressesOutsideThePlatformAreIgnored) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(TREE, true);
    const double width = SceneSetting::Instance()->PlatformWidth();
    struct Case {
        float x, y;
        bool preview;
    } cases[] = {
        {0.0f, 5.0f, false}, {5.0f, 0.0f, false}, {float(width), 5.0f, false}, {0.1f, 0.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        control->MouseMove(id, QVector3D(c.x, c.y, 0), kDown, QString());
        bool preview = false;
        for (SupportObject* support : Data()->GetSupportObjects(TREE)) {
            if (support->IsEditing()) preview = true;
        }
        EXPECT_EQ(preview, c.preview);
        SupportTree::Instance()->ClearPickedSymbol();
    }
}

// A legacy project's tree supports: two trunks, each handed over alone, then
// a branch that finds the trunk under its end; the control ends outside the
// editing modes with the groups' parameters taken from the records.
TEST_F(SupportModes, LegacyTreeSupportsComeBackWithTheirBranchLinked) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const SupportTrunkParameter trunkBefore = SupportSetting::Instance().GetTrunkParameter();
    const SupportBranchParameter branchBefore = SupportSetting::Instance().GetBranchParameter();
    const QVector3D offset(1, 2, 0);
    LegacyWriter writer;
    const auto entry = [&](int type, std::initializer_list<double> d, QVector3D b, QVector3D c) {
        writer.Word(std::uint32_t(type));
        for (double value : d) writer.Double(value);
        writer.Floats({0, 0, 0, b.x(), b.y(), b.z(), c.x(), c.y(), c.z(), 0, 0, 0, 0, 0, 0}).Raw(2);
    };
    // The branch first: records of another type wait for the trunk pass.
    entry(4, {0.3, 0.6, 0.4, 3.0}, QVector3D(0, 0, -1), QVector3D(23, 16, 5));
    entry(3, {0.5, 1.0, 0.4, 2.0}, QVector3D(0, 0, 1), QVector3D(23, 16, 0));
    entry(7, {0.5, 1.0, 0.4, 2.0}, QVector3D(0, 0, 1), QVector3D(5, 5, 0));
    entry(3, {0.6, 1.2, 0.4, 2.5}, QVector3D(0, 0, 1), QVector3D(26, 18, 0));
    QByteArray bytes = QByteArray::fromStdString(writer.Bytes());
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);  // the writer's file head
    MeshIOInOut::TreeReader reader;
    ASSERT_EQ(reader.Read(buffer, 4), 0);

    control->LoadTreeSupports(&reader, id, offset);
    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    QList<SupportObject*> trunks, branches;
    for (SupportObject* support : Data()->GetSupportObjects(TREE)) {
        (support->GetSupportInfo().kind == 12 ? trunks : branches) << support;
    }
    ASSERT_EQ(trunks.size(), 2);
    ASSERT_EQ(branches.size(), 1);
    const Support_VXS first = trunks[0]->GetSupportInfo();
    EXPECT_FLOAT_EQ(first.transform[3], 24.0f);
    EXPECT_FLOAT_EQ(first.transform[7], 18.0f);
    EXPECT_DOUBLE_EQ(first.length, 2.0);
    EXPECT_EQ(trunks[0]->branchIds, QList<QString>{branches[0]->GetId()});
    EXPECT_TRUE(trunks[1]->branchIds.isEmpty());
    // The last trunk and the branch set their groups.
    const SupportTrunkParameter trunk = SupportSetting::Instance().GetTrunkParameter();
    EXPECT_DOUBLE_EQ(trunk.trunkHeight, 2.5);
    EXPECT_DOUBLE_EQ(trunk.topDiameter, 1.2);
    EXPECT_DOUBLE_EQ(trunk.bottomDiameter, 2.4);
    const SupportBranchParameter branch = SupportSetting::Instance().GetBranchParameter();
    EXPECT_DOUBLE_EQ(branch.topDiameter, 0.3);
    EXPECT_DOUBLE_EQ(branch.bottomDiameter, 0.6);
    SupportSetting::Instance().SetTrunkParameter(trunkBefore);
    SupportSetting::Instance().SetBranchParameter(branchBefore);
}

// Stored tree records: a branch finds its trunk whatever the order of the
// records, since the links are made once all of them are in.
TEST_F(SupportModes, StoredBranchesAreLinkedAfterAllTreeRecords) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const auto at = [](int kind, float x, float y, double length) {
        Support_VXS record;
        record.kind = kind;
        record.contactSize = 0.4;
        record.topRadius = 0.3;
        record.bottomRadius = 0.6;
        record.length = length;
        for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
        record.transform[12] = x;
        record.transform[13] = y;
        return record;
    };
    SupportTree::Instance()->AddSupports(
        id, {at(14, 24, 18, 2), at(9, 30, 20, 3), at(12, 21, 16, 2), at(12, 24, 18, 3)});
    QList<SupportObject*> trunks, branches;
    for (SupportObject* support : Data()->GetSupportObjects(TREE)) {
        (support->GetSupportInfo().kind == 12 ? trunks : branches) << support;
    }
    ASSERT_EQ(trunks.size(), 2);
    ASSERT_EQ(branches.size(), 1);
    EXPECT_TRUE(Data()->GetSupportObjects(CONE).isEmpty());
    EXPECT_TRUE(trunks[0]->branchIds.isEmpty());
    EXPECT_EQ(trunks[1]->branchIds, QList<QString>{branches[0]->GetId()});
}

// A pasted copy of a model with a trunk and its branch links the copies: the
// copy's trunk lists the copy of the branch, so the tree mode's clean-up
// keeps it.
TEST_F(SupportModes, CopiedTreesKeepTheirLinks) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const auto at = [](int kind, double length) {
        Support_VXS record = StoredCone(24, 18);
        record.kind = kind;
        record.topRadius = 0.3;
        record.bottomRadius = 0.6;
        record.length = length;
        return record;
    };
    SupportTree::Instance()->AddSupports(id, {at(12, 3), at(14, 2)});
    ASSERT_EQ(Data()->GetSupportObjects(TREE).size(), 2);
    scene->Copy();
    scene->Paste();
    ModelObject* copy = nullptr;
    for (ModelObject* model : scene->GetModelObjects(true)) {
        if (model != cube) copy = model;
    }
    ASSERT_NE(copy, nullptr);
    const SupportData* copied = ObjectIdList::Find(SupportDataRegistry(), copy->GetId());
    QList<SupportObject*> trunks, branches;
    for (SupportObject* support : copied->GetSupportObjects(TREE)) {
        (support->GetSupportInfo().kind == 12 ? trunks : branches) << support;
    }
    ASSERT_EQ(trunks.size(), 1);
    ASSERT_EQ(branches.size(), 1);
    EXPECT_EQ(trunks[0]->branchIds, QList<QString>{branches[0]->GetId()});
    SupportTree::Instance()->RemoveLonelyTrunks(copy->GetId());
    EXPECT_TRUE(trunks[0]->IsVisible());
}

}  // namespace
