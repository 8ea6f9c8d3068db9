#pragma once
// Contact-area editing: the user picks a cone, a tree branch or a tree trunk
// and changes how large its contact with the model is. Each change replaces
// the picked support (for a trunk, every branch attached to it) by a new one
// with the new contact size, as one step on the support-edit stack; leaving
// the mode with the changes kept folds the net change into one "Generate"
// step on the main stack. One process-wide instance, driven by the support
// controller. GUI thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Controller/Support/SupportData.h"

class ModelObject;

class SupportContactArea : public QObject {
    Q_OBJECT
  public:
    /// Made on first use; never destroyed.
    static SupportContactArea* Instance();

    /// Remembers the model's visible cone and tree supports.
    void BeginEditing(const QString& modelId);
    /// Picks hitId as the target of the next change and selects what it
    /// changes (a trunk selects its branches, not itself).
    void MousePress(const QString& modelId, const QString& hitId);
    /// A support that became visible (an undone change) is selected again
    /// and, for a cone or branch, becomes the target.
    void VisibilityChanged(const QString& modelId, const QString& objectId, bool visible);
    /// value in tenths of a millimetre.
    void ChangeContactArea(const QString& modelId, int value);
    /// Pushes one "Generate" step when the visible supports changed since
    /// BeginEditing.
    void EndEditing(const QString& modelId);

    /// A cone like old with the new contact size; its id.
    QString RecreateCone(const QString& modelId, const Support_VXS& old, double contactSize);
    /// A branch like old with the new contact size; its id.
    QString RecreateBranch(const QString& modelId, const Support_VXS& old, double contactSize);

    QString GetSelectedId() const { return selectedId; }
    /// The supports remembered by BeginEditing that still exist.
    QList<ModelObject*> GetSnapshot() const;

  signals:
    void signalAddObject(ModelObject* so);

  private:
    SupportContactArea() = default;

    QString selectedId;
    QList<QPointer<ModelObject>> snapshot;
    /// The trunks' branch-id lists when the editing began, by trunk id, so
    /// that undoing the "Generate" step links the old branches again.
    QHash<QString, QList<QString>> branchListsBefore;
};
