#pragma once
// Undo commands of the scene. No command deletes or re-creates an object on
// undo or redo: removing hides, undoing shows the same object again. An
// object is deleted only when the command that hid it for good is destroyed.
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QString>
#include <QUndoCommand>
#include <QVector3D>

class ModelObject;

/// One model's transform as recorded for undo.
struct ModelMatrixState {
    QMatrix4x4 rotateScale;
    QVector3D position;
    bool recorded = false;
    QMatrix4x4 rotation;

    static ModelMatrixState Of(const ModelObject& model);
    /// Position, rotate/scale and rotation back onto model.
    void RestoreTo(ModelObject& model) const;
};

/// The transform change of some models: before as given, after recorded at
/// construction. A model without a state goes back to the identity.
class MatrixChangedCommand : public QUndoCommand {
  public:
    MatrixChangedCommand(const QList<ModelObject*>& models,
                         const QMap<QString, ModelMatrixState>& before);
    void undo() override;
    void redo() override;

  private:
    void Restore(const QMap<QString, ModelMatrixState>& states);
    QList<ModelObject*> models_;
    QMap<QString, ModelMatrixState> before_;
    QMap<QString, ModelMatrixState> after_;
};

/// Models that came into the scene (an import or a paste); deleted with the
/// command when it is destroyed undone.
class VisibleCommand : public QUndoCommand {
  public:
    explicit VisibleCommand(const QList<ModelObject*>& models);
    ~VisibleCommand() override;
    void undo() override;
    void redo() override;

  private:
    QList<ModelObject*> models_;
    bool shown_ = false;
};

/// Models deleted by the user; deleted for good with the command when it is
/// destroyed done.
class RemoveCommand : public QUndoCommand {
  public:
    explicit RemoveCommand(const QList<ModelObject*>& objects, QUndoCommand* parent = nullptr);
    ~RemoveCommand() override;
    void undo() override;
    void redo() override;

  private:
    bool removed_ = false;
    QList<ModelObject*> objects_;
};
