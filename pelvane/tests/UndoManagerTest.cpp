/*
 * Checks the two undo stacks of the UndoManager singleton, main and support, and the
 * ProjectChangeTracker that tells whether the project differs from its last saved state. The
 * boolean passed to the manager picks the support stack when true. Commands that do nothing but
 * count themselves show when a stack deletes one, and the fixture empties both stacks around each
 * test because the manager is shared.
 */
#include "Controller/UndoRedo/UndoManager.h"

#include "Controller/UndoRedo/ProjectChangeTracker.h"

#include <gtest/gtest.h>

namespace {
// Adds one to the shared counter when built and takes one off when destroyed, so the counter tells
// how many commands the stacks still own. The counter must outlive the command.
class Counted : public QUndoCommand {
  public:
    Counted(const QString& text, int* alive) : QUndoCommand(text), alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }

  private:
    int* alive_;
};
struct Stacks : testing::Test {
    UndoManager* undo = UndoManager::Instance();
    int alive = 0;  // outlives the commands, which the fixture clears
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    void Clear() {
        undo->Clear(false);
        undo->Clear(true);
    }
};
}  // namespace

TEST_F(Stacks, LimitsDropTheOldestCommands) {
    struct Case {
        bool support;
        int limit;
    };
    for (const Case& c : {Case{false, 100}, Case{true, 10000}}) {
        // Pushes one command more than the limit, 101 for a limit of 100, so exactly one has to be
        // dropped and deleted.
        for (int i = 0; i <= c.limit; ++i) undo->AddCommand(new Counted("step", &alive), c.support);
        EXPECT_EQ(alive, c.limit) << c.limit;
        EXPECT_EQ(c.support ? undo->SupportStack()->count() : undo->MainStack()->count(), c.limit);
        undo->Clear(c.support);
        EXPECT_EQ(alive, 0);
    }
}

TEST_F(Stacks, OnlyAGenerateOnTheMainStackEmptiesTheSupportStack) {
    struct Case {
        QString text;
        bool support;
        int supportLeft;
    };
    // With five support commands in place, "Generate" on the main stack leaves 0, while on the
    // support stack it is just the sixth. The text is compared with its case.
    const Case cases[] = {
        {"Generate", false, 0}, {"generate", false, 5}, {"Generate", true, 6}, {"Move", false, 5}};
    for (const Case& c : cases) {
        Clear();
        for (int i = 0; i < 5; ++i) undo->AddCommand(new Counted("support", &alive), true);
        undo->AddCommand(new Counted(c.text, &alive), c.support);
        EXPECT_EQ(undo->SupportStack()->count(), c.supportLeft) << c.text.toStdString();
    }
}

TEST_F(Stacks, UndoRedoAndClearTouchOnlyTheChosenStack) {
    undo->AddCommand(new Counted("a", &alive), false);
    undo->AddCommand(new Counted("b", &alive), true);
    EXPECT_EQ(undo->MainStackIndex(), 1);
    undo->Undo(false);
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_TRUE(undo->CanRedo(false));
    EXPECT_TRUE(undo->CanUndo(true));
    undo->Undo(false);  // nothing left to undo
    undo->Redo(false);
    EXPECT_EQ(undo->MainStackIndex(), 1);
    undo->Clear(true);
    EXPECT_EQ(undo->SupportStack()->count(), 0);
    EXPECT_EQ(undo->MainStack()->count(), 1);
    undo->Undo(false);
    undo->AddCommand(new Counted("c", &alive), false);
    // The undone "a" is deleted by the push and "b" went with the cleared support stack, so "c"
    // alone is left.
    EXPECT_EQ(alive, 1) << "a push discards the undone command";
}

// Comparing stack positions is not enough for this. In "prup" the main stack holds one command
// both at the save and at the end, yet it is another command. With 100 commands on the stack, one
// more drops the oldest, so the position stays at 100 although the project changed.
TEST_F(Stacks, EveryEditSinceTheLastSaveReadsAsAChange) {
    // Steps: 'r' marks the project unchanged (a save), 'p' pushes a command,
    // 'u' undoes one, 'd' redoes one, 'c' clears the main stack; 'P', 'U',
    // 'D' and 'C' do the same on the support stack (single support edits).
    struct Case {
        QString steps;
        bool changed;
        const char* why;
    } cases[] = {
        {"r", false, "just saved"},
        {"rp", true, "one command"},
        {"rpu", false, "the command undone"},
        {"rpud", true, "and redone"},
        {"pru", true, "a saved command undone"},
        {"prud", false, "and redone"},
        {"prup", true, "undone and replaced by another"},
        {QString(100, 'p') + "rp", true, "at the undo limit"},
        {QString(100, 'p') + "rpu", false, "at the undo limit, undone"},
        {"rpc", false, "a new project"},
        {"rP", true, "one support edit"},
        {"rPU", false, "the support edit undone"},
        {"rPUD", true, "and redone"},
        {"PrU", true, "a saved support edit undone"},
        {"PrUD", false, "and redone"},
        {"rpP", true, "a scene edit and a support edit"},
        {"rpPu", true, "the scene edit undone, the support edit stands"},
        {"rPC", false, "the support edits given up"},
    };
    ProjectChangeTracker* tracker = ProjectChangeTracker::Instance();
    for (const Case& c : cases) {
        // Removes the commands of the case before; the tracker needs no such step, as every string
        // of steps contains an 'r'.
        Clear();
        for (const QChar step : c.steps) {
            switch (step.toLatin1()) {
                case 'r':
                    tracker->Reset();
                    break;
                case 'p':
                    undo->AddCommand(new Counted("step", &alive), false);
                    break;
                case 'u':
                    undo->Undo(false);
                    break;
                case 'd':
                    undo->Redo(false);
                    break;
                case 'c':
                    undo->Clear(false);
                    break;
                case 'P':
                    undo->AddCommand(new Counted("edit", &alive), true);
                    break;
                case 'U':
                    undo->Undo(true);
                    break;
                case 'D':
                    undo->Redo(true);
                    break;
                case 'C':
                    undo->Clear(true);
                    break;
            }
        }
        EXPECT_EQ(tracker->IsChanged(), c.changed) << c.why;
    }
}
