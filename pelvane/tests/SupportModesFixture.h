#pragma once
// The fixtures of the support mode tests: a cube of 10 mm floating 5 mm over
// the plate in a real scene with the real support library, and the history
// of its generation steps.
#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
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
#include "testing/TimeScale.h"

namespace supportmodes {

inline const QVector3D kDown(0, 0, -1);
/// The longest a generation of the test cube may take.
inline constexpr int kRunMs = 60000;

// A cube of 10 mm floating 5 mm over the plate, so supports reach down.
struct SupportModes : sceneedit::SceneEditFixture {
    SupportControl* control = nullptr;
    ModelObject* cube = nullptr;
    QString id;
    int printerType = PRINTER_NONE;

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
        // A run a failed check left behind ends before the scene goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !control->IsGenerating(); },
                                    jov::testing::ScaledMs(kRunMs)));
        control->Mode(NOTSUPPORT, false);
        SupportEntrySnapshot().clear();
        undo->Clear(false);
        undo->Clear(true);
        PrinterSetting::Instance().SetPrinterType(printerType);
        SceneEditFixture::TearDown();
    }
    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), id); }

    /// Starts a generation of mode for the cube and waits for its end;
    /// whether it was recorded.
    bool Run(SupportMode mode) {
        QSignalSpy finished(control, &SupportControl::signalGenerateFinished);
        if (!control->Generate(mode, id)) return false;
        return Ended(finished);
    }
    /// Waits for the end a spy on signalGenerateFinished will see; whether
    /// that run was recorded.
    static bool Ended(QSignalSpy& finished) {
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, jov::testing::ScaledMs(kRunMs))) {
            ADD_FAILURE() << "the generation did not end";
            return false;
        }
        return finished.first().at(1).toBool();
    }
    /// Waits until no generation of the control runs (a mode switch's).
    void Settled() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !control->IsGenerating(); },
                                    jov::testing::ScaledMs(kRunMs)))
            << "the generation did not end";
    }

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

// A stored cone of kind 9 standing at (x, y), unturned.
inline Support_VXS StoredCone(float x, float y) {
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
        return Run(AUTO);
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
        return Run(USER);
    }
    /// Points placed in the user mode and generated; undone, the step gives
    /// back the points placed when the mode was entered (none).
    bool PlaceTwoAndGenerate() {
        before << State();
        control->Mode(USER, true);
        if (!PlacePoint(25, 20) || !PlacePoint(28, 18)) return false;
        return Run(USER);
    }
};

}  // namespace supportmodes
