// The support control's mode changes and the editing modes over a real scene
// and the real support library: leaving and entering steps, the manual
// question, a cancelled leave, clearing per kind with undo, folding an
// editing visit into one "Generate" step, and automatic generation.
#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportAuto.h"
#include "Controller/Support/SupportCone.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportManual.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportTree.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "JovFile/ProjectScene.h"
#include "JovFile/SupportCoreReader.h"
#include "JovFileLegacyWriter.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"

namespace {

const QVector3D kDown(0, 0, -1);

// A cube of 10 mm floating 5 mm over the plate, so supports reach down.
struct SupportModes : sceneedit::SceneEditFixture {
    SupportControl* control = nullptr;
    ModelObject* cube = nullptr;
    QString id;
    int printerType = 12;

    void SetUp() override {
        SceneEditFixture::SetUp();
        printerType = PrinterSetting::Instance().GetPrinterType();
        PrinterSetting::Instance().SetPrinterType(3);
        control = scene->GetSupportControl();
        cube = AddCube(10, QVector3D(20, 15, 5));
        id = cube->GetId();
        SupportEntrySnapshot().clear();
    }
    void TearDown() override {
        control->Mode(NOTSUPPORT, false);
        SupportEntrySnapshot().clear();
        undo->Clear(false);
        undo->Clear(true);
        PrinterSetting::Instance().SetPrinterType(printerType);
        SceneEditFixture::TearDown();
    }
    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), id); }

    /// A support of the kind group without a mesh, visible.
    SupportObject* AddKindSupport(SupportMode kind, int recordKind = 0) {
        SupportObject* support = ObjectFactory::NewSupportObject(id);
        Support_VXS record;
        record.kind = recordKind;
        support->SetSupportInfo(record);
        Data()->AddSupportObject(support, kind, support->GetId());
        return support;
    }
    SymbolObject* AddKindSymbol(SupportMode kind) {
        SymbolObject* symbol = ObjectFactory::NewSymbolObject(id, kind);
        Data()->AddSymbolObject(symbol, kind, symbol->GetId());
        return symbol;
    }
    /// Moves over the cube's underside at (x, y) and presses on the preview
    /// the move made; the placed symbol, or null.
    SymbolObject* PlacePoint(float x, float y) {
        const QVector3D at(x, y, 5);
        control->MouseMove(id, at, kDown, QString());
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
            if (!symbol->IsEditing()) continue;
            control->MousePress(id, at, kDown, symbol->GetId());
            return symbol;
        }
        return nullptr;
    }
    QList<SupportObject*> Visible(SupportMode kind) const {
        QList<SupportObject*> out;
        for (SupportObject* support : Data()->GetSupportObjects(kind)) {
            if (support->IsVisible()) out << support;
        }
        return out;
    }
    QString MainTop() const {
        const QUndoStack* stack = undo->MainStack();
        return stack->index() > 0 ? stack->command(stack->index() - 1)->text() : QString();
    }
};

// Leaving the user mode: after a generation nothing is asked or changed;
// unchanged points are put aside and the supports come back; changed points
// ask, and the answer reverts them or generates from them.
TEST_F(SupportModes, LeavingTheUserModeAsksOnlyAboutChangedPointsAndFollowsTheAnswer) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    struct Case {
        const char* name;
        bool leaveRightAfterGenerating;
        bool placeAnother;
        bool answer;
        int asked;
        bool firstVisible, firstFlagged;
        bool secondVisible, secondFlagged;
        bool oldSupportsVisible;
        bool newGeneration;
    } cases[] = {
        {"after a generation", true, false, false, 0, false, true, false, false, true, false},
        {"no change", false, false, false, 0, false, true, false, false, true, false},
        {"changed, answer no", false, true, false, 1, false, true, false, false, true, false},
        {"changed, answer yes", false, true, true, 1, false, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo->Clear(false);
        undo->Clear(true);
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) symbol->Delete();
        for (SupportObject* support : Data()->GetSupportObjects(USER)) support->Delete();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        control->Mode(USER, true);
        SymbolObject* first = PlacePoint(25, 20);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(control->Generate(USER, id));
        const QList<SupportObject*> oldSupports = Visible(USER);
        ASSERT_FALSE(oldSupports.isEmpty());
        EXPECT_EQ(MainTop(), "Generate");
        if (!c.leaveRightAfterGenerating) {
            control->Mode(NOTSUPPORT, true);
            control->Mode(USER, true);
            // Entering brings the placed point back and puts the supports aside.
            EXPECT_TRUE(first->IsVisible());
            EXPECT_FALSE(first->IsHidden());
            EXPECT_TRUE(Visible(USER).isEmpty());
        }
        SymbolObject* second = c.placeAnother ? PlacePoint(28, 18) : nullptr;
        if (c.placeAnother) {
            ASSERT_NE(second, nullptr);
        }

        int asked = 0;
        const auto ask = QObject::connect(control, &SupportControl::signalAskUserChangeSupport,
                                          [&](bool& change) {
                                              ++asked;
                                              change = c.answer;
                                          });
        QSignalSpy generating(control, &SupportControl::signalSupportGenerate);
        const int mainBefore = undo->MainStackIndex();
        control->Mode(NOTSUPPORT, true);
        QObject::disconnect(ask);

        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(generating.count(), c.newGeneration ? 1 : 0);
        EXPECT_EQ(control->GetMode(), NOTSUPPORT);
        EXPECT_EQ(first->IsVisible(), c.firstVisible);
        EXPECT_EQ(first->IsHidden(), c.firstFlagged);
        if (second) {
            EXPECT_EQ(second->IsVisible(), c.secondVisible);
            EXPECT_EQ(second->IsHidden(), c.secondFlagged);
        }
        for (SupportObject* support : oldSupports) {
            EXPECT_EQ(support->IsVisible(), c.oldSupportsVisible);
            EXPECT_FALSE(support->IsHidden());
        }
        EXPECT_EQ(undo->MainStackIndex(), mainBefore + (c.newGeneration ? 1 : 0));
        if (c.newGeneration) {
            const QList<SupportObject*> now = Visible(USER);
            ASSERT_FALSE(now.isEmpty());
            for (SupportObject* support : now) EXPECT_FALSE(oldSupports.contains(support));
            // One step back gives the earlier supports and points again.
            undo->Undo(false);
            for (SupportObject* support : oldSupports) EXPECT_TRUE(support->IsVisible());
            for (SupportObject* support : now) EXPECT_FALSE(support->IsVisible());
        }
    }
}

// A generation cancelled on leaving the user mode: the points come back, the
// control is in the new mode with the automatic mode as its mode object, and
// only the next mode change skips its opening step.
TEST_F(SupportModes, ACancelledLeaveOfTheUserModeSkipsOneEntry) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    SymbolObject* point = PlacePoint(25, 20);
    ASSERT_NE(point, nullptr);
    const auto ask = QObject::connect(control, &SupportControl::signalAskUserChangeSupport,
                                      [](bool& c) { c = true; });
    bool cancelAsked = false;
    const auto cancel =
        QObject::connect(control, &SupportControl::signalGeneratePercentage, [&](int) {
            if (cancelAsked) return;
            cancelAsked = true;
            // Not from inside the task's blocking call, which Cancel waits on.
            QTimer::singleShot(0, control, [this] { control->Cancel(USER); });
        });
    QSignalSpy canceled(control, &SupportControl::signalSupportCanceled);
    control->Mode(CONE, true);
    QObject::disconnect(ask);
    QObject::disconnect(cancel);

    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(point->IsVisible());
    EXPECT_FALSE(point->IsHidden());
    EXPECT_EQ(control->GetMode(), CONE);
    EXPECT_EQ(control->GetModeObject(), SupportAuto::Instance());
    EXPECT_TRUE(control->IsSkipEntry());
    EXPECT_TRUE(Visible(USER).isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), 0);

    // The next change skips the tree mode's entry snapshot ...
    SupportObject* trunk = AddKindSupport(TREE, 12);
    trunk->branchIds << QStringLiteral("a branch");
    control->Mode(TREE, true);
    EXPECT_FALSE(control->IsSkipEntry());
    EXPECT_TRUE(SupportEntrySnapshot().isEmpty());
    // ... and the one after takes it again.
    control->Mode(NOTSUPPORT, true);
    control->Mode(TREE, true);
    EXPECT_EQ(SupportEntrySnapshot(), QList<SupportObject*>{trunk});
}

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

// An editing visit whose edits cancel out drops the symbol-edit stack; one
// that removed a support present on entry becomes one "Generate" step, and
// undoing it shows the support again.
TEST_F(SupportModes, LeavingTheConeModeCommitsOnlyRealChanges) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* entry = AddKindSupport(CONE, 9);
    struct Case {
        const char* name;
        bool removeEntry;
        int mainSteps;
    } cases[] = {{"placed and undone", false, 0}, {"entry support removed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo->Clear(false);
        control->Mode(CONE, true);
        ASSERT_EQ(SupportEntrySnapshot(), QList<SupportObject*>{entry});
        if (c.removeEntry) {
            control->MouseMove(id, QVector3D(), kDown, entry->GetId());
            ASSERT_EQ(entry->GetState(), ModelObject::HOVERED);
            control->MousePress(id, QVector3D(), kDown, entry->GetId());
            EXPECT_FALSE(entry->IsVisible());
        } else {
            control->MouseMove(id, QVector3D(26, 19, 5), kDown, QString());
            SupportObject* preview = nullptr;
            for (SupportObject* support : Data()->GetSupportObjects(CONE)) {
                if (support->IsEditing()) preview = support;
            }
            ASSERT_NE(preview, nullptr);
            control->MousePress(id, QVector3D(26, 19, 5), kDown, preview->GetId());
            ASSERT_TRUE(preview->IsVisible());
            undo->Undo(true);
            EXPECT_FALSE(preview->IsVisible());
        }
        EXPECT_GT(undo->SupportStack()->count(), 0);
        control->Mode(NOTSUPPORT, true);
        EXPECT_EQ(undo->SupportStack()->count(), 0);
        EXPECT_EQ(undo->MainStackIndex(), c.mainSteps);
        if (c.mainSteps) {
            EXPECT_EQ(MainTop(), "Generate");
            undo->Undo(false);
            EXPECT_TRUE(entry->IsVisible());
        }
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

// The manual mode's snapshot: another symbol in a place counts as a change;
// stored
// records become symbols or supports by their first value.
TEST_F(SupportModes, UserSnapshotAndStoredUserRecords) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportManual* manual = SupportManual::Instance();
    SymbolObject* a = AddKindSymbol(USER);
    SymbolObject* b = AddKindSymbol(USER);
    manual->EnterMode(id);
    EXPECT_FALSE(manual->HasSymbolChanges(id));
    a->SetVisible(false);
    a->SetVisible(true);
    EXPECT_FALSE(manual->HasSymbolChanges(id));
    b->SetVisible(false);
    EXPECT_TRUE(manual->HasSymbolChanges(id));
    // As many symbols, one of them another.
    SymbolObject* c = AddKindSymbol(USER);
    EXPECT_TRUE(manual->HasSymbolChanges(id));
    c->SetVisible(false);
    b->SetVisible(true);
    EXPECT_FALSE(manual->HasSymbolChanges(id));

    struct Case {
        double first;
        int symbols, supports;
    } cases[] = {{-1.0, 1, 1}, {0.0005, 1, 1}, {0.001, 1, 0},
                 {0.5, 1, 0},  {0.0, 0, 1},    {std::numeric_limits<double>::quiet_NaN(), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const int symbolsBefore = Data()->GetSymbolObjects(USER).size();
        const int supportsBefore = Data()->GetSupportObjects(USER).size();
        Support_VXS record;
        record.kind = 2;
        record.contactSize = c.first;
        record.topRadius = 0.4;
        for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
        record.transform[12] = 25;
        record.transform[13] = 20;
        record.transform[14] = 5;
        manual->AddSupports(id, {record});
        EXPECT_EQ(Data()->GetSymbolObjects(USER).size() - symbolsBefore, c.symbols);
        EXPECT_EQ(Data()->GetSupportObjects(USER).size() - supportsBefore, c.supports);
    }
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

// An automatic generation through the task and the real library: the
// objects land in the model's support data, made in the GUI thread; the run
// is one "Generate" step on the main stack, its support points stay
// invisible, and the export-done flag is clear afterwards.
TEST_F(SupportModes, AutomaticGenerationLandsInTheSupportDataInTheGuiThread) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* old = AddKindSupport(AUTO);
    undo->AddCommand(new QUndoCommand(QStringLiteral("edit")), true);
    control->Mode(AUTO, true);
    QSignalSpy exports(control, &SupportControl::signalExportStlFile);
    QSignalSpy percent(control, &SupportControl::signalGeneratePercentage);
    control->SetExportDone();
    ASSERT_TRUE(control->Generate(AUTO, id));

    ASSERT_EQ(exports.count(), 1);
    EXPECT_EQ(exports.first().at(0).toString(), SupportSetting::Instance().GetExportPath());
    EXPECT_EQ(exports.first().at(1).toString(), id);
    EXPECT_FALSE(control->IsExportDone());
    EXPECT_TRUE(control->IsGenerated());
    ASSERT_FALSE(percent.isEmpty());
    EXPECT_EQ(percent.last().at(0).toInt(), 100);
    const QList<SupportObject*> made = Visible(AUTO);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_FALSE(made.contains(old));
    EXPECT_FALSE(old->IsVisible());
    for (SupportObject* support : made) {
        EXPECT_EQ(support->thread(), qApp->thread());
        EXPECT_FALSE(support->GetMeshKey().isEmpty());
    }
    const QList<SymbolObject*> points = Data()->GetSymbolObjects(AUTO);
    ASSERT_FALSE(points.isEmpty());
    for (SymbolObject* point : points) EXPECT_FALSE(point->IsVisible());
    EXPECT_EQ(undo->MainStackIndex(), 1);
    EXPECT_EQ(MainTop(), "Generate");
    EXPECT_EQ(undo->SupportStack()->count(), 0);

    undo->Undo(false);
    EXPECT_TRUE(old->IsVisible());
    for (SupportObject* support : made) EXPECT_FALSE(support->IsVisible());
    undo->Redo(false);
    EXPECT_FALSE(old->IsVisible());
    for (SupportObject* support : made) EXPECT_TRUE(support->IsVisible());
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

// A legacy cone: placed at the offset point on the plate, reaching up to the
// point less its contact value; the cone group takes its diameters.
TEST_F(SupportModes, LegacyConeSupportsStandUnderTheirPoint) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const SupportConeParameter before = SupportSetting::Instance().GetConeParameter();
    LegacyWriter writer;
    writer.Double(0.4).Double(1.5).Double(0.3).Floats({24, 17, 4}).Floats({0, 0, 1}).Raw(2);
    QByteArray bytes = QByteArray::fromStdString(writer.Bytes());
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);  // the writer's file head
    MeshIOInOut::ConeReader reader;
    ASSERT_EQ(reader.Read(buffer, 1), 0);

    control->LoadConeSupports(&reader, id, QVector3D(1, 2, 1));
    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    const QList<SupportObject*> cones = Data()->GetSupportObjects(CONE);
    ASSERT_EQ(cones.size(), 1);
    const Support_VXS record = cones[0]->GetSupportInfo();
    EXPECT_EQ(record.kind, 9);
    EXPECT_FLOAT_EQ(record.transform[3], 25.0f);
    EXPECT_FLOAT_EQ(record.transform[7], 19.0f);
    EXPECT_NEAR(record.length, 1 + 4 - 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(SupportSetting::Instance().GetConeParameter().topDiameter, 0.8);
    EXPECT_DOUBLE_EQ(SupportSetting::Instance().GetConeParameter().baseDiameter, 3.0);
    SupportSetting::Instance().SetConeParameter(before);
}

// The automatic generation waits for the scene's export, however long it
// takes, and goes on once it is reported.
TEST_F(SupportModes, TheAutomaticGenerationWaitsForTheExport) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(AUTO, true);
    bool generatedBeforeExport = false;
    QObject::connect(control, &SupportControl::signalExportStlFile, control, [&] {
        QTimer::singleShot(150, control, [&] {
            generatedBeforeExport = !Visible(AUTO).isEmpty();
            control->SetExportDone();
        });
    });
    EXPECT_TRUE(control->Generate(AUTO, id));
    EXPECT_FALSE(generatedBeforeExport);
    EXPECT_FALSE(Visible(AUTO).isEmpty());
    EXPECT_FALSE(control->IsExportDone());
}

// A failed export ends the wait: nothing is generated or recorded, and a
// failure while no generation waits does not fail the next one.
TEST_F(SupportModes, AFailedExportEndsTheAutomaticGenerationWithoutSupports) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(AUTO, true);
    control->SetExportFailed();
    auto failed = QObject::connect(control, &SupportControl::signalExportStlFile, control, [&] {
        QTimer::singleShot(50, control, [&] { control->SetExportFailed(); });
    });
    EXPECT_FALSE(control->Generate(AUTO, id));
    EXPECT_TRUE(Visible(AUTO).isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_FALSE(control->IsGenerated());
    QObject::disconnect(failed);
    control->SetExportDone();
    EXPECT_TRUE(control->Generate(AUTO, id));
    EXPECT_FALSE(Visible(AUTO).isEmpty());
}

// Cancelling the automatic generation restores what it changed before the
// task started and records nothing; the points it released are flagged again
// and not brought back.
TEST_F(SupportModes, ACancelledAutomaticRunRestoresAndRecordsNothing) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* old = AddKindSupport(AUTO);
    SymbolObject* earlierPoint = AddKindSymbol(AUTO);
    earlierPoint->SetHidden(true);
    earlierPoint->SetVisible(false);
    control->Mode(AUTO, true);
    bool cancelAsked = false;
    QObject::connect(control, &SupportControl::signalGeneratePercentage, control, [&](int) {
        if (cancelAsked) return;
        cancelAsked = true;
        QTimer::singleShot(0, control, [this] { control->Cancel(AUTO); });
    });
    control->SetExportDone();
    EXPECT_FALSE(control->Generate(AUTO, id));
    EXPECT_TRUE(old->IsVisible());
    EXPECT_TRUE(earlierPoint->IsHidden());
    EXPECT_FALSE(earlierPoint->IsVisible());
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_FALSE(control->IsGenerated());
}

// A manual generation without a placed point reports its end, records one
// step and succeeds.
TEST_F(SupportModes, AManualGenerationWithoutPointsRecordsAnEmptySet) {
    SupportObject* earlier = AddKindSupport(USER);
    earlier->SetHidden(true);
    earlier->SetVisible(false);
    control->Mode(USER, false);
    QSignalSpy percent(control, &SupportControl::signalGeneratePercentage);
    EXPECT_TRUE(control->Generate(USER, id));
    ASSERT_EQ(percent.count(), 1);
    EXPECT_EQ(percent.first().at(0).toInt(), 100);
    EXPECT_EQ(MainTop(), "Generate");
    EXPECT_FALSE(earlier->IsHidden());
    EXPECT_FALSE(earlier->IsVisible());
    undo->Undo(false);
    EXPECT_TRUE(earlier->IsVisible());
}

// A stored cone of kind 9 standing at (x, y), unturned.
Support_VXS StoredCone(float x, float y) {
    Support_VXS record;
    record.kind = 9;
    record.contactSize = 0.4;
    record.topRadius = 0.5;
    record.bottomRadius = 1.5;
    record.length = 5;
    for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
    record.transform[12] = x;
    record.transform[13] = y;
    return record;
}

// In the contact-area mode presses go to the contact-area editor, whose
// new supports reach the scene once each, however often the user presses.
TEST_F(SupportModes, ContactAreaSupportsReachTheSceneOnce) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportCone::Instance()->AddSupports(id, {StoredCone(25, 20)});
    ASSERT_EQ(Data()->GetSupportObjects(CONE).size(), 1);
    SupportObject* cone = Data()->GetSupportObjects(CONE).first();
    control->Mode(CONTACTAREA, true);
    QSignalSpy added(control, &SupportControl::signalAddObject);
    for (int press = 0; press < 3; ++press) {
        control->MousePress(id, QVector3D(), kDown, cone->GetId());
    }
    control->ChangeContactArea(id, 6);
    ASSERT_EQ(added.count(), 1);
    SupportObject* changed = Data()->GetSupportObjects(CONE).last();
    EXPECT_NE(changed, cone);
    EXPECT_TRUE(changed->IsVisible());
    EXPECT_FALSE(cone->IsVisible());
    // Leaving folds the change into one main-stack step.
    control->Mode(NOTSUPPORT, true);
    EXPECT_EQ(MainTop(), "Generate");
    undo->Undo(false);
    EXPECT_TRUE(cone->IsVisible());
    EXPECT_FALSE(changed->IsVisible());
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

// A point the user removed after entering the user mode is not part of the
// set before the next generation: undoing that generation does not bring it
// back as a placed point, and once its removal step is gone with the
// symbol-edit stack (deleting it) the generation's steps leave it alone.
TEST_F(SupportModes, APointRemovedBeforeAGenerationStaysRemovedThroughItsUndo) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    for (bool earlierRun : {true, false}) {
        SCOPED_TRACE(earlierRun);
        undo->Clear(false);
        control->Mode(NOTSUPPORT, true);
        SymbolObject* point = AddKindSymbol(USER);
        if (earlierRun) point->AddMappingId(QStringLiteral("earlier run"));
        QPointer<SymbolObject> watch(point);
        control->Mode(USER, true);
        ASSERT_EQ(SupportManual::Instance()->GetSymbolSnapshot(), QList<SymbolObject*>{point});
        control->MouseMove(id, QVector3D(), kDown, point->GetId());
        control->MousePress(id, QVector3D(), kDown, point->GetId());
        ASSERT_FALSE(point->IsVisible());
        ASSERT_TRUE(control->Generate(USER, id));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Still mapped to an earlier run it stays; otherwise its removal,
        // dropped with the symbol-edit stack, deleted it.
        ASSERT_EQ(watch.isNull(), !earlierRun);
        undo->Undo(false);
        undo->Redo(false);
        undo->Undo(false);
        if (watch) {
            EXPECT_FALSE(watch->IsHidden());
            EXPECT_FALSE(watch->IsVisible());
        }
        undo->Clear(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (watch) watch->Delete();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A cancel request while no generation runs is not kept for the next one.
TEST_F(SupportModes, ACancelBetweenGenerationsDoesNotFailTheNext) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    ASSERT_NE(PlacePoint(25, 20), nullptr);
    ASSERT_TRUE(control->Generate(USER, id));
    for (SupportMode mode : {USER, AUTO}) control->Cancel(mode);
    ASSERT_NE(PlacePoint(28, 18), nullptr);
    EXPECT_TRUE(control->Generate(USER, id));
    EXPECT_FALSE(Visible(USER).isEmpty());
    control->Mode(AUTO, true);
    control->SetExportDone();
    EXPECT_TRUE(control->Generate(AUTO, id));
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

}  // namespace

namespace {

// What a generation step must give back on undo and redo: the placed points
// of the point group (shown in the user mode, put aside elsewhere), its
// supports that stand (shown, or put aside by the user mode), and where the
// model stands; with what is shown, for a cancel that must change nothing.
struct PointGroupState {
    QSet<SymbolObject*> placed;
    QSet<SupportObject*> standing;
    QVector3D position;
    QSet<ModelObject*> shown;
    bool operator==(const PointGroupState& o) const {
        return placed == o.placed && standing == o.standing && position == o.position;
    }
};

struct SupportHistory : SupportModes {
    QList<PointGroupState> before;
    SupportAutoParameter settings;

    // As on the support page, where "Lift" starts checked.
    void SetUp() override {
        SupportModes::SetUp();
        settings = SupportSetting::Instance().GetAutoParameter();
        SupportAutoParameter lifting = settings;
        lifting.liftModel = true;
        SupportSetting::Instance().SetAutoParameter(lifting);
    }
    void TearDown() override {
        SupportSetting::Instance().SetAutoParameter(settings);
        SupportModes::TearDown();
    }

    PointGroupState State() const {
        PointGroupState state;
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
            if (!symbol->IsEditing() && (symbol->IsHidden() || symbol->IsVisible()))
                state.placed.insert(symbol);
            if (symbol->IsVisible()) state.shown.insert(symbol);
        }
        for (SupportObject* support : Data()->GetSupportObjects(USER)) {
            if (support->IsVisible() || support->IsHidden()) state.standing.insert(support);
            if (support->IsVisible()) state.shown.insert(support);
        }
        state.position = cube->GetBehavior()->GetPosition();
        return state;
    }
    /// Resets the point group and puts the cube back 5 mm over the plate.
    void Restart() {
        control->Mode(NOTSUPPORT, true);
        undo->Clear(false);
        undo->Clear(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) symbol->Delete();
        for (SupportObject* support : Data()->GetSupportObjects(USER)) support->Delete();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cube->Translate(QVector3D(0, 0, 5 - ModelMin().z()));
        before.clear();
    }
    QVector3D ModelMin() const { return cube->GetModelBoundingBox().GetMin(); }
    bool RunAuto() {
        control->Mode(AUTO, true);
        before << State();
        control->SetExportDone();
        return control->Generate(AUTO, id);
    }
    /// In the user mode: a placed point is removed, then the rest generated.
    /// Undone, the step gives back the points placed when the mode was
    /// entered, less the removed one: its removal is no step of its own.
    bool RemoveAPointAndGenerate() {
        PointGroupState start = State();
        control->Mode(USER, true);
        SymbolObject* removed = nullptr;
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
            if (symbol->IsVisible()) removed = symbol;
        }
        if (!removed) return false;
        control->MouseMove(id, QVector3D(), kDown, removed->GetId());
        control->MousePress(id, QVector3D(), kDown, removed->GetId());
        if (removed->IsVisible()) return false;
        start.placed.remove(removed);
        before << start;
        return control->Generate(USER, id);
    }
    /// Points placed in the user mode and generated; undone, the step gives
    /// back the points placed when the mode was entered (none).
    bool PlaceTwoAndGenerate() {
        before << State();
        control->Mode(USER, true);
        if (!PlacePoint(25, 20) || !PlacePoint(28, 18)) return false;
        return control->Generate(USER, id);
    }
};

}  // namespace

// Every generation step, automatic or manual, undone gives back exactly the
// placed points, supports and model position that stood right before it,
// and redone exactly those after it: points placed by hand before an
// automatic run, the points of an earlier automatic run, and a point removed
// between runs, which stays removed both ways.
TEST_F(SupportHistory, EveryGenerationStepGivesBackExactlyItsPointsBothWays) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    using Step = bool (SupportHistory::*)();
    struct Case {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"placed by hand, then automatic",
         {&SupportHistory::PlaceTwoAndGenerate, &SupportHistory::RunAuto}},
        {"two automatic runs", {&SupportHistory::RunAuto, &SupportHistory::RunAuto}},
        {"a point removed between runs",
         {&SupportHistory::RunAuto, &SupportHistory::RemoveAPointAndGenerate,
          &SupportHistory::RunAuto}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        QList<PointGroupState> after;
        for (Step step : c.steps) {
            ASSERT_TRUE((this->*step)());
            after << State();
            ASSERT_FALSE(after.last().placed.isEmpty());
        }
        control->Mode(NOTSUPPORT, true);
        ASSERT_EQ(undo->MainStackIndex(), c.steps.size());
        for (int i = c.steps.size() - 1; i >= 0; --i) {
            undo->Undo(false);
            EXPECT_TRUE(State() == before[i]) << "step " << i << " undone";
        }
        for (int i = 0; i < c.steps.size(); ++i) {
            undo->Redo(false);
            EXPECT_TRUE(State() == after[i]) << "step " << i << " redone";
        }
    }
}

// A cancel at any phase of an automatic run, also while it hands its objects
// over, leaves the scene as it was: no new support or point, the earlier
// ones shown as before, the model not lifted, nothing recorded; the next
// run's undo brings no stray back.
TEST_F(SupportHistory, ACancelAtAnyPhaseLeavesTheSceneAsItWas) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    struct Case {
        const char* name;
        bool earlierRun;
        bool onFirstObject;  // else on the first percentage
    } cases[] = {
        {"first run, while searching", false, false},
        {"first run, while handing over", false, true},
        {"after a run, while searching", true, false},
        {"after a run, while handing over", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.earlierRun) {
            ASSERT_TRUE(RunAuto());
        }
        control->Mode(AUTO, true);
        const PointGroupState start = State();
        const int supports = Data()->GetSupportObjects(USER).size();
        const int points = Data()->GetSymbolObjects(USER).size();
        const int steps = undo->MainStackIndex();

        bool asked = false;
        QObject context;
        const auto cancel = [&] {
            if (asked) return;
            asked = true;
            QTimer::singleShot(0, &context, [this] { control->Cancel(AUTO); });
        };
        if (c.onFirstObject) {
            QObject::connect(control, &SupportControl::signalAddObject, &context, cancel);
        } else {
            QObject::connect(control, &SupportControl::signalGeneratePercentage, &context, cancel);
        }
        control->SetExportDone();
        EXPECT_FALSE(control->Generate(AUTO, id));
        QObject::disconnect(control, nullptr, &context, nullptr);
        ASSERT_TRUE(asked);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const PointGroupState end = State();
        EXPECT_TRUE(end == start);
        EXPECT_EQ(end.shown, start.shown);
        EXPECT_EQ(Data()->GetSupportObjects(USER).size(), supports);
        EXPECT_EQ(Data()->GetSymbolObjects(USER).size(), points);
        EXPECT_EQ(undo->MainStackIndex(), steps);

        ASSERT_TRUE(RunAuto());
        undo->Undo(false);
        EXPECT_EQ(State().shown, start.shown) << "the next run's undo brings no stray back";
    }
}

// Automatic supports cleared while shown, a second run, then undo and redo
// in any order: no step touches the supports that the clearing deleted.
TEST_F(SupportHistory, StepsNeverTouchSupportsAnotherStepDeleted) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    ASSERT_TRUE(RunAuto());
    QList<QPointer<SupportObject>> first;
    for (SupportObject* support : Visible(AUTO)) first << support;
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(control->ClearSupports(AUTO, id));
    ASSERT_TRUE(RunAuto());
    const QList<SupportObject*> second = Visible(AUTO);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<SupportObject>& support : first) EXPECT_TRUE(support.isNull());

    undo->Undo(false);
    EXPECT_TRUE(Visible(AUTO).isEmpty()) << "the cleared supports are gone";
    undo->Undo(false);
    undo->Redo(false);
    undo->Redo(false);
    EXPECT_EQ(Visible(AUTO), second);
    undo->Undo(false);
    undo->Undo(false);
    EXPECT_TRUE(Visible(AUTO).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The lift of an automatic run is part of its step: undone, the model stands
// where it stood; redone, lifted again.
TEST_F(SupportHistory, TheLiftIsPartOfTheGenerationStep) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const QVector3D standing = cube->GetBehavior()->GetPosition();
    ASSERT_TRUE(RunAuto());
    const QVector3D lifted = cube->GetBehavior()->GetPosition();
    EXPECT_NEAR(ModelMin().z(), PrinterSetting::GetModelLiftHeight(3), 1e-4);
    undo->Undo(false);
    EXPECT_EQ(cube->GetBehavior()->GetPosition(), standing);
    EXPECT_NEAR(ModelMin().z(), 5.0f, 1e-4);
    undo->Redo(false);
    EXPECT_EQ(cube->GetBehavior()->GetPosition(), lifted);
}

namespace {
// Whether the record of object holds the matrix it is drawn with.
template <typename Object>
bool RecordFollowsMatrix(const Object& object, const Support_VXS& record) {
    float drawn[16];
    MatrixToRecord(object.GetMatrix(), drawn);
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(drawn[i] - record.transform[i]) > 1e-4f) return false;
    }
    return true;
}

}  // namespace

// A turn about z, and undoing or redoing it or a scaling, leaves every
// support's and point's record with the matrix it is drawn with, so that
// later edits start where the support stands: a contact change after a turn
// rebuilds the cone in its place.
TEST_F(SupportModes, RecordsFollowTurnsAndTheirUndo) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportCone::Instance()->AddSupports(id, {StoredCone(22, 17)});
    ASSERT_EQ(Data()->GetSupportObjects(CONE).size(), 1);
    SupportObject* cone = Data()->GetSupportObjects(CONE).first();
    control->Mode(USER, true);
    SymbolObject* point = PlacePoint(27, 23);
    ASSERT_NE(point, nullptr);
    control->Mode(NOTSUPPORT, true);
    const QVector3D coneAt = cone->GetMatrix().column(3).toVector3D();

    const auto turn = [&] {
        scene->Rotation(0, 0, 0, PRESS);
        scene->Rotation(0, 0, 90, MOVING);
        scene->Rotation(0, 0, 0, RELEASE);
    };
    const auto scaleAndUndo = [&] {
        scene->Scale(1, 1, 1, PRESS);
        scene->Scale(1.5, 1.5, 1.5, MOVING);
        scene->Scale(1.5, 1.5, 1.5, RELEASE);
        undo->Undo(false);
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        bool turned;
    } steps[] = {
        {"turn", turn, true},
        {"undo of the turn", [&] { undo->Undo(false); }, false},
        {"redo of the turn", [&] { undo->Redo(false); }, true},
        {"scale undone", scaleAndUndo, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_TRUE(RecordFollowsMatrix(*cone, cone->GetSupportInfo()));
        EXPECT_TRUE(RecordFollowsMatrix(*point, point->GetSymbolInfo()));
        const QVector3D at = cone->GetMatrix().column(3).toVector3D();
        EXPECT_EQ((at - coneAt).length() > 1.0f, step.turned);
    }

    const QVector3D turnedAt = cone->GetMatrix().column(3).toVector3D();
    control->Mode(CONTACTAREA, true);
    control->MousePress(id, QVector3D(), kDown, cone->GetId());
    control->ChangeContactArea(id, 6);
    SupportObject* changed = Data()->GetSupportObjects(CONE).last();
    ASSERT_NE(changed, cone);
    const QVector3D changedAt = changed->GetMatrix().column(3).toVector3D();
    EXPECT_NEAR(changedAt.x(), turnedAt.x(), 1e-3);
    EXPECT_NEAR(changedAt.y(), turnedAt.y(), 1e-3);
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

// The project save leaves the preview that follows the pointer out: a placed
// cone is saved, the preview beside it is not.
TEST_F(SupportModes, APreviewFollowingThePointerIsNotSaved) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(CONE, true);
    const auto preview = [this]() -> SupportObject* {
        for (SupportObject* support : Data()->GetSupportObjects(CONE)) {
            if (support->IsEditing()) return support;
        }
        return nullptr;
    };
    control->MouseMove(id, QVector3D(26, 19, 5), kDown, QString());
    ASSERT_NE(preview(), nullptr);
    const QString placed = preview()->GetId();
    control->MousePress(id, QVector3D(26, 19, 5), kDown, placed);
    control->MouseMove(id, QVector3D(22, 17, 5), kDown, QString());
    ASSERT_NE(preview(), nullptr);
    ASSERT_NE(preview()->GetId(), placed);

    const ProjectScene saved = CollectProjectScene(scene.get());
    QList<QString> cones;
    for (const ProjectModel& model : saved.models) {
        if (model.id != id) continue;
        for (const ProjectSupport& support : model.supports) {
            if (!support.isSymbol && support.visible) cones << support.id;
        }
    }
    EXPECT_EQ(cones, QList<QString>{placed});
}

// A manual generation cancelled while it hands its supports over leaves no
// support of the run behind and records nothing.
TEST_F(SupportHistory, ACancelledManualHandOverLeavesNoSupport) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    ASSERT_NE(PlacePoint(25, 20), nullptr);
    ASSERT_NE(PlacePoint(28, 18), nullptr);
    const int steps = undo->MainStackIndex();
    bool asked = false;
    QObject context;
    QObject::connect(control, &SupportControl::signalAddObject, &context, [&] {
        if (asked) return;
        asked = true;
        QTimer::singleShot(0, &context, [this] { control->Cancel(USER); });
    });
    EXPECT_FALSE(control->Generate(USER, id));
    QObject::disconnect(control, nullptr, &context, nullptr);
    ASSERT_TRUE(asked);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Data()->GetSupportObjects(USER).isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), steps);
}
