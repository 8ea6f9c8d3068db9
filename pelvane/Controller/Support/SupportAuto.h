#pragma once
// The automatic mode: one automatic generation task per run replaces the
// model's visible supports of the point group with the library's, as one
// "Generate" step on the main undo stack that also holds the model's lift.
// A cancelled run leaves the scene as it was.
#include <QList>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Controller/Support/SupportModeBase.h"

class SupportAutoTask;
class SupportMarkStructure;
class SymbolObject;

class SupportAuto : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportAuto* Instance();

    /// True when the run was recorded; false after a cancel.
    bool Generate(const QString& modelId);
    /// Stops a running generation and waits for it.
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
    void OnGetPercentage(float percentage);
    void OnAddObject(ModelObject* object);

  private:
    SupportAuto();

    SupportAutoTask* task_ = nullptr;
    SupportMarkStructure* mark_ = nullptr;
    bool canceled_ = false;
    int foundPoints_ = 0;
    int unsupportedPoints_ = 0;
    QList<SymbolObject*> snapshot_;
    /// Ids of the supports and symbols the running generation made.
    QList<QString> made_;
};
