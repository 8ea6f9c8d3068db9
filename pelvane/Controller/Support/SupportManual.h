#pragma once
// The user-support mode: support points are placed with the mouse through
// its mark structure and turned into supports by a manual generation task;
// the points that count as placed are kept as a snapshot to tell changes.
#include <QList>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Controller/Support/SupportModeBase.h"

class SupportManualTask;
class SupportMarkStructure;
class SymbolObject;

class SupportManual : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportManual* Instance();

    /// Builds the user supports from the flagged symbols; false when the
    /// generation was cancelled.
    bool Generate(const QString& modelId);
    /// Stops a running generation and waits for it.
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

  private:
    SupportManual();

    SupportManualTask* task_ = nullptr;
    SupportMarkStructure* mark_ = nullptr;
    bool canceled_ = false;
    QList<SymbolObject*> snapshot_;
    /// Ids of the supports the running generation made.
    QList<QString> made_;
};
