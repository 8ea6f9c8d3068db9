#pragma once
// Undo commands of the scene. No command deletes or re-creates an object on
// undo or redo: removing hides, undoing shows the same object again. An
// object is deleted only when the command that hid it for good is destroyed.
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVector3D>

class ModelObject;
class SupportObject;
class SymbolObject;

/// One support or symbol object inside a model's recorded state. The flag is
/// the visibility of a support and the hidden flag of a symbol.
struct ObjectMatrixState {
    QMatrix4x4 rotateScale;
    QVector3D position;
    bool flag = false;
};

/// One model's transform and its supports' and symbols' states as recorded
/// for undo. Base matrix, centre and scale vector are not recorded.
struct ModelMatrixState {
    QMatrix4x4 rotateScale;
    QVector3D position;
    bool recorded = false;
    QMatrix4x4 rotation;
    QMap<QString, ObjectMatrixState> userSupports;
    QMap<QString, ObjectMatrixState> treeSupports;
    QMap<QString, ObjectMatrixState> coneSupports;
    QMap<QString, ObjectMatrixState> userSymbols;
    QMap<QString, ObjectMatrixState> treeSymbols;
    QMap<QString, ObjectMatrixState> coneSymbols;

    /// The present state of model and of its supports and symbols.
    static ModelMatrixState Of(const ModelObject& model);
    /// Supports, symbols, then position, rotate/scale and rotation back onto
    /// model; objects without an entry are left as they are.
    void RestoreTo(ModelObject& model) const;
};

/// One support generation of one model: which supports and symbols it
/// replaced and made. Objects are held guarded, so a step never touches an
/// object that another step deleted. Destroyed, it deletes the side that can
/// no longer come back.
class GenerateCommand : public QUndoCommand {
  public:
    /// symbolsBefore lose the hidden flag while the step is in effect and
    /// get it back when it is undone; symbolsAfter the other way round.
    GenerateCommand(const QString& modelId, const QList<SupportObject*>& supportsBefore,
                    const QList<SymbolObject*>& symbolsBefore,
                    const QList<SupportObject*>& supportsAfter,
                    const QList<SymbolObject*>& symbolsAfter);
    ~GenerateCommand() override;
    /// The symbols of the generation's kind group: each of them that is in
    /// neither list is without the hidden flag on both sides of the step, so
    /// undo and redo give back exactly the placed points of each side.
    void SetSymbolGroup(const QList<SymbolObject*>& group);
    void undo() override;
    void redo() override;

  private:
    void UpdateModelBox() const;
    /// Flags the symbols of placed, clears the flag of every other symbol
    /// the step knows.
    void PlaceSymbols(const QList<QPointer<SymbolObject>>& placed,
                      const QList<QPointer<SymbolObject>>& others) const;
    QList<QPointer<SymbolObject>> symbolsBefore_;
    QList<QPointer<SymbolObject>> symbolsAfter_;
    QList<QPointer<SymbolObject>> symbolGroup_;
    QList<QPointer<SupportObject>> supportsBefore_;
    QList<QPointer<SupportObject>> supportsAfter_;
    QString modelId_;
    bool undone_ = false;
};

/// The transform change of some models: before as given, after recorded at
/// construction, so the caller changes the models first. A model without a
/// state goes back to the identity at the origin.
class MatrixChangedCommand : public QUndoCommand {
  public:
    MatrixChangedCommand(ModelObject* model, const ModelMatrixState& before);
    MatrixChangedCommand(const QList<ModelObject*>& models,
                         const QMap<QString, ModelMatrixState>& before);
    void undo() override;
    void redo() override;
    /// Takes the "after" states again from the models as they stand now.
    void RecordAfter();

  private:
    void Restore(const QMap<QString, ModelMatrixState>& states);
    QList<ModelObject*> models_;
    QMap<QString, ModelMatrixState> before_;
    QMap<QString, ModelMatrixState> after_;
};

/// A model moved to a new position by a step of support editing (the lift
/// of an automatic generation): after while in effect, before when undone.
class ModelPositionCommand : public QUndoCommand {
  public:
    ModelPositionCommand(ModelObject* model, const QVector3D& before, const QVector3D& after);
    void undo() override;
    void redo() override;

  private:
    void Apply(const QVector3D& position) const;
    QPointer<ModelObject> model_;
    QVector3D before_;
    QVector3D after_;
};

/// A group of commands, owned; undo and redo both run the children in the
/// order they were added.
class MultiCommand : public QUndoCommand {
  public:
    MultiCommand() = default;
    ~MultiCommand() override;
    void AddCommand(QUndoCommand* command);
    int Count() const { return children_.size(); }
    void undo() override;
    void redo() override;

  private:
    QList<QUndoCommand*> children_;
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
    void Apply(bool visible);
    QList<ModelObject*> models_;
    bool shown_ = false;
};

/// Models deleted by the user; deleted for good with the command when it is
/// destroyed done. Also hides and shows objects around support editing
/// without being pushed.
class RemoveCommand : public QUndoCommand {
  public:
    explicit RemoveCommand(const QList<ModelObject*>& objects, QUndoCommand* parent = nullptr);
    ~RemoveCommand() override;
    void undo() override;
    void redo() override;
    bool IsRemoved() const { return removed_; }
    /// Drops the object of id (it is being deleted elsewhere).
    void Forget(const QString& id);
    /// Drops every object: destroyed, the command then deletes nothing.
    void Disown();

  private:
    void Apply(bool visible);
    bool removed_ = false;
    QList<ModelObject*> objects_;
};
