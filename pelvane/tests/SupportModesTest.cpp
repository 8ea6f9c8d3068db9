// The support control's mode changes over a real scene and the real support
// library: opening steps, clearing per kind with undo, supports put aside,
// stored records handed to the mode of their kind, the tasks' reports, and
// runs in flight at the scene's end or beside undo and mode changes.
#include "SupportModesFixture.h"
#include "testing/MeshFixtures.h"

using namespace supportmodes;

namespace {

// Which changes run the opening step (the tree and cone modes take their
// entry snapshot there) and which mode object each change leaves current.
TEST_F(SupportModes, OpeningStepsAndModeObjectsPerChange) {
    // A trunk with a branch, which leaving the tree mode keeps.
    SupportObject* trunk = AddKindSupport(TREE, 12);
    trunk->branchIds << QStringLiteral("a branch");
    SupportObject* cone = AddKindSupport(CONE, 9);
    struct Case {
        SupportMode from, to;
        QList<SupportObject*> entry;  // empty: no opening step ran
        SupportModeBase* object;
        int subMode;
    } cases[] = {
        {NOTSUPPORT, TREE, {trunk}, SupportTree::Instance(), TREE},
        {TREE, TREEBRANCH, {}, SupportTree::Instance(), TREEBRANCH},
        {TREEBRANCH, TREE, {}, SupportTree::Instance(), TREE},
        {TREE, TREE, {}, SupportTree::Instance(), TREE},
        {TREE, CONTACTAREA, {}, SupportTree::Instance(), TREE},
        {NOTSUPPORT, CONE, {cone}, SupportCone::Instance(), TREE},
        {CONE, CONTACTAREA, {}, SupportCone::Instance(), TREE},
        {CONTACTAREA, TREEBRANCH, {trunk}, SupportTree::Instance(), TREEBRANCH},
        {TREEBRANCH, NOTSUPPORT, {}, SupportTree::Instance(), TREEBRANCH},
        {NOTSUPPORT, USER, {}, SupportManual::Instance(), TREEBRANCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(int(c.from)).arg(int(c.to)).toStdString());
        control->Mode(c.from, false);
        ASSERT_EQ(control->GetMode(), c.from);
        SupportEntrySnapshot().clear();
        control->Mode(c.to, true);
        EXPECT_EQ(control->GetMode(), c.to);
        EXPECT_EQ(SupportEntrySnapshot(), c.entry);
        EXPECT_EQ(control->GetModeObject(), c.object);
        EXPECT_EQ(SupportTree::Instance()->GetSubMode(), c.subMode);
        EXPECT_FALSE(control->IsGenerated());
    }
}

// Clearing one kind group: symbols and supports made in this visit are
// removed, a support present on entry is only hidden, the preview and other
// groups stay; one group step on the symbol-edit stack, undone as a whole.
TEST_F(SupportModes, ClearSupportsPerKindIsOneUndoableStep) {
    for (SupportMode kind : {USER, CONE, TREE}) {
        SCOPED_TRACE(int(kind));
        undo->Clear(true);
        SymbolObject* symbol = AddKindSymbol(kind);
        SupportObject* onEntry = AddKindSupport(kind);
        SupportObject* made = AddKindSupport(kind);
        SupportObject* preview = AddKindSupport(kind);
        preview->SetEditing(true);
        SupportObject* aside = AddKindSupport(kind);
        aside->SetVisible(false);
        const SupportMode other = kind == CONE ? TREE : CONE;
        SupportObject* otherGroup = AddKindSupport(other);
        SupportEntrySnapshot() = {onEntry};

        EXPECT_TRUE(control->ClearSupports(kind, id));
        EXPECT_EQ(undo->SupportStack()->count(), 1);
        EXPECT_FALSE(symbol->IsVisible());
        EXPECT_FALSE(onEntry->IsVisible());
        EXPECT_FALSE(made->IsVisible());
        EXPECT_TRUE(preview->IsVisible());
        EXPECT_FALSE(aside->IsVisible());
        EXPECT_TRUE(otherGroup->IsVisible());

        undo->Undo(true);
        EXPECT_TRUE(symbol->IsVisible());
        EXPECT_TRUE(onEntry->IsVisible());
        EXPECT_TRUE(made->IsVisible());
        EXPECT_FALSE(aside->IsVisible());
        undo->Redo(true);
        EXPECT_FALSE(onEntry->IsVisible());
        EXPECT_FALSE(made->IsVisible());
        EXPECT_FALSE(symbol->IsVisible());

        // Nothing visible left: false, and still one (empty) step.
        preview->SetEditing(false);
        preview->SetVisible(false);
        otherGroup->SetVisible(false);
        EXPECT_FALSE(control->ClearSupports(kind, id));
        EXPECT_EQ(undo->SupportStack()->count(), 2);
        undo->Clear(true);
        for (ModelObject* object :
             QList<ModelObject*>{symbol, onEntry, made, preview, aside, otherGroup}) {
            object->Delete();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Putting supports aside, bringing them back, and a model move: afterwards
// no symbol is visible or flagged, so no later ShowSymbols brings one back.
TEST_F(SupportModes, HiddenSupportsComeBackButHiddenSymbolsDoNot) {
    SupportObject* support = AddKindSupport(CONE);
    SymbolObject* flagged = AddKindSymbol(USER);
    flagged->SetHidden(true);
    flagged->SetVisible(false);
    SymbolObject* shown = AddKindSymbol(TREE);
    control->ShowSupports(CONE, id, false);
    EXPECT_FALSE(support->IsVisible());
    EXPECT_TRUE(support->IsHidden());
    control->ShowSupports(CONE, id, true);
    EXPECT_TRUE(support->IsVisible());
    EXPECT_FALSE(support->IsHidden());

    control->HideSupports(id);
    EXPECT_FALSE(support->IsVisible());
    EXPECT_TRUE(support->IsHidden());
    for (SymbolObject* symbol : {flagged, shown}) {
        EXPECT_FALSE(symbol->IsVisible());
        EXPECT_FALSE(symbol->IsHidden());
    }
    control->ShowSymbols(USER, id, true);
    control->ShowSymbols(TREE, id, true);
    EXPECT_FALSE(flagged->IsVisible());
    EXPECT_FALSE(shown->IsVisible());
}

// Base pieces restored from records share one mesh record of their kind.
TEST_F(SupportModes, StoredBasePiecesShareTheirMesh) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    QList<Support_VXS> records;
    for (int i = 0; i < 3; ++i) {
        Support_VXS record;
        record.kind = 15;
        for (int k = 0; k < 4; ++k) record.transform[k * 5] = 1.0f;
        record.transform[12] = 20.0f + float(i);
        records << record;
    }
    SupportManual::Instance()->AddSupports(id, records);
    const QList<SupportObject*> pieces = Data()->GetSupportObjects(USER);
    ASSERT_EQ(pieces.size(), 3);
    const QString key = pieces.first()->GetMeshKey();
    ASSERT_FALSE(key.isEmpty());
    for (SupportObject* piece : pieces) EXPECT_EQ(piece->GetMeshKey(), key);
    MeshData* mesh = nullptr;
    ASSERT_TRUE(Data()->FindSupportMesh(key, mesh));
    EXPECT_EQ(Data()->HeldReferences(key), 3);
}

// The percentage of the tasks reaches the scene truncated.
TEST_F(SupportModes, PercentagesAreTruncated) {
    QSignalSpy percent(control, &SupportControl::signalGeneratePercentage);
    SupportManual::Instance()->OnGetPercentage(99.9f);
    SupportAuto::Instance()->OnGetPercentage(0.5f);
    ASSERT_EQ(percent.count(), 2);
    EXPECT_EQ(percent.at(0).at(0).toInt(), 99);
    EXPECT_EQ(percent.at(1).at(0).toInt(), 0);
}

// Supports of a project package: every mode restores its own record types
// from the whole list; the points end put aside, outside the editing modes.
TEST_F(SupportModes, ImportedRecordsGoToTheModeOfTheirKind) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const auto at = [](int kind, double first, float x, float y, float z) {
        Support_VXS record;
        record.kind = kind;
        record.contactSize = first;
        record.topRadius = 0.4;
        record.bottomRadius = 1.0;
        record.length = 3;
        for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
        record.transform[12] = x;
        record.transform[13] = y;
        record.transform[14] = z;
        return record;
    };
    const QList<Support_VXS> records = {at(9, 0.4, 25, 20, 0), at(12, 0.4, 22, 17, 0),
                                        at(2, 0.5, 27, 19, 5), at(3, 0.4, 27, 19, 0)};
    control->ImportSupports(records, id);
    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    const QList<SupportObject*> cones = Data()->GetSupportObjects(CONE);
    ASSERT_EQ(cones.size(), 1);
    EXPECT_EQ(cones[0]->GetSupportInfo().kind, 9);
    const QList<SupportObject*> trees = Data()->GetSupportObjects(TREE);
    ASSERT_EQ(trees.size(), 1);
    EXPECT_EQ(trees[0]->GetSupportInfo().kind, 12);
    const QList<SupportObject*> user = Data()->GetSupportObjects(USER);
    ASSERT_EQ(user.size(), 1);
    EXPECT_EQ(user[0]->GetSupportInfo().kind, 3);
    EXPECT_FALSE(user[0]->GetMeshKey().isEmpty());
    const QList<SymbolObject*> points = Data()->GetSymbolObjects(USER);
    ASSERT_EQ(points.size(), 1);
    EXPECT_FALSE(points[0]->IsVisible());
    EXPECT_TRUE(points[0]->IsHidden());
    EXPECT_EQ(points[0]->GetMappingIds(), QList<QString>{user[0]->GetMappingId()});
}

// A cancel request while no generation runs is not kept for the next one.
TEST_F(SupportModes, ACancelBetweenGenerationsDoesNotFailTheNext) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    ASSERT_NE(PlacePoint(25, 20), nullptr);
    ASSERT_TRUE(Run(USER));
    for (SupportMode mode : {USER, AUTO}) control->Cancel(mode);
    ASSERT_NE(PlacePoint(28, 18), nullptr);
    EXPECT_TRUE(Run(USER));
    EXPECT_FALSE(Visible(USER).isEmpty());
    control->Mode(AUTO, true);
    control->SetExportDone();
    EXPECT_TRUE(Run(AUTO));
}

// A new scene with the fixture's cube, after the last one went.
void Renew(SupportModes& f) {
    if (f.scene) {
        f.scene->ResetScene();
        f.scene.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.scene = std::make_unique<SceneManager>();
    f.scene->SetAsker(&f.asker);
    f.scene->EnsureSceneInitialized();
    f.control = f.scene->GetSupportControl();
    f.cube = f.AddCube(10, QVector3D(20, 15, 5));
    f.id = f.cube->GetId();
    SupportEntrySnapshot().clear();
}

// A bunny of about 19 x 14 x 21 mm floating 4 mm over the plate; selected.
QString AddBunny(SupportModes& f) {
    const jov::testing::Soup soup = jov::testing::Bunny(10, 72, 36);
    QString modelId;
    f.scene->AddMesh(QVector<float>(soup.corners.begin(), soup.corners.end()), "bunny.stl", modelId,
                     false, 0);
    auto* model = static_cast<ModelObject*>(f.scene->Objects().FindById(modelId));
    model->Translate(QVector3D(40, 12, 4) - model->GetBoundingBox().GetMin());
    f.Select({model});
    return modelId;
}

// The scene goes while a run is in flight, after a second run was refused
// (reset, then deleted at once as the view's end does, or later): nothing
// crashes, the run ends as cancelled once the event loop serves what its
// task had asked for, and the next scene generates again.
TEST_F(SupportModes, TheScenesEndStopsTheRunInFlight) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const struct {
        SupportMode mode;
        bool deleteAtOnce;
        const char* what;
    } cases[] = {
        {USER, true, "manual run, scene reset and deleted"},
        {USER, false, "manual run, scene reset, deleted after the run"},
        {AUTO, true, "automatic run on a bunny, scene reset and deleted"},
        {AUTO, false, "automatic run on a bunny, scene reset, deleted after the run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SupportModeBase* mode = c.mode == USER
                                    ? static_cast<SupportModeBase*>(SupportManual::Instance())
                                    : SupportAuto::Instance();
        QString model = id;
        control->Mode(c.mode, true);
        if (c.mode == USER) {
            ASSERT_NE(PlacePoint(25, 20), nullptr);
        } else {
            model = AddBunny(*this);
            control->SetExportDone();
        }
        ASSERT_TRUE(control->Generate(c.mode, model));
        EXPECT_FALSE(control->Generate(c.mode == USER ? AUTO : USER, model))
            << "a second run while the first runs";
        ASSERT_TRUE(QTest::qWaitFor([&] { return mode->IsGenerating(); }, kRunMs));
        scene->ResetScene();
        if (c.deleteAtOnce) {
            scene.reset();
            control = nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !mode->IsGenerating(); }, kRunMs))
            << "the run did not end";
        Renew(*this);
        control->Mode(USER, true);
        ASSERT_NE(PlacePoint(25, 20), nullptr);
        EXPECT_TRUE(Run(USER)) << "a run on the next scene";
        EXPECT_FALSE(Visible(USER).isEmpty());
        control->Mode(NOTSUPPORT, false);
    }
}

// While a run goes on, undo and redo are refused and a mode change asked
// for waits for the run's end; then they act again.
TEST_F(SupportModes, UndoRedoAndModeChangesWaitForTheRunsEnd) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    ASSERT_NE(PlacePoint(25, 20), nullptr);
    ASSERT_TRUE(Run(USER));
    ASSERT_NE(PlacePoint(28, 18), nullptr);
    const int steps = undo->MainStackIndex();
    const int edits = undo->SupportStack()->index();
    ASSERT_GT(edits, 0) << "the point placed is an editing step";
    QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
    ASSERT_TRUE(control->Generate(USER, id));
    scene->Undo();
    EXPECT_EQ(undo->SupportStack()->index(), edits) << "undo during the run";
    scene->Redo();
    EXPECT_EQ(undo->SupportStack()->index(), edits) << "redo during the run";
    scene->ChangeSupportMode(NOTSUPPORT);
    EXPECT_EQ(control->GetMode(), USER) << "the mode changed under the run";

    EXPECT_TRUE(Ended(finished));
    EXPECT_EQ(control->GetMode(), NOTSUPPORT) << "the mode change follows the run's end";
    EXPECT_EQ(undo->MainStackIndex(), steps + 1);
    scene->Undo();
    EXPECT_EQ(undo->MainStackIndex(), steps) << "undo after the run";
    scene->Redo();
    EXPECT_EQ(undo->MainStackIndex(), steps + 1) << "redo after the run";
}

}  // namespace
