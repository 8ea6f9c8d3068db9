#pragma once
// The cone mode: cone supports are placed and removed one by one with the
// mouse through the cone structure; leaving the mode folds the visit into
// one "Generate" step or drops the edits.
#include <QList>
#include <QString>
#include <QVector3D>

#include "Controller/Support/SupportModeBase.h"

class SupportConeStructure;

class SupportCone : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportCone* Instance();

    void AddSupports(const QString& modelId, const QList<Support_VXS>& records) override;
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId) override;
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId) override;
    void ClearPickedSymbol() override;
    void EnterMode(const QString& modelId) override;

    void DeselectAll(const QString& modelId);
    void CommitEdits(const QString& modelId);

  public slots:
    void OnAddObject(ModelObject* object);
    void OnModelStatusIsNormal();

  private:
    SupportCone();

    SupportConeStructure* cone_ = nullptr;
};
