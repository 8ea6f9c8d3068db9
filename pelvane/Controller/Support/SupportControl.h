#pragma once
// The controller of the support page: the current support editing mode and
// the steps that leaving and entering a mode run, generation for a model
// (with the model export the automatic mode waits for), clearing and
// putting aside supports, the pointer hand-offs to the current mode, and
// supports that project files bring along. It creates no support object
// itself; it relays the modes' signals to the scene. A child of the scene
// manager; GUI thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <QVector3D>

#include "Controller/SceneTypes.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"

class ModelObject;
class SupportModeBase;
class SymbolObject;

namespace MeshIOInOut {
class ConeReader;
class CylinderReader;
class TreeReader;
}  // namespace MeshIOInOut

class SupportControl : public QObject {
    Q_OBJECT
  public:
    /// parent is the scene manager, whose selection the control follows.
    explicit SupportControl(QObject* parent);

    /// True when the result was recorded.
    bool Generate(SupportMode mode, const QString& modelId);
    /// No effect when mode is the current one. fromUser runs the closing
    /// step of the mode that is left.
    void Mode(SupportMode mode, bool fromUser);
    /// Stops a running AUTO or USER generation; other modes are ignored.
    void Cancel(SupportMode mode);
    bool ClearSupports(SupportMode kind, const QString& modelId);
    /// Puts the model's supports aside; its symbols end invisible and
    /// unflagged.
    void HideSupports(const QString& modelId);
    /// Supports of a project package: every mode keeps its record types.
    void ImportSupports(const QList<Support_VXS>& records, const QString& modelId);
    /// Supports of a legacy project file, relative to the model offset.
    void LoadConeSupports(const MeshIOInOut::ConeReader* reader, const QString& modelId,
                          const QVector3D& offset);
    void LoadManualSupports(const MeshIOInOut::CylinderReader* reader, const QString& modelId,
                            const QVector3D& offset);
    void LoadTreeSupports(const MeshIOInOut::TreeReader* reader, const QString& modelId,
                          const QVector3D& offset);
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId);
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId);
    void ChangeContactArea(const QString& modelId, int value);
    /// Brings back (show) or puts aside the supports, respectively the
    /// symbols, of one kind group. Not recorded for undo.
    void ShowSupports(SupportMode kind, const QString& modelId, bool show);
    void ShowSymbols(SupportMode kind, const QString& modelId, bool show);

    SupportMode GetMode() const { return mode_; }
    /// The scene reports that the export Generate asked for has ended.
    void SetExportDone(bool done = true) { exportDone_ = done; }
    /// The scene reports that an export failed: a generation waiting for
    /// its export ends without generating.
    void SetExportFailed();
    bool IsExportDone() const { return exportDone_; }
    bool IsGenerated() const { return generated_; }
    bool IsSkipEntry() const { return skipEntry_; }
    SupportModeBase* GetModeObject() const { return modeObject_; }
    QList<QString> GetSelectedIds() const { return selectedIds_; }

  signals:
    void signalAddObject(ModelObject* so);
    void signalModelStatusIsNormal();
    void signalExportStlFile(QString fileName, QString modelID);
    void signalSupportObjectChanged(QString modelID);
    void signalGeneratePercentage(int percentage);
    void signalAskUserChangeSupport(bool& isChange);
    void signalSupportPageChanged();
    void signalSupportGenerate();
    void signalSupportCanceled();

  public slots:
    void OnAddObject(ModelObject* so);
    void OnModelStatusIsNormal();
    void OnModelVisibleChanged(QString soID, OBJECTTYPE type, bool bDraw);
    void OnGeneratePercentage(int percentage);
    void OnSelectedModel(OBJECTTYPE type);
    void OnSupportChanged();

  private:
    QString SelectedModel() const;
    /// The closing step of the current mode; false when a cancelled
    /// generation ended the switch.
    bool LeaveMode(SupportMode newMode);
    /// Shows the symbols that are still flagged and clears their flag.
    void BringBack(const QList<SymbolObject*>& symbols, const QString& modelId);

    SupportModeBase* modeObject_ = nullptr;
    bool exportDone_ = false;
    bool waitingForExport_ = false;
    bool exportFailed_ = false;
    bool generated_ = false;
    bool skipEntry_ = false;
    SupportMode mode_ = NOTSUPPORT;
    QList<QString> selectedIds_;
    bool contactAreaConnected_ = false;
};
