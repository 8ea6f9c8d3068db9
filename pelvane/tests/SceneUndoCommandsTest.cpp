// The undo commands with supports and symbols: generation records, groups,
// and what showing, hiding and restoring do to a model's supports.
#include <QPointer>

#include "SceneEditFixture.h"

using sceneedit::SceneEditFixture;

namespace {
struct SceneUndoCommands : SceneEditFixture {};

// Appends its name to a shared log when undone or redone.
class LoggingCommand : public QUndoCommand {
  public:
    LoggingCommand(QStringList* log, const QString& name) : log_(log), name_(name) {}
    void undo() override { log_->append("undo " + name_); }
    void redo() override { log_->append("redo " + name_); }

  private:
    QStringList* log_;
    QString name_;
};
}  // namespace

// Adding the group already runs its redo, so the log starts with redo A and redo B. Undo also goes
// first to last, unlike plain QUndoCommand children, which Qt undoes last to first.
TEST_F(SceneUndoCommands, AGroupRunsItsChildrenInAddingOrderBothWays) {
    QStringList log;
    auto* group = new MultiCommand;
    group->AddCommand(new LoggingCommand(&log, "A"));
    group->AddCommand(new LoggingCommand(&log, "B"));
    undo->AddCommand(group, false);
    undo->Undo(false);
    EXPECT_EQ(log, (QStringList{"redo A", "redo B", "undo A", "undo B"}));
}

// The lists given to GenerateCommand are, in order, supports to take away, symbols to show,
// supports to bring in and symbols to hide. Supports switch by visibility, symbols by their hidden
// flag, and undo reverses all four.
TEST_F(SceneUndoCommands, AGenerationSwapsSupportsAndSymbolsAndKeepsTheSupportStack) {
    ModelObject* cube = AddCube(10);
    SupportObject* old = AddSupport(cube);
    SupportObject* made = AddSupport(cube);
    SymbolObject* before = AddSymbol(cube);
    SymbolObject* after = AddSymbol(cube);
    undo->AddCommand(new QUndoCommand("AddSupport"), true);
    undo->AddCommand(new GenerateCommand(cube->GetId(), {old}, {after}, {made}, {before}), false);
    EXPECT_EQ(undo->SupportStack()->count(), 0);
    EXPECT_FALSE(old->IsVisible());
    EXPECT_TRUE(made->IsVisible());
    EXPECT_FALSE(after->IsHidden());
    EXPECT_TRUE(before->IsHidden());
    undo->Undo(false);
    EXPECT_TRUE(old->IsVisible());
    EXPECT_FALSE(made->IsVisible());
    EXPECT_FALSE(before->IsHidden());
    EXPECT_TRUE(after->IsHidden());
}

// Undoing leaves the generation on the redo side, where the next added command discards it. The
// discard deletes the supports it made and takes the id "run" off its symbols. A symbol left
// without an id is deleted too, so onlyThisRun goes and sharedRun stays with "earlier".
TEST_F(SceneUndoCommands, AGenerationDiscardedUndoneDeletesItsSupportsAndOrphanedSymbols) {
    ModelObject* cube = AddCube(10);
    SupportObject* made = AddSupport(cube);
    SupportObject* userHidden = AddSupport(cube);
    SymbolObject* onlyThisRun = AddSymbol(cube);
    SymbolObject* sharedRun = AddSymbol(cube);
    made->SetMappingId("run");
    userHidden->SetMappingId("run");
    onlyThisRun->AddMappingId("run");
    sharedRun->AddMappingId("run");
    sharedRun->AddMappingId("earlier");
    // QPointer turns null when its object is deleted, so the checks below never touch a dead
    // object.
    QPointer<SupportObject> madeAlive(made), hiddenAlive(userHidden);
    QPointer<SymbolObject> onlyAlive(onlyThisRun), sharedAlive(sharedRun);
    undo->AddCommand(
        new GenerateCommand(cube->GetId(), {}, {}, {made, userHidden}, {onlyThisRun, sharedRun}),
        false);
    undo->Undo(false);
    // The undo has already made both supports invisible, so the hidden flag, set before the
    // discard, is what tells this one from made.
    userHidden->SetHidden(true);
    undo->AddCommand(new QUndoCommand("Move"), false);
    // Deletion through deleteLater waits for an event. With no event loop running here, it is
    // delivered by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(madeAlive.isNull());
    EXPECT_FALSE(hiddenAlive.isNull()) << "a support hidden by the user is kept";
    EXPECT_TRUE(onlyAlive.isNull());
    ASSERT_FALSE(sharedAlive.isNull());
    EXPECT_EQ(sharedRun->GetMappingIds(), QList<QString>{"earlier"});
}

// Undo sets the hidden flag only on the support that was visible, and redo clears it again. The
// one that was invisible beforehand gets no flag and stays invisible through both.
TEST_F(SceneUndoCommands, ImportUndoHidesOnlyTheVisibleSupportsAndRedoShowsThoseAgain) {
    ModelObject* cube = AddCube(10);
    SupportObject* shown = AddSupport(cube);
    SupportObject* invisible = AddSupport(cube);
    invisible->SetVisible(false);
    auto* import = new VisibleCommand({cube});
    import->setText("Import");
    undo->AddCommand(import, false);
    undo->Undo(false);
    EXPECT_FALSE(cube->IsVisible());
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_TRUE(shown->IsHidden());
    EXPECT_FALSE(invisible->IsHidden());
    undo->Redo(false);
    EXPECT_TRUE(cube->IsVisible());
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(shown->IsHidden());
    EXPECT_FALSE(invisible->IsVisible());
}

// Unlike the import above, undoing a removal does not bring back the earlier visibility: a support
// that was invisible before it comes back visible.
TEST_F(SceneUndoCommands, UndoingARemovalShowsEverySupport) {
    ModelObject* cube = AddCube(10);
    SupportObject* invisible = AddSupport(cube);
    invisible->SetVisible(false);
    undo->AddCommand(new RemoveCommand({cube}), false);
    undo->Undo(false);
    EXPECT_TRUE(cube->IsVisible());
    EXPECT_TRUE(invisible->IsVisible());
}

TEST_F(SceneUndoCommands, MatrixRecordsRestoreRecordedSupportsAndLeaveNewOnesAlone) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    SupportObject* support = AddSupport(cube);
    // Taken before any change, while the cube has one support. That support is recorded and goes
    // back on undo; the one added afterwards is not, and keeps its position.
    const ModelMatrixState before = ModelMatrixState::Of(*cube);
    EXPECT_TRUE(before.recorded);
    EXPECT_EQ(before.userSupports.size(), 1);
    EXPECT_FALSE(ModelMatrixState().recorded);
    const QVector3D supportAt = support->GetBehavior()->GetPosition();
    cube->Translate({3, 0, 0});
    cube->SetScale({2, 2, 2});
    support->GetBehavior()->Translate({3, 0, 0});
    SupportObject* later = AddSupport(cube);
    later->GetBehavior()->SetPosition({9, 9, 9});
    undo->AddCommand(new MatrixChangedCommand(cube, before), false);
    undo->Undo(false);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), supportAt);
    EXPECT_EQ(later->GetBehavior()->GetPosition(), QVector3D(9, 9, 9));
    EXPECT_EQ(cube->GetBehavior()->GetRotateScaleMatrix(), before.rotateScale);
    EXPECT_EQ(cube->GetScale(), QVector3D(2, 2, 2)) << "the scale vector is not recorded";

    // A model without a recorded state goes back to the origin.
    ModelObject* other = AddCube(4, {20, 20, 0});
    undo->AddCommand(new MatrixChangedCommand(QList<ModelObject*>{other}, {}), false);
    undo->Undo(false);
    EXPECT_EQ(other->GetBehavior()->GetPosition(), QVector3D(0, 0, 0));
}
