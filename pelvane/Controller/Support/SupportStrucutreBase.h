#pragma once
// The per-kind workers behind hand editing of supports. A structure lets a
// provisional support (a support-point symbol for user supports) follow the
// pointer over the underside of a model, commits it on a press, highlights
// an existing one under the pointer and removes it on a press; each commit
// and removal is one step on the support-edit undo stack. Every object a
// structure makes is announced with signalAddObject once it is registered
// and before its mesh is attached. The class name keeps the system's
// spelling. GUI thread only.
#include <QObject>
#include <QString>
#include <QVector3D>

#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"

class ModelObject;
class SupportObject;
class SymbolObject;

class SupportStrucutreBase : public QObject {
    Q_OBJECT
  public:
    explicit SupportStrucutreBase(QObject* parent = nullptr);

    /// NOTSUPPORT here; each kind names its own mode.
    virtual SupportMode GetSupportMode() const;
    /// Makes an object at a picked point of the model modelId names; its id,
    /// or an empty id when nothing was made.
    virtual QString AddAtPoint(const QVector3D& point, const QVector3D& normal, double contactSize,
                               bool editing) = 0;
    /// Makes a support of modelId from a stored record; its id, or empty.
    virtual QString AddFromRecord(const QString& modelId, Support_VXS record, bool editing) = 0;
    /// Changes which tree trunk of modelId is selected.
    virtual void SelectTrunk(const QString& modelId, const QString& id) = 0;

    /// Hover: highlights the object under the pointer, or remakes the
    /// provisional object where the surface faces down.
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId);
    /// Commits the provisional object or removes a highlighted one (one undo
    /// step each); in branch mode a trunk press changes the selected trunk.
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId);
    /// Deletes the provisional object, if it still is one.
    void ClearEditingObject();
    /// Un-highlights every hovered object of the structure's group.
    void ClearHover();
    /// The visible support (symbol) of id in the group of mode of the current
    /// model; null when there is none.
    SupportObject* FindVisibleSupport(SupportMode mode, const QString& id) const;
    SymbolObject* FindVisibleSymbol(SupportMode mode, const QString& id) const;
    /// Removes one support or symbol of the current model as one undo step;
    /// a support that was visible when the editing began is only hidden.
    void RemoveObject(const QString& id);

    QString GetModelId() const { return modelId; }
    void SetModelId(const QString& id) { modelId = id; }
    QString GetEditingId() const { return editingId; }

  signals:
    void signalAddObject(ModelObject* so);
    void signalModelStatusIsNormal();

  protected:
    /// The registry of the current model; null when it is not registered.
    SupportData* Data() const;
    /// Recomputes the current model's total box.
    void UpdateModelBox() const;

    QString modelId;
    QString editingId;

  private:
    void Commit(ModelObject* object, const QString& id, SupportMode commandMode, bool announce);
};

/// The supports of the cone (cone mode) or tree group (tree mode) that were
/// visible when that mode's editing began. The editing modes fill it; the
/// structures only test membership. GUI thread only.
QList<SupportObject*>& PreEditSupportList();
