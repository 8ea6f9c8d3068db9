#pragma once
// The scene's support controller: the current support editing mode and the
// requests of the support page. Generation and the editing modes come with
// support editing; until then generating, clearing and the mouse hand-offs
// change nothing, and putting a model's supports aside works on its support
// data. A child of the scene manager; GUI thread only.
#include <QObject>
#include <QString>
#include <QVector3D>

#include "Controller/SceneTypes.h"
#include "Controller/Support/SupportMode.h"

class ModelObject;

class SupportControl : public QObject {
    Q_OBJECT
  public:
    explicit SupportControl(QObject* parent);

    SupportMode GetMode() const { return mode_; }
    /// No effect when mode is the current one.
    void Mode(SupportMode mode, bool fromUser);
    /// True when a generation was recorded.
    bool Generate(SupportMode mode, const QString& modelId);
    void Cancel(SupportMode mode);
    bool ClearSupports(SupportMode kind, const QString& modelId);
    void ChangeContactArea(const QString& modelId, int value);
    /// Every visible support of the model gets its hidden flag and becomes
    /// invisible, and its symbols are hidden; the model's total box follows.
    void HideSupports(const QString& modelId);
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId);
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId);
    void SetExportDone(bool done) { exportDone_ = done; }
    bool IsExportDone() const { return exportDone_; }

  signals:
    void signalAddObject(ModelObject* object);
    void signalModelStatusIsNormal();
    void signalExportStlFile(QString fileName, QString modelId);
    void signalSupportObjectChanged(QString modelId);
    void signalGeneratePercentage(int percent);
    void signalAskUserChangeSupport(bool& change);
    void signalSupportPageChanged();
    void signalSupportGenerate();
    void signalSupportCanceled();

  public slots:
    void OnSelectedModel(OBJECTTYPE type);

  private:
    SupportMode mode_ = NOTSUPPORT;
    bool exportDone_ = false;
};
