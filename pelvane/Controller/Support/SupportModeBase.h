#pragma once
// The common base of the support editing modes: the hooks the support
// control drives while a mode is current, the signals it relays to the
// scene, and clearing one kind group of a model as one undo step. Every
// mode is a process-wide object; GUI thread only. A mode that generates
// starts a run and returns; the run ends in the event loop with
// signalGenerateFinished.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector3D>

#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportStrucutreBase.h"

class ModelObject;
class SupportObject;

class SupportModeBase : public QObject {
    Q_OBJECT
  public:
    /// Rebuilds the mode's supports from stored records; each mode keeps the
    /// record types it restores.
    virtual void AddSupports(const QString& modelId, const QList<Support_VXS>& records) = 0;
    virtual void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                           const QString& hitId);
    virtual void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                            const QString& hitId);
    /// Drops the preview that follows the mouse.
    virtual void ClearPickedSymbol();
    /// The mode becomes current for the model.
    virtual void EnterMode(const QString& modelId);

    /// Hides the visible symbols and supports of the kind group of the model
    /// (the mouse preview excepted) as one group on the symbol-edit stack,
    /// pushed also when empty. True when anything was visible.
    static bool ClearSupports(SupportMode kind, const QString& modelId);

    QString GetModelId() const { return modelId_; }
    /// From a started generation until its signalGenerateFinished.
    bool IsGenerating() const { return generating_; }

  signals:
    void signalAddObject(ModelObject* so);
    void signalModelStatusIsNormal();
    void signalHeightTooShort();
    void signalGeneratePercentage(int percentage);
    void signalSupportChanged();
    /// The run a Generate started has ended; generated is false when it was
    /// cancelled and left the scene as it found it.
    void signalGenerateFinished(const QString& modelId, bool generated);

  protected:
    SupportModeBase() = default;
    /// Ends the current run: emits signalGenerateFinished for runModelId_.
    void EndRun(bool generated);
    /// The same from the event loop, for a run that ends as it starts.
    void EndRunLater(bool generated);
    /// Ends an editing visit of the tree or cone group: one "Generate" group
    /// on the main stack when the visible supports differ from the entry
    /// snapshot, otherwise the symbol-edit stack is cleared. The group also
    /// gives every trunk of branchListsBefore whose list changed its list
    /// back on undo, and the current one on redo.
    static void CommitGroupEdits(SupportMode group, const QString& modelId,
                                 const QHash<QString, QList<QString>>& branchListsBefore = {});

    QString modelId_;
    /// The model of the current or last run.
    QString runModelId_;
    bool generating_ = false;
};

/// The supports of the tree or cone group that were visible when the tree or
/// cone mode was last entered; shared by both modes and read by the
/// structures when they remove a support.
inline QList<SupportObject*>& SupportEntrySnapshot() {
    return PreEditSupportList();
}
