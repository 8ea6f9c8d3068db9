/*
 * Steers the support modes: one mode is current and at most one generation runs. StartRun begins a
 * generation, in the automatic mode after waiting for the STL export; StartTask hands it to the
 * mode object, and OnModeFinished or a queued call brings it to EndRun. Mode leaves the old mode
 * through LeaveMode and enters the new one through EnterMode; a switch that has to wait for a run
 * is kept for TakeDeferredMode. The mark set by SetHidden tells objects put aside for later from
 * those that are just not visible.
 */
#include "Controller/Support/SupportControl.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QMetaObject>

#include "Common/EnumText.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportAuto.h"
#include "Controller/Support/SupportCone.h"
#include "Controller/Support/SupportContactArea.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportManual.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportTree.h"
#include "JovFile/SupportCoreReader.h"
#include "jovsupport/JovSupport.h"

using namespace supportmode;

namespace {

bool IsTreeMode(SupportMode mode) {
    return mode == TREE || mode == TREEBRANCH;
}

SupportModeBase* ModeObjectOf(SupportMode mode) {
    switch (mode) {
        case AUTO:
            return SupportAuto::Instance();
        case USER:
            return SupportManual::Instance();
        case CONE:
            return SupportCone::Instance();
        case TREE:
        case TREEBRANCH:
            return SupportTree::Instance();
        default:
            return nullptr;
    }
}

/// A record of the given type whose matrix is the identity translated by t,
/// the translation in the elements 12, 13 and 14.
Support_VXS TranslatedRecord(int type, const QVector3D& t) {
    Support_VXS record;
    record.kind = type;
    for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
    record.transform[12] = t.x();
    record.transform[13] = t.y();
    record.transform[14] = t.z();
    return record;
}

}  // namespace

SupportControl::SupportControl(QObject* parent) : QObject(parent) {
    if (auto* scene = qobject_cast<SceneManager*>(parent)) {
        connect(scene, &SceneManager::signalModelSelectChanged, this,
                &SupportControl::OnSelectedModel);
    }
    SupportAuto* automatic = SupportAuto::Instance();
    connect(automatic, &SupportModeBase::signalAddObject, this, &SupportControl::OnAddObject);
    connect(automatic, &SupportModeBase::signalGeneratePercentage, this,
            &SupportControl::OnGeneratePercentage);
    // Finish signals are taken from the automatic and manual modes, the two that StartTask starts.
    // OnModeFinished checks the sender against runObject_, so one slot serves both.
    for (SupportModeBase* mode : {static_cast<SupportModeBase*>(automatic),
                                  static_cast<SupportModeBase*>(SupportManual::Instance())}) {
        connect(mode, &SupportModeBase::signalGenerateFinished, this,
                &SupportControl::OnModeFinished);
    }
    const QList<SupportModeBase*> modes = {SupportManual::Instance(), SupportCone::Instance(),
                                           SupportTree::Instance()};
    for (SupportModeBase* mode : modes) {
        connect(mode, &SupportModeBase::signalAddObject, this, &SupportControl::OnAddObject);
        connect(mode, &SupportModeBase::signalModelStatusIsNormal, this,
                &SupportControl::OnModelStatusIsNormal);
        connect(mode, &SupportModeBase::signalGeneratePercentage, this,
                &SupportControl::OnGeneratePercentage);
        if (mode != SupportManual::Instance()) {
            connect(mode, &SupportModeBase::signalSupportChanged, this,
                    &SupportControl::OnSupportChanged);
        }
    }
}

QString SupportControl::SelectedModel() const {
    return selectedIds_.isEmpty() ? QString() : selectedIds_.first();
}

bool SupportControl::Generate(SupportMode mode, const QString& modelId) {
    return StartRun(GENERATE, mode, modelId);
}

// The run state is filled in before anything is started, because the export can be reported back
// at once. True means that the run was accepted; how it ended comes later with
// signalGenerateFinished, also when the mode object refuses to start.
bool SupportControl::StartRun(Run run, SupportMode mode, const QString& modelId) {
    if (run_ != NONE) {
        qWarning().noquote() << QStringLiteral("SupportControl: a generation runs; %1 refused")
                                    .arg(SupportTypeToString(mode));
        return false;
    }
    qInfo().noquote() << QStringLiteral("SupportMode:") + SupportTypeToString(mode);
    run_ = run;
    runMode_ = mode;
    runModel_ = modelId;
    runObject_ = nullptr;
    runPlaced_.clear();
    runCanceled_ = false;
    if (mode == AUTO) {
        exportFailed_ = false;
        waitingForExport_ = true;
        // A slot may report the export during this emit, so waitingForExport_ has to be set before
        // it.
        emit signalExportStlFile(SupportSetting::Instance().GetExportPath(), modelId);
        // An export reported already lets the run go on.
        if (waitingForExport_ && (exportDone_ || exportFailed_))
            QMetaObject::invokeMethod(this, &SupportControl::OnExportEnded, Qt::QueuedConnection);
        return true;
    }
    StartTask();
    return true;
}

void SupportControl::SetExportDone(bool done) {
    exportDone_ = done;
    if (done && waitingForExport_)
        QMetaObject::invokeMethod(this, &SupportControl::OnExportEnded, Qt::QueuedConnection);
}

void SupportControl::SetExportFailed() {
    if (!waitingForExport_) return;
    exportFailed_ = true;
    QMetaObject::invokeMethod(this, &SupportControl::OnExportEnded, Qt::QueuedConnection);
}

// Clearing waitingForExport_ first makes a second queued call return at once: a report made inside
// the emit of StartRun queues this method there and again in StartRun itself. A failed export or a
// cancelled run ends here, before the mode object is started.
void SupportControl::OnExportEnded() {
    if (!waitingForExport_) return;
    waitingForExport_ = false;
    if (exportFailed_ || runCanceled_) {
        exportFailed_ = false;
        exportDone_ = false;
        EndRun(false);
        return;
    }
    StartTask();
}

void SupportControl::StartTask() {
    // The visible symbols are noted before they are hidden, since afterwards they could not be
    // told from symbols hidden earlier. EndRun needs the list to bring back just these.
    runPlaced_ = Guard(VisibleSymbols(FindSupportData(runModel_), runMode_));
    ShowSymbols(runMode_, runModel_, false);
    // Makes LeaveMode skip its question about changed symbols, as this run already covers them;
    // EndRun puts in the real outcome.
    generated_ = true;
    SupportModeBase* object = nullptr;
    bool started = false;
    if (runMode_ == USER) {
        object = SupportManual::Instance();
        started = SupportManual::Instance()->Generate(runModel_);
    } else if (runMode_ == AUTO) {
        object = SupportAuto::Instance();
        started = SupportAuto::Instance()->Generate(runModel_);
    }
    if (started) {
        runObject_ = object;
        return;
    }
    // Only the user and automatic modes generate; a mode that refused
    // leaves nothing to wait for.
    const bool generated = object == nullptr;
    // Queued, so that signalGenerateFinished is not emitted before StartRun has returned to its
    // caller.
    QMetaObject::invokeMethod(
        this, [this, generated] { EndRun(generated); }, Qt::QueuedConnection);
}

// Handles GENERATE and LOAD runs; a LEAVE run is ended by OnModeFinished. The kind and model are
// copied and the run is cleared before the signal, so a slot may start the next run from it; a
// deferred switch then waits for that run too.
void SupportControl::EndRun(bool generated) {
    if (run_ != GENERATE && run_ != LOAD) return;
    generated_ = generated;
    // A cancelled run brings back the symbols put aside for it; the points
    // of earlier automatic runs, kept aside in the same group, stay so.
    if (!generated) BringBack(Alive(runPlaced_), runModel_);
    runPlaced_.clear();
    exportDone_ = false;
    const Run run = run_;
    const QString model = runModel_;
    run_ = NONE;
    runObject_ = nullptr;
    if (run == LOAD) Mode(NOTSUPPORT, false);
    emit signalGenerateFinished(model, generated);
    TakeDeferredMode();
}

// runObject_ is set once the mode object has started, so a finish signal from an object that does
// not own the run is dropped. For a LEAVE run the switch held back by LeaveMode is completed here:
// EnterMode after a generation, AbandonLeave after a cancelled one.
void SupportControl::OnModeFinished(const QString&, bool generated) {
    if (run_ == NONE || !runObject_ || sender() != runObject_) return;
    if (run_ != LEAVE) {
        EndRun(generated);
        return;
    }
    const QString model = runModel_;
    const SupportMode target = leaveTarget_;
    run_ = NONE;
    runObject_ = nullptr;
    if (generated) {
        EnterMode(target);
    } else {
        AbandonLeave(target, model);
    }
    emit signalGenerateFinished(model, generated);
    TakeDeferredMode();
}

// The flag is cleared before the call, because Mode may defer the switch again and set it anew.
void SupportControl::TakeDeferredMode() {
    if (!deferredMode_ || run_ != NONE) return;
    deferredMode_ = false;
    Mode(deferredTarget_, deferredFromUser_);
}

// Switches made by code (fromUser false) go straight to EnterMode, without the question and
// commits of LeaveMode, and may happen during a GENERATE or LOAD run. While a LEAVE run lasts they
// wait as well. One switch is kept at most: a later request replaces the earlier one.
void SupportControl::Mode(SupportMode mode, bool fromUser) {
    // The user's switch would leave a mode whose run still makes objects.
    if (run_ == LEAVE || (fromUser && run_ != NONE)) {
        deferredMode_ = true;
        deferredTarget_ = mode;
        deferredFromUser_ = fromUser;
        return;
    }
    if (mode == mode_) return;
    qInfo().noquote() << QStringLiteral("SupportControl::Mode: Change Support Mode %1 to %2")
                             .arg(SupportModeToString(mode_), SupportModeToString(mode));
    if (fromUser) {
        if (mode == USER) {
            // Editing by hand works on the symbols, so for the whole selection they take the place
            // of the finished supports. LeaveMode reverses this when no symbol was changed.
            for (const QString& id : selectedIds_) {
                ShowSymbols(USER, id, true);
                ShowSupports(USER, id, false);
            }
        } else if (mode == TREEBRANCH) {
            SupportTree::Instance()->SelectLastTrunk(SelectedModel());
        }
        if (!LeaveMode(mode)) return;
    }
    EnterMode(mode);
}

void SupportControl::EnterMode(SupportMode mode) {
    if (SupportModeBase* object = ModeObjectOf(mode)) {
        modeObject_ = object;
        if (IsTreeMode(mode)) SupportTree::Instance()->SetSubMode(mode);
    }
    // Going between TREE and TREEBRANCH must not start a new visit; LeaveMode leaves the edits
    // uncommitted for the same pair.
    const bool withinTree = IsTreeMode(mode_) && IsTreeMode(mode);
    if (!withinTree && mode != NOTSUPPORT) {
        if (mode == CONTACTAREA) {
            SupportContactArea::Instance()->BeginEditing(SelectedModel());
        } else if (skipEntry_) {
            // Set by AbandonLeave; it lets one entry pass without a call to the mode object and is
            // then used up. NOTSUPPORT, CONTACTAREA and a switch within the tree modes do not use
            // it up.
            skipEntry_ = false;
        } else if (modeObject_) {
            modeObject_->EnterMode(SelectedModel());
        }
    }
    mode_ = mode;
    generated_ = false;
}

// Ends a switch whose generation was cancelled or did not start: the symbols put aside come back,
// and mode_ takes the new value without EnterMode being run.
void SupportControl::AbandonLeave(SupportMode newMode, const QString& modelId) {
    ShowSymbols(USER, modelId, true);
    modeObject_ = SupportAuto::Instance();
    mode_ = newMode;
    skipEntry_ = true;
    emit signalSupportCanceled();
}

// True lets Mode go on to EnterMode. False means that the switch is settled here: either a LEAVE
// run was started and OnModeFinished completes it, or it was abandoned. The picked symbol is
// cleared before the work of the single modes, so it is gone before edits are committed.
bool SupportControl::LeaveMode(SupportMode newMode) {
    const QString model = SelectedModel();
    switch (mode_) {
        case USER:
        case CONE:
        case TREE:
        case TREEBRANCH:
            if (modeObject_) modeObject_->ClearPickedSymbol();
            break;
        default:
            break;
    }
    switch (mode_) {
        case USER: {
            if (generated_) break;
            SupportManual* manual = SupportManual::Instance();
            if (!manual->HasSymbolChanges(model)) {
                for (const QString& id : selectedIds_) {
                    ShowSymbols(USER, id, false);
                    ShowSupports(USER, id, true);
                }
                break;
            }
            // answer starts as true, so the switch generates when no slot changes it.
            bool answer = true;
            emit signalAskUserChangeSupport(answer);
            if (answer) {
                ShowSymbols(USER, model, false);
                emit signalSupportGenerate();
                // The switch ends with the run; it did not start: as cancelled.
                if (run_ == NONE && manual->Generate(model)) {
                    // OnModeFinished needs the object and the target to enter the new mode; while
                    // run_ is LEAVE, Mode defers further requests.
                    run_ = LEAVE;
                    runMode_ = USER;
                    runModel_ = model;
                    runObject_ = manual;
                    leaveTarget_ = newMode;
                } else {
                    AbandonLeave(newMode, model);
                }
                return false;
            } else {
                for (const QString& id : selectedIds_) {
                    manual->RevertSymbols(USER, id, false);
                    ShowSupports(USER, id, true);
                }
            }
            break;
        }
        case CONE:
            SupportCone::Instance()->CommitEdits(model);
            break;
        case TREE:
            // Edits stay open on the way to TREEBRANCH. Otherwise RemoveLonelyTrunks runs before
            // CommitEdits, so that its removals are part of what is committed.
            if (newMode != TREEBRANCH) {
                SupportTree* tree = SupportTree::Instance();
                tree->DeselectAll(model);
                tree->RemoveLonelyTrunks(model);
                tree->CommitEdits(model);
            }
            break;
        case TREEBRANCH: {
            SupportTree* tree = SupportTree::Instance();
            if (newMode != TREE) {
                tree->RemoveLonelyTrunks(model);
                tree->CommitEdits(model);
            }
            tree->DeselectAll(model);
            break;
        }
        case CONTACTAREA:
            SupportContactArea::Instance()->EndEditing(model);
            SupportCone::Instance()->DeselectAll(model);
            SupportTree::Instance()->DeselectAll(model);
            break;
        default:
            break;
    }
    return true;
}

void SupportControl::Cancel(SupportMode mode) {
    if (mode == AUTO) {
        // While the export is awaited there is no automatic task to stop, so the cancellation is
        // noted and OnExportEnded ends the run once the export reports.
        if (run_ != NONE && runMode_ == AUTO && waitingForExport_) runCanceled_ = true;
        SupportAuto::Instance()->Cancel();
    } else if (mode == USER) {
        SupportManual::Instance()->Cancel();
    }
}

void SupportControl::StopRun() {
    if (run_ == NONE) return;
    qInfo().noquote() << QStringLiteral("SupportControl: the running %1 generation is stopped")
                             .arg(SupportTypeToString(runMode_));
    // A LEAVE run has runMode_ USER, so it is stopped through the manual mode too.
    Cancel(runMode_ == AUTO ? AUTO : USER);
}

bool SupportControl::ClearSupports(SupportMode kind, const QString& modelId) {
    return SupportModeBase::ClearSupports(kind, modelId);
}

void SupportControl::HideSupports(const QString& modelId) {
    ShowSupports(USER, modelId, false);
    ShowSupports(CONE, modelId, false);
    ShowSupports(TREE, modelId, false);
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    bool anyVisible = false;
    for (SupportMode kind : {USER, CONE, TREE}) {
        for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
            // A symbol put aside loses its mark here, so a later ShowSymbols with show true does
            // not bring it back. The supports above keep their mark and can be shown again.
            if (symbol->IsHidden()) {
                symbol->SetHidden(false);
                symbol->SetVisible(false);
            } else if (symbol->IsVisible()) {
                symbol->SetVisible(false);
                anyVisible = true;
            }
        }
    }
    if (anyVisible) UpdateModelBox(modelId);
}

void SupportControl::ShowSupports(SupportMode kind, const QString& modelId, bool show) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    bool changed = false;
    for (SupportObject* support : data->GetSupportObjects(kind)) {
        // Showing brings back supports that carry the hidden mark and no others, so one that is
        // invisible for another reason stays away. The mark is set before SetVisible(false) and
        // cleared after SetVisible(true), so code that reacts to the visibility change finds it
        // set in both directions. BringBack and ShowSymbols keep the same order.
        if (show && support->IsHidden()) {
            support->SetVisible(true);
            support->SetHidden(false);
            changed = true;
        } else if (!show && support->IsVisible()) {
            support->SetHidden(true);
            support->SetVisible(false);
            changed = true;
        }
    }
    if (changed) UpdateModelBox(modelId);
}

void SupportControl::BringBack(const QList<SymbolObject*>& symbols, const QString& modelId) {
    bool changed = false;
    for (SymbolObject* symbol : symbols) {
        if (!symbol->IsHidden()) continue;
        symbol->SetVisible(true);
        symbol->SetHidden(false);
        changed = true;
    }
    if (changed) UpdateModelBox(modelId);
}

void SupportControl::ShowSymbols(SupportMode kind, const QString& modelId, bool show) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    bool changed = false;
    for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
        if (show && symbol->IsHidden()) {
            symbol->SetVisible(true);
            symbol->SetHidden(false);
            changed = true;
        } else if (!show && symbol->IsVisible()) {
            symbol->SetHidden(true);
            symbol->SetVisible(false);
            changed = true;
        }
    }
    if (changed) UpdateModelBox(modelId);
}

void SupportControl::ImportSupports(const QList<Support_VXS>& records, const QString& modelId) {
    // The whole list goes to each of the three mode objects in turn, right after a switch to its
    // mode. The switches pass fromUser as false, so no question is asked and no edits are
    // committed between them.
    for (SupportMode mode : {CONE, TREE, USER}) {
        Mode(mode, false);
        if (SupportModeBase* object = ModeObjectOf(mode)) object->AddSupports(modelId, records);
    }
    Mode(NOTSUPPORT, false);
    ShowSymbols(USER, modelId, false);
    ShowSymbols(TREE, modelId, false);
    ShowSymbols(CONE, modelId, false);
}

void SupportControl::LoadConeSupports(const MeshIOInOut::ConeReader* reader, const QString& modelId,
                                      const QVector3D& offset) {
    if (!reader) return;
    QList<Support_VXS> records;
    for (const MeshIOInOut::ConeEntry& entry : reader->GetEntries()) {
        SupportConeParameter cone = SupportSetting::Instance().GetConeParameter();
        // d1 and d2 are radii in the record but diameters in the setting, hence the factor 2: d1
        // 0.4 gives topDiameter 0.8.
        cone.topDiameter = 2.0 * entry.d1;
        cone.baseDiameter = 2.0 * entry.d2;
        SupportSetting::Instance().SetConeParameter(cone);
        Mode(CONE, false);
        Support_VXS record =
            TranslatedRecord(JOVSUPPORT_KIND_CONE,
                             QVector3D(offset.x() + entry.a.x(), offset.y() + entry.a.y(), 0.0f));
        record.contactSize = entry.d3;
        record.topRadius = entry.d1;
        record.bottomRadius = entry.d2;
        // The cone is placed at z 0 and the contact size is taken off its height: offset.z 2, a.z
        // 30 and d3 0.5 give a length of 31.5.
        record.length = offset.z() + entry.a.z() - entry.d3;
        records.append(record);
    }
    SupportCone::Instance()->AddSupports(modelId, records);
    Mode(NOTSUPPORT, false);
}

bool SupportControl::LoadManualSupports(const MeshIOInOut::CylinderReader* reader,
                                        const QString& modelId, const QVector3D& offset) {
    if (!reader) return false;
    Mode(USER, false);
    for (const MeshIOInOut::CylinderEntry& entry : reader->GetEntries()) {
        Support_VXS record = TranslatedRecord(JOVSUPPORT_KIND_SPHERE, offset + entry.a);
        record.contactSize = 0.5;
        record.topRadius = entry.radius;
        SupportManual::Instance()->AddSupports(modelId, {record});
    }
    // The points just added are turned into supports by a LOAD run, and EndRun then leaves the
    // mode. True says that the run was accepted; its outcome follows with signalGenerateFinished.
    // If another run is active, the mode is left here.
    if (StartRun(LOAD, USER, modelId)) return true;
    Mode(NOTSUPPORT, false);
    return false;
}

void SupportControl::LoadTreeSupports(const MeshIOInOut::TreeReader* reader, const QString& modelId,
                                      const QVector3D& offset) {
    if (!reader) return;
    const QList<MeshIOInOut::TreeEntry>& entries = reader->GetEntries();
    // Two passes, so the trunks have been added before the first branch, whatever the order of the
    // entries.
    for (const MeshIOInOut::TreeEntry& entry : entries) {
        if (entry.type != JOVSUPPORT_TREE_TRUNK) continue;
        SupportTrunkParameter trunk = SupportSetting::Instance().GetTrunkParameter();
        trunk.trunkHeight = entry.d4;
        trunk.topDiameter = 2.0 * entry.d1;
        trunk.bottomDiameter = 2.0 * entry.d2;
        SupportSetting::Instance().SetTrunkParameter(trunk);
        Mode(TREE, false);
        Support_VXS record =
            TranslatedRecord(JOVSUPPORT_KIND_TRUNK,
                             QVector3D(offset.x() + entry.c.x(), offset.y() + entry.c.y(), 0.0f));
        record.contactSize = entry.d3;
        record.topRadius = entry.d1;
        record.bottomRadius = entry.d2;
        record.length = entry.d4;
        SupportTree::Instance()->AddSupports(modelId, {record});
    }
    for (const MeshIOInOut::TreeEntry& entry : entries) {
        if (entry.type != JOVSUPPORT_TREE_BRANCH) continue;
        SupportBranchParameter branch = SupportSetting::Instance().GetBranchParameter();
        branch.topDiameter = entry.d1;
        branch.bottomDiameter = entry.d2;
        SupportSetting::Instance().SetBranchParameter(branch);
        Mode(TREEBRANCH, false);
        const QVector3D start = offset + entry.c;
        // The direction is normalized, so d4 is the length: start (0, 0, 10), b (0, 3, 4) and d4 5
        // give the end (0, 3, 14). A null b stays null and makes the end equal to the start.
        const QVector3D end = start + float(entry.d4) * entry.b.normalized();
        SupportTree::Instance()->AddBranch(modelId, start, end, entry.d3);
    }
    Mode(NOTSUPPORT, false);
}

void SupportControl::MousePress(const QString& modelId, const QVector3D& point,
                                const QVector3D& normal, const QString& hitId) {
    if (mode_ == CONTACTAREA) {
        SupportContactArea* area = SupportContactArea::Instance();
        // The constructor does not connect the contact area, so it is done on the first press. The
        // flag keeps it to one connection; with a second one, signalAddObject would be passed on
        // twice for a new support.
        if (!contactAreaConnected_) {
            connect(area, &SupportContactArea::signalAddObject, this, &SupportControl::OnAddObject);
            contactAreaConnected_ = true;
        }
        area->MousePress(modelId, hitId);
        return;
    }
    if (modeObject_) modeObject_->MousePress(modelId, point, normal, hitId);
}

void SupportControl::MouseMove(const QString& modelId, const QVector3D& point,
                               const QVector3D& normal, const QString& hitId) {
    if (modeObject_) modeObject_->MouseMove(modelId, point, normal, hitId);
}

void SupportControl::ChangeContactArea(const QString& modelId, int value) {
    SupportContactArea::Instance()->ChangeContactArea(modelId, value);
}

void SupportControl::OnAddObject(ModelObject* so) {
    // Connected before the object is passed on, so a visibility change made by a receiver already
    // reaches OnModelVisibleChanged, which keeps the tree links and the contact-area target up to
    // date.
    connect(so, &ModelObject::signalModelVisible, this, &SupportControl::OnModelVisibleChanged);
    emit signalAddObject(so);
}

void SupportControl::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}

void SupportControl::OnModelVisibleChanged(QString soID, OBJECTTYPE, bool bDraw) {
    if (IsTreeMode(mode_)) {
        SupportTree::Instance()->LinkBranch(SelectedModel(), soID, bDraw);
        if (mode_ == TREEBRANCH) SupportTree::Instance()->KeepTrunkSelected(SelectedModel(), soID);
    } else if (mode_ == CONTACTAREA) {
        SupportContactArea::Instance()->VisibilityChanged(SelectedModel(), soID, bDraw);
    }
}

void SupportControl::OnGeneratePercentage(int percentage) {
    emit signalGeneratePercentage(percentage);
}

void SupportControl::OnSelectedModel(OBJECTTYPE) {
    // Without a SceneManager as parent the list stays empty and SelectedModel returns an empty
    // string. With several models selected, SelectedModel reports the first.
    if (auto* scene = qobject_cast<SceneManager*>(parent())) selectedIds_ = scene->GetSelectedIds();
}

void SupportControl::OnSupportChanged() {
    emit signalSupportObjectChanged(SelectedModel());
}
