#pragma once
// The controller of the support page: the current support editing mode and
// the steps that leaving and entering a mode run, generation for a model
// (with the model export the automatic mode waits for), clearing and
// putting aside supports, the pointer hand-offs to the current mode, and
// supports that project files bring along. It creates no support object
// itself; it relays the modes' signals to the scene. A child of the scene
// manager; GUI thread only.
//
// A generation is a run: Generate starts it (the export the automatic mode
// waits for, then the mode's task) and returns; the run ends in the event
// loop with signalGenerateFinished. One run at a time: a Generate while one
// runs is refused. Leaving the user mode with changed points also starts a
// run; the mode switch ends with it. A mode change the user asks for while
// any run goes on follows at its end.
#include <QList>
#include <QObject>
#include <QPointer>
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

    /// Starts a run for the model; false when refused because one runs.
    /// signalGenerateFinished follows, never before Generate returned.
    bool Generate(SupportMode mode, const QString& modelId);
    /// From a started run until its signalGenerateFinished.
    bool IsGenerating() const { return run_ != NONE; }
    /// No effect when mode is the current one. fromUser runs the closing
    /// step of the mode that is left. While the run of a switch goes on,
    /// the last mode asked for is taken once it has ended.
    void Mode(SupportMode mode, bool fromUser);
    /// Asks a running AUTO or USER generation to stop (an AUTO run that
    /// still waits for its export ends there); other modes are ignored.
    /// The run ends as cancelled.
    void Cancel(SupportMode mode);
    /// Asks the run in flight, whatever it is for, to stop: it ends as
    /// cancelled, and from now on its task touches nothing of the scene, so
    /// the scene may go before that end. No effect without a run.
    void StopRun();
    bool ClearSupports(SupportMode kind, const QString& modelId);
    /// Puts the model's supports aside; its symbols end invisible and
    /// unflagged.
    void HideSupports(const QString& modelId);
    /// Supports of a project package: every mode keeps its record types.
    void ImportSupports(const QList<Support_VXS>& records, const QString& modelId);
    /// Supports of a legacy project file, relative to the model offset. The
    /// manual ones are generated: true when that run started; the control
    /// leaves the user mode at its end, before signalGenerateFinished.
    void LoadConeSupports(const MeshIOInOut::ConeReader* reader, const QString& modelId,
                          const QVector3D& offset);
    bool LoadManualSupports(const MeshIOInOut::CylinderReader* reader, const QString& modelId,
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
    /// The scene reports that the export Generate asked for has ended; a
    /// run waiting for it goes on from the event loop.
    void SetExportDone(bool done = true);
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
    /// A run has ended: generated is false when it was cancelled, its export
    /// failed or its mode refused it; the scene is then as before it.
    void signalGenerateFinished(const QString& modelId, bool generated);

  public slots:
    void OnAddObject(ModelObject* so);
    void OnModelStatusIsNormal();
    void OnModelVisibleChanged(QString soID, OBJECTTYPE type, bool bDraw);
    void OnGeneratePercentage(int percentage);
    void OnSelectedModel(OBJECTTYPE type);
    void OnSupportChanged();

  private:
    /// What the current run is for.
    enum Run { NONE, GENERATE, LOAD, LEAVE };

    QString SelectedModel() const;
    /// The closing step of the current mode; false when the switch ended
    /// there (a refused generation) or goes on at the end of the run it
    /// started.
    bool LeaveMode(SupportMode newMode);
    /// The rest of a switch to mode after the closing step.
    void EnterMode(SupportMode mode);
    /// A switch whose generation did not record: the user mode's points
    /// come back and the control is in newMode without its opening step.
    void AbandonLeave(SupportMode newMode, const QString& modelId);
    bool StartRun(Run run, SupportMode mode, const QString& modelId);
    /// The export an AUTO run waited for has ended (or it was cancelled).
    void OnExportEnded();
    /// Puts the symbols aside and starts the mode's task.
    void StartTask();
    /// Ends a GENERATE or LOAD run and tells the callers.
    void EndRun(bool generated);
    void OnModeFinished(const QString& modelId, bool generated);
    void TakeDeferredMode();
    /// Shows the symbols that are still flagged and clears their flag.
    void BringBack(const QList<SymbolObject*>& symbols, const QString& modelId);

    SupportModeBase* modeObject_ = nullptr;
    Run run_ = NONE;
    SupportMode runMode_ = NOTSUPPORT;
    QString runModel_;
    /// The mode whose task the run waits for; null before it started.
    SupportModeBase* runObject_ = nullptr;
    /// The symbols the run put aside; a run that did not record brings
    /// them back.
    QList<QPointer<SymbolObject>> runPlaced_;
    bool runCanceled_ = false;
    /// The mode a LEAVE run's switch goes to.
    SupportMode leaveTarget_ = NOTSUPPORT;
    bool deferredMode_ = false;
    SupportMode deferredTarget_ = NOTSUPPORT;
    bool deferredFromUser_ = false;
    bool exportDone_ = false;
    bool waitingForExport_ = false;
    bool exportFailed_ = false;
    bool generated_ = false;
    bool skipEntry_ = false;
    SupportMode mode_ = NOTSUPPORT;
    QList<QString> selectedIds_;
    bool contactAreaConnected_ = false;
};
