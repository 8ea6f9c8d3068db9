// Model import and export of the 3D view: the import task and its
// completion into scene objects, the STL and project exports, and the
// release of these transfer objects.
#include "Controller/View3DControl.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include "Common/StringHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "IO/ExportModel.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ThreemfWriterMaker.h"

void View3DControl::SetUpFileHandlers() {
    importCompleteHandler_ = std::make_unique<ImportCompleteHandler>(scene_);
    // A file of many models is added in steps: the window keeps answering
    // and its Cancel takes them out again.
    importCompleteHandler_->SetStepped(true);
    SceneManager* scene = scene_;
    importCompleteHandler_->SetSupportLoaders(
        [scene](const QList<ProjectSupportRecord>& records, const QString& modelId) {
            scene->LoadSupportSymbols(records, modelId);
        },
        [scene](const QString& path) { return scene->LoadSupports(path); },
        [scene] { scene->CancelSupportGenerate(2); });
    importHandler_ = [this](const QString& path) { return StartImport(path); };
    exportHandler_ = [this](const QString& path, bool project) {
        if (project)
            StartProjectSave(path);
        else
            StartStlExport(path);
    };
}

bool View3DControl::ImportFile(const QString& path) {
    qInfo() << "Import file:" << path;
    return importHandler_ ? importHandler_(path) : false;
}

bool View3DControl::StartImport(const QString& path) {
    // The completion of the last import reads its task's output, also
    // while it processes events for a cancel: nothing replaces the task then.
    if (importCompleteHandler_->IsBusy() || pendingImport_) {
        qWarning() << "Import refused while the last one is added to the scene:" << path;
        return false;
    }
    // A running import stops before the next one starts: its destruction
    // cancels the load and waits for its thread, at most the tasks' wait
    // bound (a load that does not stop by then is left to end on its own).
    if (importTask_) {
        importTask_->disconnect(this);
        importTask_->Cancel();
        importTask_.reset();
    }
    importTask_ = std::make_unique<ImportModel>();
    ImportModel* task = importTask_.get();
    connect(task, &ImportBase::signalLoadPercentage, this, &View3DControl::OnImportPercentage);
    connect(task, &ImportBase::signalImportComplete, this, &View3DControl::OnImportComplete);
    connect(task, &ImportBase::signalImportFailed, this, &View3DControl::OnImportFailed);
    connect(task, &ImportBase::signalImportCancel, this, &View3DControl::OnImportCancel);
    return task->Import(path, true);
}

void View3DControl::OnImportPercentage(int percent) {
    emit signalProgressPercentage(percent);
}

void View3DControl::OnImportComplete(FileFormat format, QString path) {
    qInfo() << "Import complete:" << path;
    if (!importTask_) return;
    // New meshes upload their buffers into this widget's context.
    const bool current = context() != nullptr;
    if (current) makeCurrent();
    const int result =
        importCompleteHandler_->OnImportComplete(importTask_->GetOutput(), format, path);
    if (current) doneCurrent();
    ContinueImport(format, path, result);
}

void View3DControl::ContinueImport(FileFormat format, const QString& path, int result) {
    if (result == ImportCompleteHandler::RUNNING) {
        // The second half of the progress, after the file's read.
        emit signalProgressPercentage(
            std::min(99, 50 + importCompleteHandler_->GetStepPercent() / 2));
        QTimer::singleShot(0, this, [this, format, path] {
            const bool current = context() != nullptr;
            if (current) makeCurrent();
            const int next = importCompleteHandler_->Step(kImportStepMs);
            if (current) doneCurrent();
            ContinueImport(format, path, next);
        });
        return;
    }
    if (result == ImportCompleteHandler::FAILED) {
        const int code = importCompleteHandler_->GetErrorCode();
        qWarning() << "Error:" << code;
        ReleaseImportLater();
        emit signalErrorCode(code);
        return;
    }
    // A legacy project's manual supports are generated after its models
    // were added: the import ends when they are in.
    if (scene_->IsLoadingSupports()) {
        pendingImport_.reset(new PendingImport{format, path, result});
        return;
    }
    FinishImport(format, path, result);
}

void View3DControl::OnSupportsLoaded() {
    if (!pendingImport_) return;
    const PendingImport pending = *pendingImport_;
    pendingImport_.reset();
    FinishImport(pending.format, pending.path, pending.result);
}

void View3DControl::FinishImport(FileFormat format, const QString& path, int result) {
    const bool current = context() != nullptr;
    if (current) makeCurrent();
    const QList<QString> ids = importCompleteHandler_->GetModelIds();
    const QList<float> floors = importCompleteHandler_->GetFloorHeights();
    if (format == FORMAT_STL || format == FORMAT_OBJ || format == FORMAT_IGES ||
        format == FORMAT_STEP)
        scene_->CheckImportedSize();
    switch (format) {
        case FORMAT_PROJECT_LEGACY:
        case FORMAT_PROJECT:
            emit signalProgressPercentage(100);
            scene_->UpdateChecks();
            SetPrintEnabled(false);
            UndoManager::Instance()->Clear(false);
            break;
        case FORMAT_PRINT_JOB:
            UndoManager::Instance()->Clear(false);
            ShowPrintPreview();
            SetReadyToPrint(path, 1);
            break;
        case FORMAT_FLOOR:
            scene_->AddFloor(requestedFloorHeight_);
            break;
        case FORMAT_3MF:
            emit signalProgressPercentage(100);
            scene_->UpdateChecks();
            break;
        default:
            break;
    }
    for (float height : floors) scene_->AddFloor(int(height * 25));
    const QList<ModelObject*> made = FindModelObjectsByIds(ids);
    scene_->AssignFloors(made);
    if (current) doneCurrent();
    if (!IsPrintPreview() && format != FORMAT_FLOOR && floors.isEmpty() && !made.isEmpty()) {
        auto* command = new VisibleCommand(made);
        command->setText(QStringLiteral("Import"));
        UndoManager::Instance()->AddCommand(command, false);
        if (format == FORMAT_PRINT_JOB || format == FORMAT_PROJECT_LEGACY ||
            format == FORMAT_PROJECT)
            ProjectChangeTracker::Instance()->Reset();
    }
    // Only a project read whole is saved over by Save; a cancelled one holds
    // part of the file's models.
    if (format == FORMAT_PROJECT && result == ImportCompleteHandler::DONE) projectFilePath_ = path;
    repaint();
    emit signalImportComplete(format, path);
    ReleaseImportLater();
    if (projectName_.isEmpty()) projectName_ = GetFileBaseName(path);
}

void View3DControl::OnImportCancel(int) {
    qInfo() << "Import cancelled.";
    ReleaseImportLater();
}

void View3DControl::OnImportFailed(int errorCode) {
    ReleaseImportLater();
    OnErrorOccurred(errorCode);
}

void View3DControl::OnExportFailed(int errorCode) {
    ReleaseExportLater();
    scene_->GetSupportControl()->SetExportFailed();
    OnErrorOccurred(errorCode);
    emit signalExportFailed(errorCode);
}

void View3DControl::SaveProject(const QString& path) {
    if (exportHandler_) exportHandler_(path, true);
}

void View3DControl::ExportStl(const QString& path) {
    if (exportHandler_) exportHandler_(path, false);
}

void View3DControl::StartProjectSave(const QString& path) {
    // The export goes before the maker its thread reads.
    ReleaseExport();
    writerMaker_ = std::make_shared<ThreemfWriterMaker>(scene_);
    savedWorkspace_ = workspace_;
    exportTask_ = std::make_unique<ExportModel>(writerMaker_);
    StartExport(path, exportTask_.get(), true);
}

void View3DControl::StartStlExport(const QString& path) {
    ReleaseExport();
    exportTask_ = std::make_unique<ExportModel>(scene_->GetSceneVertices());
    StartExport(path, exportTask_.get(), true);
}

void View3DControl::OnExportFile(QString fileName, QString modelId) {
    ReleaseExport();
    exportTask_ = std::make_unique<ExportModel>(scene_->GetModelVertices(modelId));
    StartExport(fileName, exportTask_.get(), false);
}

void View3DControl::StartExport(const QString& path, ExportModel* task, bool report) {
    connect(task, &ExportBase::signalSavePercentage, this, &View3DControl::OnExportPercentage);
    connect(task, &ExportBase::signalExportComplete, this, &View3DControl::OnExportComplete);
    connect(task, &ExportBase::signalExportFailed, this, &View3DControl::OnExportFailed);
    task->Export(path, report);
}

void View3DControl::OnExportPercentage(int percent) {
    emit signalProgressPercentage(percent);
}

void View3DControl::OnExportComplete() {
    scene_->SetSupportExportDone();
    // Only the project file keeps the scene: an STL export (the user's or
    // the support generation's) leaves the changes unsaved.
    const bool project = exportTask_ && exportTask_->IsProject();
    const QString path = exportTask_ ? exportTask_->GetPath() : QString();
    if (project && savedWorkspace_ == workspace_) {
        ProjectChangeTracker::Instance()->Reset();
        projectFilePath_ = path;
    }
    ReleaseExportLater();
    if (project) emit signalProjectSaved(path);
    emit signalExportComplete();
}

void View3DControl::ReleaseExport() {
    if (exportTask_) {
        exportTask_->disconnect(this);
        exportTask_.reset();
    }
    writerMaker_.reset();
}

// Each transfer releases only itself at its end: an import and a save may
// run at once, and deleting the other one would cancel it without a word.
void View3DControl::ReleaseImportLater() {
    if (importTask_) {
        importTask_->disconnect(this);
        importTask_.release()->deleteLater();
    }
}

void View3DControl::ReleaseExportLater() {
    // The export task shares the maker its thread reads.
    if (exportTask_) {
        exportTask_->disconnect(this);
        exportTask_.release()->deleteLater();
    }
    writerMaker_.reset();
}

bool View3DControl::CancelTransfer(ProgressUser user) {
    switch (user) {
        case IMPORT:
            if (importTask_) importTask_->Cancel();
            // The models of a standard 3MF file being added go out again.
            importCompleteHandler_->Cancel();
            return true;
        case IMPORT_VXS:
            if (importTask_) importTask_->Cancel();
            importCompleteHandler_->Cancel();
            // Stops the legacy project's support generation that runs; the
            // import ends as cancelled once its supports are loaded.
            if (pendingImport_) {
                pendingImport_->result = ImportCompleteHandler::CANCELLED;
                scene_->CancelSupportGenerate(USER);
            }
            return true;
        case EXPORT_VXN:
            if (exportTask_) exportTask_->Cancel();
            return true;
        default:
            return false;
    }
}
