// The generation steps on the undo stack: what each gives back both ways,
// cancels at any phase, and the lift.
#include "SupportModesFixture.h"

using namespace supportmodes;

namespace {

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
        EXPECT_FALSE(Run(AUTO));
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
    EXPECT_FALSE(Run(USER));
    QObject::disconnect(control, nullptr, &context, nullptr);
    ASSERT_TRUE(asked);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Data()->GetSupportObjects(USER).isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), steps);
}

}  // namespace
