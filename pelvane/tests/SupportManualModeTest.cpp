// The user (manual) mode: the question on leaving it, a cancelled leave, its
// snapshot and stored records, and its generation.
#include "SupportModesFixture.h"

using namespace supportmodes;

namespace {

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
        ASSERT_TRUE(Run(USER));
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
        // A generation the answer started ends the switch.
        EXPECT_EQ(control->IsGenerating(), c.newGeneration);
        Settled();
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
            control->Cancel(USER);
        });
    QSignalSpy canceled(control, &SupportControl::signalSupportCanceled);
    QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
    control->Mode(CONE, true);
    // The switch waits for its generation: still in the user mode.
    EXPECT_EQ(control->GetMode(), USER);
    EXPECT_FALSE(Ended(finished));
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

// Leaving the user mode with changed points starts a generation and
// returns; a mode change asked for meanwhile follows the end of that switch,
// and a Generate meanwhile is refused.
TEST_F(SupportModes, AModeChangeWhileALeaveGeneratesFollowsItsEnd) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(USER, true);
    ASSERT_NE(PlacePoint(25, 20), nullptr);
    const auto ask = QObject::connect(control, &SupportControl::signalAskUserChangeSupport,
                                      [](bool& c) { c = true; });
    QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
    control->Mode(CONE, true);
    QObject::disconnect(ask);
    ASSERT_TRUE(control->IsGenerating());
    EXPECT_EQ(control->GetMode(), USER);
    control->Mode(TREE, true);
    EXPECT_FALSE(control->Generate(USER, id));
    EXPECT_EQ(control->GetMode(), USER);
    EXPECT_TRUE(finished.isEmpty());

    EXPECT_TRUE(Ended(finished));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(control->IsGenerating());
    EXPECT_EQ(control->GetMode(), TREE);
    EXPECT_EQ(control->GetModeObject(), SupportTree::Instance());
    EXPECT_FALSE(Visible(USER).isEmpty());
    EXPECT_EQ(MainTop(), "Generate");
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

// A manual generation without a placed point reports its end, records one
// step and succeeds.
TEST_F(SupportModes, AManualGenerationWithoutPointsRecordsAnEmptySet) {
    SupportObject* earlier = AddKindSupport(USER);
    earlier->SetHidden(true);
    earlier->SetVisible(false);
    control->Mode(USER, false);
    QSignalSpy percent(control, &SupportControl::signalGeneratePercentage);
    EXPECT_TRUE(Run(USER));
    ASSERT_EQ(percent.count(), 1);
    EXPECT_EQ(percent.first().at(0).toInt(), 100);
    EXPECT_EQ(MainTop(), "Generate");
    EXPECT_FALSE(earlier->IsHidden());
    EXPECT_FALSE(earlier->IsVisible());
    undo->Undo(false);
    EXPECT_TRUE(earlier->IsVisible());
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
        ASSERT_TRUE(Run(USER));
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

}  // namespace
