// The per-model support registry's shared meshes and the record builder over
// the real support library.
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportWrapper.h"
#include "SceneObjectsFixture.h"

namespace {
using sceneobjects::BoxSoup;
using sceneobjects::BuildMesh;

// A deleteLater() call only queues the deletion, and no event loop runs between the steps of a
// test. Sending the DeferredDelete events by hand, to every receiver since the first argument is
// null, destroys the queued objects here, so the counts read afterwards are final.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The matrix is written row by row with the translation in the last column: x lands at index 3 and
// y at index 7. CopyRecordTransposed moves them to 12 and 13, which the transposing test at the
// end relies on.
Support_VXS PieceRecord(int kind, float x, float y) {
    Support_VXS record;
    record.kind = kind;
    record.contactSize = 0.6;
    const float transform[16] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(transform, transform + 16, record.transform);
    return record;
}

// Gives each test one box model, standing 2 above the plate, and the support data registered under
// its id. The helpers fill that data with pieces and hand mesh references over to it, so a test
// can follow the count on a shared record through deleting, copying and regenerating.
class SupportRegistry : public sceneobjects::SceneObjectsTest {
  protected:
    void SetUp() override {
        model_ = AddModel(BoxSoup({0, 0, 2}, {10, 10, 12}));
        // Looked up, not created here: the entry must already exist once AddModel returns.
        data_ = ObjectIdList::Find(SupportDataRegistry(), model_->GetId());
    }
    void TearDown() override {
        // Deletions a test left queued run first, while the scene is still up; the base class
        // takes it down afterwards.
        FlushDeletes();
        SceneObjectsTest::TearDown();
    }
    /// A support of the point group with record kind, without a mesh.
    SupportObject* AddPiece(int kind, int index) {
        // The record goes in before the support is registered, so the data never holds a piece of
        // unknown kind. Pieces stand 2 apart in x: index 3 lies at x 6, y 1.
        SupportObject* support = ObjectFactory::NewSupportObject(model_->GetId());
        support->SetSupportType(AUTO);
        support->SetSupportInfo(PieceRecord(kind, 2.0f * float(index), 1.0f));
        data_->AddSupportObject(support, AUTO, support->GetId());
        return support;
    }
    /// n pieces sharing one record, one reference each.
    QList<SupportObject*> SharedBase(int n, MeshData** shared) {
        // BuildMesh returns a record with one reference, and AttachMesh takes over the reference
        // it is given. The first piece gets that initial one and each further piece an added one,
        // so n pieces make a count of exactly n and the test holds none itself. n must be at least
        // 1, or nobody would take the first reference.
        QList<SupportObject*> cells;
        *shared = BuildMesh(BoxSoup({}, {1, 1, 1}), "Support");
        for (int i = 0; i < n; ++i) {
            cells << AddPiece(15, i);
            data_->AttachMesh(cells.last()->GetId(), i == 0 ? *shared : (*shared)->AddRef());
        }
        return cells;
    }

    ModelObject* model_ = nullptr;
    SupportData* data_ = nullptr;
};

// The record stays filed, counted and drawable until the last of the ten
// cells goes; each deletion gives back exactly one reference.
TEST_F(SupportRegistry, ABaseOfTenCellsKeepsItsRecordUntilTheLastCellGoes) {
    MeshData* shared = nullptr;
    const QList<SupportObject*> cells = SharedBase(10, &shared);
    // Copied now, because the lookup after the last deletion still needs the key when the record
    // itself can no longer be read.
    const QString key = shared->Uuid();
    ASSERT_EQ(shared->RefCount(), 10);
    for (int gone = 1; gone <= 10; ++gone) {
        // Delete() may leave the object queued, so the count is read only after the flush. After
        // the third round, for example, seven references must remain.
        cells[gone - 1]->Delete();
        FlushDeletes();
        MeshData* found = nullptr;
        const bool filed = data_->FindSupportMesh(key, found);
        SCOPED_TRACE(gone);
        EXPECT_EQ(filed, gone < 10);
        // Past this line the record is still held by a cell. In the tenth round nothing holds it
        // any more, so shared must not be touched.
        if (!filed) continue;
        EXPECT_EQ(found, shared);
        EXPECT_EQ(shared->RefCount(), 10 - gone);
        EXPECT_EQ(data_->HeldReferences(key), 10 - gone);
        EXPECT_GT(shared->VertexCount(), 0) << "the remaining cells still draw it";
    }
    EXPECT_TRUE(data_->GetSupportObjects(AUTO).isEmpty());
}

// A copy made after some cells went carries every remaining cell, all on the
// one record, which then lives on for the copy when the source goes.
TEST_F(SupportRegistry, ACopyCarriesEverySharedBasePiece) {
    MeshData* shared = nullptr;
    const QList<SupportObject*> cells = SharedBase(10, &shared);
    // Three of ten go before the copy is made, so a copy that took the original number of cells
    // would show up as ten instead of seven.
    for (int i = 0; i < 3; ++i) cells[i]->Delete();
    FlushDeletes();
    ModelObject* twin = AddModel(BoxSoup({0, 0, 2}, {10, 10, 12}));
    SupportData* copy = ObjectIdList::Find(SupportDataRegistry(), twin->GetId());
    copy->CopyFrom(twin->GetId(), data_);
    // The pieces were filed under AUTO, yet the copy is asked for USER: both modes have to lead to
    // the same group.
    const QList<SupportObject*> copied = copy->GetSupportObjects(USER);
    ASSERT_EQ(copied.size(), 7);
    for (SupportObject* piece : copied) EXPECT_EQ(piece->GetMeshKey(), shared->Uuid());
    // Seven references of the source and seven of the copy on one record; the copy makes no mesh
    // of its own.
    EXPECT_EQ(shared->RefCount(), 14);
    EXPECT_EQ(copy->HeldReferences(shared->Uuid()), 7);

    // Taken out of the registry before the delete, so that no entry is left pointing at the
    // destroyed data. The member is cleared for the same reason.
    ObjectIdList::Take(SupportDataRegistry(), model_->GetId());
    delete data_;
    data_ = nullptr;
    FlushDeletes();
    // The source gave back its seven of the fourteen, and the copy's seven keep the record alive.
    EXPECT_EQ(shared->RefCount(), 7);
    MeshData* found = nullptr;
    EXPECT_TRUE(copy->FindSupportMesh(shared->Uuid(), found));
}

TEST_F(SupportRegistry, AttachingAnotherRecordGivesBackTheOldOne) {
    SupportObject* piece = AddPiece(9, 0);
    MeshData* first = BuildMesh(BoxSoup({}, {1, 1, 1}), "Support");
    MeshData* second = BuildMesh(BoxSoup({}, {1, 1, 2}), "Support");
    first->AddRef();  // the test's own hold, to watch the count
    data_->AttachMesh(piece->GetId(), first);
    data_->AttachMesh(piece->GetId(), second);
    MeshData* found = nullptr;
    // The record is no longer filed although it still exists: the test's own hold keeps the
    // memory, not the registration.
    EXPECT_FALSE(data_->FindSupportMesh(first->Uuid(), found));
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(piece->GetMeshKey(), second->Uuid());
    EXPECT_EQ(second->RefCount(), 1);
    MeshData::ReleaseAndFree(first);
}

// The copy of a trunk links the copies of its branches, not the source's.
TEST_F(SupportRegistry, ACopiedTrunkLinksTheCopiesOfItsBranches) {
    // Makes a registered tree symbol with a mesh record of its own. Kind 11 is a trunk and kind 13
    // a branch, the same kinds BuildTreeSymbolRecord gives.
    auto symbol = [&](int kind) {
        auto* tree =
            qobject_cast<TreeObject*>(ObjectFactory::NewSymbolObject(model_->GetId(), TREE));
        Support_VXS record;
        record.kind = kind;
        tree->SetSymbolInfo(record);
        tree->SetVisible(true);
        data_->AddSymbolObject(tree, TREE, tree->GetId());
        data_->AttachMesh(tree->GetId(), BuildMesh(BoxSoup({}, {1, 1, 1}), "Support"));
        return tree;
    };
    TreeObject* trunk = symbol(11);
    TreeObject* left = symbol(13);
    TreeObject* right = symbol(13);
    // Marks this branch, so that its copy can be told from the left one's below.
    right->SetBranchPoint({1, 2, 3});
    ASSERT_TRUE(data_->LinkTreeBranch(trunk->GetId(), left->GetId()));
    ASSERT_TRUE(data_->LinkTreeBranch(trunk->GetId(), right->GetId()));

    ModelObject* twin = AddModel(BoxSoup({0, 0, 2}, {10, 10, 12}));
    SupportData* copy = ObjectIdList::Find(SupportDataRegistry(), twin->GetId());
    copy->CopyFrom(twin->GetId(), data_);
    // Keyed by trunk id, with the ids of the linked branches as the value; one trunk therefore
    // means one entry with two ids.
    const QMap<QString, QList<QString>> links = copy->GetTreeBranchMap();
    ASSERT_EQ(links.size(), 1);
    const QList<QString> branches = links.first();
    ASSERT_EQ(branches.size(), 2);
    for (const QString& id : branches) {
        SymbolObject* branch = nullptr;
        EXPECT_TRUE(copy->FindSymbolObject(id, branch)) << "a branch of the copy";
        EXPECT_NE(id, left->GetId());
        EXPECT_NE(id, right->GetId());
    }
    SymbolObject* rightCopy = nullptr;
    // Index 1 is the right branch because it was linked second; the copy has to keep the order of
    // linking.
    ASSERT_TRUE(copy->FindSymbolObject(branches[1], rightCopy));
    EXPECT_EQ(qobject_cast<TreeObject*>(rightCopy)->GetBranchPoint(), QVector3D(1, 2, 3));
}

TEST_F(SupportRegistry, GroupsByModeAndTrunkSelection) {
    const struct {
        int mode;
        bool group;
    } groups[] = {{0, false},   {AUTO, true},       {USER, true},         {CONE, true},
                  {TREE, true}, {TREEBRANCH, true}, {CONTACTAREA, false}, {NOTSUPPORT, false}};
    for (const auto& g : groups) {
        SupportObject* support = ObjectFactory::NewSupportObject(model_->GetId());
        data_->AddSupportObject(support, g.mode, support->GetId());
        EXPECT_EQ(data_->GetSupportObjects(g.mode).contains(support), g.group) << g.mode;
        // For a mode without a group the data does not take the support, so it still belongs to
        // the test.
        if (!g.group) delete support;
    }
    // The branch mode has no list of its own and reads the trunk mode's.
    EXPECT_EQ(data_->GetSupportObjects(TREEBRANCH), data_->GetSupportObjects(TREE));

    // Only kind 12 counts as a trunk. Selecting either kind emits the signal once, deselecting
    // emits nothing, and a selected kind 14 leaves the trunk flag off.
    const struct {
        int kind;
        bool selected;
        int emits;
        bool trunkSelected;
    } selections[] = {
        {12, true, 1, true}, {12, false, 0, false}, {14, true, 1, false}, {14, false, 0, false}};
    for (const auto& c : selections) {
        SupportObject* support = ObjectFactory::NewSupportObject(model_->GetId());
        Support_VXS record;
        record.kind = c.kind;
        support->SetSupportInfo(record);
        data_->AddSupportObject(support, TREE, support->GetId());
        // To be deselected, the support must be selected first. This happens before the signal is
        // connected, so that its emission is not counted.
        if (!c.selected) support->SetSelected(true);
        int emitted = 0;
        const auto connection = QObject::connect(data_, &SupportData::signalSupportSelected,
                                                 [&](const QString&) { ++emitted; });
        support->SetSelected(c.selected);
        QObject::disconnect(connection);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(emitted, c.emits);
        EXPECT_EQ(data_->IsTrunkSelected(), c.trunkSelected);
    }
}

// RegenerateMeshes over the real library: meshReady is called once per base
// piece kind, and the other pieces of that kind share its record.
TEST_F(SupportRegistry, RegeneratedBasePiecesShareOneRecordPerKind) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    struct Case {
        const char* name;
        QList<int> kinds;
        QStringList readyKinds;     // kind of each meshReady call, in order
        QMap<int, int> references;  // kind -> references on its record
    };
    // In the second case sixteen pieces of three kinds lead to only three calls, in the order in
    // which the kinds first appear: 15, 16, 18. The references, 10 + 4 + 2, add up to the sixteen
    // pieces again.
    const QList<Case> cases = {
        {"ten cells", {15, 15, 15, 15, 15, 15, 15, 15, 15, 15}, {"15"}, {{15, 10}}},
        {"cells, links and tabs",
         {15, 16, 15, 18, 16, 15, 15, 16, 15, 15, 16, 18, 15, 15, 15, 15},
         {"15", "16", "18"},
         {{15, 10}, {16, 4}, {18, 2}}},
        {"nothing", {}, {}, {}},
    };
    // A triangle takes nine floats, three corners of three coordinates, so the 48 triangles of
    // kind 15 arrive as 432 floats.
    const QMap<int, int> triangles = {{15, 48}, {16, 24}, {18, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run on the same model, so the pieces of the case before must be gone or they
        // would be regenerated too.
        for (SupportObject* gone : data_->GetSupportObjects(AUTO)) gone->Delete();
        FlushDeletes();
        QList<SupportObject*> pieces;
        for (int i = 0; i < c.kinds.size(); ++i) pieces << AddPiece(c.kinds[i], i);
        // The pieces draw an old record before; regenerating gives it back.
        MeshData* old = BuildMesh(BoxSoup({}, {1, 1, 1}), "Support");
        // The test now holds two references. Ten pieces raise the count to twelve, and
        // regenerating must bring it back to two.
        old->AddRef();
        for (int i = 0; i < pieces.size(); ++i)
            data_->AttachMesh(pieces[i]->GetId(), old->AddRef());

        QStringList ready;
        // The results are compared right after the call, so it has to finish its work, callbacks
        // included, before it returns.
        SupportBuilder().RegenerateMeshes(
            model_->GetId(), 1, 0, AUTO,
            [&](const QString& id, const QVector<float>& mesh) {
                SupportObject* support = nullptr;
                // A failing ASSERT leaves only this callback; the test itself goes on.
                ASSERT_TRUE(data_->FindSupportObject(id, support));
                const int kind = support->GetSupportInfo().kind;
                ready << QString::number(kind);
                EXPECT_EQ(mesh.size(), 9 * triangles.value(kind));
                // Attaches the new mesh to the one piece named by id. The other pieces of the kind
                // receive their references from RegenerateMeshes, not from here.
                data_->AttachMesh(id, BuildMesh(mesh, "Support"));
            },
            nullptr);
        EXPECT_EQ(ready, c.readyKinds);
        EXPECT_EQ(old->RefCount(), 2) << "every piece gave the old record back";
        MeshData* found = nullptr;
        EXPECT_EQ(data_->FindSupportMesh(old->Uuid(), found), false);
        // One release for each of the two holds taken above.
        MeshData::ReleaseAndFree(old);
        MeshData::ReleaseAndFree(old);
        QMap<int, QString> keyOf;
        for (SupportObject* piece : pieces) {
            const int kind = piece->GetSupportInfo().kind;
            // The first piece of a kind sets the key that all later ones of that kind must share.
            if (!keyOf.contains(kind)) keyOf[kind] = piece->GetMeshKey();
            EXPECT_EQ(piece->GetMeshKey(), keyOf[kind]) << "kind " << kind;
        }
        for (auto it = c.references.begin(); it != c.references.end(); ++it) {
            ASSERT_TRUE(data_->FindSupportMesh(keyOf[it.key()], found));
            EXPECT_EQ(found->RefCount(), it.value()) << "kind " << it.key();
            EXPECT_EQ(data_->HeldReferences(keyOf[it.key()]), it.value());
        }
    }
}

// Kinds without a built-in mesh, such as 17 and 2, give an empty vector and not a null pointer.
// The caller owns the vector in either case and deletes it.
TEST(SupportBuilder, BuiltInMeshesOfTheBasePieces) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const struct {
        int kind;
        int triangles;
    } cases[] = {{15, 48}, {16, 24}, {18, 59}, {17, 0}, {2, 0}};
    for (const auto& c : cases) {
        QVector<float>* mesh = SupportBuilder().BuildBasicMesh(c.kind);
        EXPECT_EQ(mesh->size(), 9 * c.triangles) << "kind " << c.kind;
        delete mesh;
    }
}

TEST(SupportBuilder, SymbolRecordsCarryTheGivenSizesAndDroppedPointsStayCleared) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportBuilder builder;
    const QVector3D top(5, 5, 8), low(5, 5, 4);
    for (const bool trunk : {true, false}) {
        Support_VXS record;
        // The three sizes all differ, so two of them swapped on the way into the record would be
        // noticed. They are compared exactly, since the record must carry them unchanged.
        builder.BuildTreeSymbolRecord(&record, 1, trunk, 0.25, 0.7, 1.1, &top, &low, nullptr);
        SCOPED_TRACE(trunk);
        EXPECT_EQ(record.kind, trunk ? 11 : 13);
        EXPECT_EQ(record.contactSize, 0.25);
        EXPECT_EQ(record.topRadius, 0.7);
        EXPECT_EQ(record.bottomRadius, 1.1);
        EXPECT_EQ(record.reserved1, 0u);
    }
    Support_VXS cone;
    builder.BuildConeSymbolRecord(&cone, 1, 0.5, 0.4, 1.5, &top, nullptr);
    EXPECT_EQ(cone.kind, 8);
    EXPECT_EQ(cone.topRadius, 0.4);
    EXPECT_EQ(cone.bottomRadius, 1.5);

    Support_VXS point;
    // The record starts with values that are not zero, so the checks below show that the builder
    // cleared it and did not merely leave it alone.
    point.kind = 99;
    point.transform[0] = 3.0f;
    const QVector3D nearPlate(5, 5, 0.1f), down(0, 0, -1);
    // A point only 0.1 above the plate and facing down gets no symbol: the kind, the contact size
    // and all sixteen matrix values end up zero, without even an identity matrix.
    builder.BuildPointSymbolRecord(&point, &nearPlate, &down, 0.3, nullptr);
    EXPECT_EQ(point.kind, 0);
    EXPECT_EQ(point.contactSize, 0.0);
    for (float v : point.transform) EXPECT_EQ(v, 0.0f);
}

TEST(SupportBuilder, RecordMeshLeavesTheRecordAndBuildMeshTakesTheLibrarysTransform) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    Support_VXS record = PieceRecord(16, 3.0f, 4.0f);
    record.transform[15] = 1.0f;
    const Support_VXS before = record;
    QVector<float>* mesh = SupportBuilder().BuildRecordMesh(&record, 1, 0, nullptr);
    EXPECT_EQ(mesh->size(), 9 * 24) << "a base piece gets the built-in mesh";
    // Compares the whole record byte by byte, so a change to any field counts, not just to the
    // transform.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    delete mesh;
}

TEST(SupportBuilder, TransposingTwiceGivesTheRecordBack) {
    Support_VXS record = PieceRecord(9, 3.0f, 4.0f);
    Support_VXS once, twice;
    // The target comes first, the source second. The x of 3 moves from index 3 to 12, and the zero
    // at 12 moves to 3; the second pass swaps them back. Fields outside the matrix, such as the
    // kind, pass through both copies as they are.
    SupportBuilder::CopyRecordTransposed(&once, &record);
    SupportBuilder::CopyRecordTransposed(&twice, &once);
    EXPECT_EQ(once.transform[12], 3.0f);
    EXPECT_EQ(once.transform[3], 0.0f);
    EXPECT_EQ(std::memcmp(twice.transform, record.transform, sizeof record.transform), 0);
    EXPECT_EQ(twice.kind, 9);
}
}  // namespace
