#pragma once
// The floor bookkeeping that a floor change alters besides positions and
// visibility: the floor map with its count and total, each floor's height
// and the floor index of the models. Added last to a floor command's group,
// so that undo and redo end with exactly the recorded floors.
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QUndoCommand>

#include "Controller/Scene/FloorControl.h"

class Floor;
class ModelObject;

struct FloorSnapshot {
    FloorControl::State state;
    QMap<Floor*, int> heights;
    QList<QPair<QPointer<ModelObject>, int>> floorIndices;

    static FloorSnapshot Of(const FloorControl& control, const QList<ModelObject*>& models);
    void RestoreTo(FloorControl& control) const;
};

/// Before as given, after recorded at construction over the same models.
class FloorStateCommand : public QUndoCommand {
  public:
    FloorStateCommand(FloorControl* control, const FloorSnapshot& before);
    void undo() override;
    void redo() override;

  private:
    QPointer<FloorControl> control_;
    FloorSnapshot before_;
    FloorSnapshot after_;
};
