#pragma once
// Undo steps of single support edits on the support stack. They switch the
// visibility of existing support and symbol objects; an object leaves the
// scene only when the command that keeps it permanently invisible is
// destroyed. GUI thread only.
#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include "Controller/Support/SupportMode.h"

class ModelObject;

/// An object the user has just added. USER looks the id up among the
/// model's symbols, CONE to CONTACTAREA among its supports; any other mode,
/// or an unknown id, keeps no object.
class AddSupportCommand : public QUndoCommand {
  public:
    AddSupportCommand(const QString& modelId, const QString& objectId, SupportMode mode);
    /// Deletes the kept object when the addition is undone and it is hidden.
    ~AddSupportCommand() override;
    void undo() override;
    void redo() override;

    bool IsApplied() const { return applied_; }
    int ObjectCount() const { return objects_.size(); }

  private:
    QList<QPointer<ModelObject>> objects_;
    QString modelId_;
    bool applied_ = false;
};

/// One object to hide, such as a support that a new one replaces. Never
/// deletes it and leaves the model's box alone.
class HideSupportCommand : public QUndoCommand {
  public:
    explicit HideSupportCommand(ModelObject* object);
    void undo() override;
    void redo() override;

  private:
    QPointer<ModelObject> object_;
};

/// Objects the user removes (support marks and supports).
class RemoveSupportCommand : public QUndoCommand {
  public:
    /// The step's text: a text key, so that a window naming the step can
    /// show it in the user's language.
    static constexpr const char* kTextKey = "L_REMOVE_SUPPORT";

    RemoveSupportCommand(const QString& modelId, ModelObject* object);
    RemoveSupportCommand(const QString& modelId, const QList<ModelObject*>& objects);
    /// While in effect, deletes the hidden supports and the hidden symbols
    /// no support maps to; nothing the user hid goes.
    ~RemoveSupportCommand() override;
    void undo() override;
    void redo() override;

    bool IsRemoved() const { return removed_; }

  private:
    bool removed_ = false;
    QList<QPointer<ModelObject>> objects_;
    QString modelId_;
};
