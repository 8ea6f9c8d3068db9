/*
 * Records the floor state, floor heights and model floor indices, and puts them back on undo and
 * redo. The caller takes the before snapshot ahead of the change and builds the command after it,
 * since the constructor reads the current state as the after side.
 */
#include "Controller/UndoRedo/FloorCommands.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/Floor.h"

FloorSnapshot FloorSnapshot::Of(const FloorControl& control, const QList<ModelObject*>& models) {
    FloorSnapshot snapshot;
    snapshot.state = control.GetState();
    for (Floor* floor : control.AllFloors()) snapshot.heights.insert(floor, floor->Height());
    for (ModelObject* model : models) {
        snapshot.floorIndices.append(
            qMakePair(QPointer<ModelObject>(model), model->GetFloorIndex()));
    }
    return snapshot;
}

void FloorSnapshot::RestoreTo(FloorControl& control) const {
    control.RestoreState(state);
    for (auto it = heights.constBegin(); it != heights.constEnd(); ++it) {
        // The key is looked up by address first, so a floor that is gone is skipped without being
        // dereferenced.
        if (control.AllFloors().contains(it.key())) it.key()->SetHeight(it.value());
    }
    for (const auto& entry : floorIndices) {
        if (entry.first) entry.first->SetFloorIndex(entry.second);
    }
}

FloorStateCommand::FloorStateCommand(FloorControl* control, const FloorSnapshot& before)
    : control_(control), before_(before) {
    // Both snapshots cover the same models; a QPointer turns null when its model is deleted, and
    // such entries are left out.
    QList<ModelObject*> models;
    for (const auto& entry : before.floorIndices) {
        if (entry.first) models.append(entry.first);
    }
    after_ = FloorSnapshot::Of(*control, models);
}

void FloorStateCommand::undo() {
    if (control_) before_.RestoreTo(*control_);
}

void FloorStateCommand::redo() {
    if (control_) after_.RestoreTo(*control_);
}
