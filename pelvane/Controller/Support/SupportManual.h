#pragma once
// The user-support mode: support points are placed with the mouse through
// its mark structure and turned into supports by a manual generation task;
// the points that count as placed are kept as a snapshot to tell changes.
// A generation goes on while the event loop runs and ends in
// OnTaskFinished.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Controller/Support/SupportModeBase.h"

class SupportManualTask;
class SupportMarkStructure;
class SupportObject;
class SymbolObject;

class SupportManual : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportManual* Instance();

    /// Starts building the user supports from the flagged symbols; false
    /// when nothing started (one runs, or the model has no support data). A
    /// started run ends with signalGenerateFinished: true when it was
    /// recorded, false when it was cancelled.
    bool Generate(const QString& modelId);
    /// Asks the running generation to stop; its end restores the scene.
    void Cancel();
    bool HasSymbolChanges(const QString& modelId) const;
    /// Brings the symbols of the kind group back to the snapshot.
    void RevertSymbols(SupportMode kind, const QString& modelId, bool show);
    QList<SymbolObject*> GetSymbolSnapshot() const { return snapshot_; }

    void AddSupports(const QString& modelId, const QList<Support_VXS>& records) override;
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId) override;
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId) override;
    void ClearPickedSymbol() override;
    void EnterMode(const QString& modelId) override;

  public slots:
    void OnGetSupportObject(QString modelId, Support_VXS record, QString& objectId);
    void OnGetSupportMesh(QString modelId, QString objectId, QVector<float>* mesh);
    void OnGetPercentage(float percentage);
    void OnAddObject(ModelObject* object);
    void OnModelStatusIsNormal();

  private slots:
    /// The end of a run, once its task has finished.
    void OnTaskFinished();

  private:
    SupportManual();
    /// The running task was asked to stop: what it still hands over is
    /// dropped (the scene it was for may be gone).
    bool Stopping() const;
    /// Records the run as one "Generate" step; created and used are what it
    /// made and the points it used.
    void Record(const QList<SupportObject*>& unhidden, const QList<SupportObject*>& created,
                const QList<SymbolObject*>& used);

    /// Kept until the next run starts.
    SupportManualTask* task_ = nullptr;
    SupportMarkStructure* mark_ = nullptr;
    bool canceled_ = false;
    QList<SymbolObject*> snapshot_;
    /// Ids of the supports the running generation made.
    QList<QString> made_;
    /// The supports the running generation took the hidden flag from, and
    /// the mapping id of what it makes.
    QList<QPointer<SupportObject>> unhidden_;
    QString mappingId_;
};
