// The automatic mode: its generation lands in the GUI thread, waits for the
// export, ends on a failed export and restores on a cancel; Generate and
// Cancel return at once.
#include "SupportModesFixture.h"

using namespace supportmodes;

namespace {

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
    ASSERT_TRUE(Run(AUTO));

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
    EXPECT_TRUE(Run(AUTO));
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
    EXPECT_FALSE(Run(AUTO));
    EXPECT_TRUE(Visible(AUTO).isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_FALSE(control->IsGenerated());
    QObject::disconnect(failed);
    control->SetExportDone();
    EXPECT_TRUE(Run(AUTO));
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
    EXPECT_FALSE(Run(AUTO));
    EXPECT_TRUE(old->IsVisible());
    EXPECT_TRUE(earlierPoint->IsHidden());
    EXPECT_FALSE(earlierPoint->IsVisible());
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_FALSE(control->IsGenerated());
}

// Generate starts the run and returns: the task's calls are all served from
// the event loop afterwards, a second Generate meanwhile is refused, and the
// end comes as one signal.
TEST_F(SupportModes, GenerateReturnsBeforeItsTaskServesACall) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(AUTO, true);
    bool returned = false;
    int callsBeforeReturn = 0;
    QObject context;
    QObject::connect(control, &SupportControl::signalGeneratePercentage, &context, [&] {
        if (!returned) ++callsBeforeReturn;
    });
    QObject::connect(control, &SupportControl::signalAddObject, &context, [&] {
        if (!returned) ++callsBeforeReturn;
    });
    QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
    control->SetExportDone();
    const int steps = undo->MainStackIndex();
    ASSERT_TRUE(control->Generate(AUTO, id));
    returned = true;
    EXPECT_TRUE(control->IsGenerating());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(undo->MainStackIndex(), steps);
    EXPECT_FALSE(control->Generate(AUTO, id)) << "a second run while one runs";
    EXPECT_FALSE(control->Generate(USER, id));

    EXPECT_TRUE(Ended(finished));
    EXPECT_EQ(callsBeforeReturn, 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().at(0).toString(), id);
    EXPECT_FALSE(control->IsGenerating());
    EXPECT_FALSE(SupportAuto::Instance()->IsGenerating());
    EXPECT_EQ(undo->MainStackIndex(), steps + 1);
    EXPECT_FALSE(Visible(AUTO).isEmpty());
}

// Cancel asks the running task to stop and returns while it still runs; the
// run's end then leaves the scene as it found it. A cancel while the run
// waits for its export ends the run there, without a task.
TEST_F(SupportModes, ACancelReturnsAtOnceAndTheEndRestoresTheScene) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* old = AddKindSupport(AUTO);
    control->Mode(AUTO, true);
    const QVector3D position = cube->GetBehavior()->GetPosition();
    bool runningAfterCancel = false;
    bool cancelAsked = false;
    QObject context;
    QObject::connect(control, &SupportControl::signalGeneratePercentage, &context, [&](int) {
        if (cancelAsked) return;
        cancelAsked = true;
        control->Cancel(AUTO);
        runningAfterCancel = SupportAuto::Instance()->IsGenerating();
    });
    QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
    control->SetExportDone();
    ASSERT_TRUE(control->Generate(AUTO, id));
    EXPECT_FALSE(Ended(finished));
    QObject::disconnect(control, nullptr, &context, nullptr);
    ASSERT_TRUE(cancelAsked);
    EXPECT_TRUE(runningAfterCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Visible(AUTO), QList<SupportObject*>{old});
    EXPECT_EQ(Data()->GetSupportObjects(AUTO).size(), 1);
    EXPECT_TRUE(Data()->GetSymbolObjects(AUTO).isEmpty());
    EXPECT_EQ(cube->GetBehavior()->GetPosition(), position);
    EXPECT_EQ(undo->MainStackIndex(), 0);

    // Cancelled while the export runs: no task starts once it has ended.
    finished.clear();
    QSignalSpy percent(control, &SupportControl::signalGeneratePercentage);
    ASSERT_TRUE(control->Generate(AUTO, id));
    control->Cancel(AUTO);
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty()) << "the run waits for its export";
    control->SetExportDone();
    EXPECT_FALSE(Ended(finished));
    EXPECT_TRUE(percent.isEmpty());
    EXPECT_FALSE(SupportAuto::Instance()->IsGenerating());
    EXPECT_EQ(Visible(AUTO), QList<SupportObject*>{old});
    EXPECT_EQ(undo->MainStackIndex(), 0);
    EXPECT_FALSE(control->IsExportDone());
}

}  // namespace
