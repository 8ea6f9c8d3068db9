#pragma once
// The automatic mode: one automatic generation task per run replaces the
// model's visible supports of the point group with the library's, as one
// "Generate" step on the main undo stack that also holds the model's lift.
// A cancelled run leaves the scene as it was. The run goes on while the
// event loop runs and ends in OnTaskFinished.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Controller/Support/SupportModeBase.h"

class SupportAutoTask;
class SupportMarkStructure;
class SupportObject;
class SymbolObject;

class SupportAuto : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportAuto* Instance();

    /// Starts a run; false when none started (one runs, or the model has no
    /// support data). A started run ends with signalGenerateFinished: true
    /// when it was recorded, false after a cancel.
    bool Generate(const QString& modelId);
    /// Asks the running generation to stop; its end restores the scene.
    void Cancel();

    /// Stored records are restored by the user mode.
    void AddSupports(const QString& modelId, const QList<Support_VXS>& records) override;
    void EnterMode(const QString& modelId) override;
    QList<SymbolObject*> GetSymbolSnapshot() const { return snapshot_; }
    /// Of the last recorded run: the points found, and those of them left
    /// without support; both 0 before any and after a cancelled one.
    int FoundPoints() const { return foundPoints_; }
    int UnsupportedPoints() const { return unsupportedPoints_; }

  public slots:
    void OnGetSymbolObject(QString modelId, Support_VXS record, QVector3D direction,
                           QString& objectId);
    void OnGetSupportObject(QString modelId, Support_VXS record, QString& objectId);
    void OnGetSupportMesh(QString modelId, QString objectId, QVector<float>* mesh);
    /// Every element (every mark) of the run in one call, each as the
    /// single-item slots make it, in order.
    void OnGetSupportObjects(QString modelId, QList<Support_VXS> records,
                             QList<QVector<float>*> meshes, QList<QString>& objectIds);
    void OnGetSymbolObjects(QString modelId, QList<Support_VXS> records,
                            QList<QVector3D> directions, QList<QVector<float>*> meshes,
                            QList<QString>& objectIds);
    void OnGetPercentage(float percentage);
    void OnAddObject(ModelObject* object);

  private slots:
    /// The end of a run, once its task has finished.
    void OnTaskFinished();

  private:
    SupportAuto();
    /// The running task was asked to stop: what it still hands over is
    /// dropped (the scene it was for may be gone).
    bool Stopping() const;

    /// Kept until the next run starts.
    SupportAutoTask* task_ = nullptr;
    SupportMarkStructure* mark_ = nullptr;
    bool canceled_ = false;
    int foundPoints_ = 0;
    int unsupportedPoints_ = 0;
    QList<SymbolObject*> snapshot_;
    /// Ids of the supports and symbols the running generation made.
    QList<QString> made_;
    /// What the running generation put aside and where the model stood
    /// before and after the task lifted it.
    QList<QPointer<SymbolObject>> released_;
    QList<QPointer<SupportObject>> old_;
    QPointer<ModelObject> model_;
    QVector3D placed_;
    QVector3D lifted_;
};
