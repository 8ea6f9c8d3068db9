#include "Controller/View3DControl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUndoStack>

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/UndoManager.h"

View3DControl::View3DControl(QWidget* parent)
    : QOpenGLWidget(parent), printerControl_(new PrinterControlRefactoring(this)) {
    qRegisterMetaType<OBJECTTYPE>("OBJECTTYPE");
    qRegisterMetaType<FileFormat>("FileFormat");
    qRegisterMetaType<ProgressUser>("ProgressUser");
    setAcceptDrops(true);
    setMouseTracking(true);
    connect(printerControl_, &PrinterControlRefactoring::signalErrorOccurred, this,
            &View3DControl::signalErrorCode);
    connect(printerControl_, &PrinterControlRefactoring::signalDownloadFileStarting, this,
            &View3DControl::signalDownloadFileStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalSendingFWFileStarting, this,
            &View3DControl::signalSendingFWFileStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalUpgradePrinterStarting, this,
            &View3DControl::signalUpgradePrinterStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalUpdateFWFinished, this,
            &View3DControl::signalUpdateFWFinished);

    // Until model import and export exist, a request fails the way a file
    // that cannot be read or written fails: with its error code, after the
    // caller has opened its progress window.
    importHandler_ = [this](const QString& path) {
        qWarning() << "Model import is not available in this build:" << path;
        const int code = LoadErrorCodeOf(path);
        QMetaObject::invokeMethod(
            this, [this, code] { emit signalErrorCode(code); }, Qt::QueuedConnection);
        return false;
    };
    exportHandler_ = [this](const QString& path, bool) {
        qWarning() << "Saving the scene is not available in this build:" << path;
        QMetaObject::invokeMethod(
            this, [this] { emit signalErrorCode(0x4006); }, Qt::QueuedConnection);
    };
}

View3DControl::~View3DControl() = default;

int View3DControl::LoadErrorCodeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "stp") return 0x0002;
    if (suffix == "igs") return 0x0003;
    if (suffix == "vxs") return 0x2002;
    if (suffix == "3mf") return 0x2005;
    if (suffix == "vxn") return 0x4002;
    return 0x0001;
}

bool View3DControl::ImportFile(const QString& path) {
    qInfo() << "Import file:" << path;
    const bool started = importHandler_ ? importHandler_(path) : false;
    if (started && projectName_.isEmpty()) projectName_ = QFileInfo(path).baseName();
    return started;
}

void View3DControl::SaveProject(const QString& path) {
    if (exportHandler_) exportHandler_(path, true);
}

void View3DControl::ExportStl(const QString& path) {
    if (exportHandler_) exportHandler_(path, false);
}

void View3DControl::ResetWorkspace(double widthMm, double depthMm, double heightMm) {
    models_.clear();
    projectName_.clear();
    platformSizeMm_[0] = widthMm;
    platformSizeMm_[1] = depthMm;
    platformSizeMm_[2] = heightMm;
    cameraView_ = 0;
    zoomFactor_ = 1.0;
    UndoManager::Instance()->MainStack()->clear();
    ProjectChangeTracker::Instance()->Reset();
    printPreview_ = false;
    printFilePath_.clear();
    printFileSource_ = 0;
    emit signalPlatformEmpty();
    emit signalToolReset();
    emit signalPrintButtonEnableChanged(false);
    update();
}

void View3DControl::AddModel(const ModelMesh& mesh, bool selected) {
    models_.append({mesh, true, selected});
    emit signalModelVisibleChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
}

void View3DControl::SetModelSelected(int index, bool selected) {
    if (index < 0 || index >= models_.size()) return;
    models_[index].selected = selected;
    emit signalModelSelectChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
}

void View3DControl::SetModelVisible(int index, bool visible) {
    if (index < 0 || index >= models_.size()) return;
    models_[index].visible = visible;
    emit signalModelVisibleChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
}

void View3DControl::GetModelMeshes(QList<ModelMesh>& meshes, bool allVisible) const {
    meshes.clear();
    for (const SceneModel& model : models_) {
        if (!model.visible) continue;
        if (allVisible || model.selected) meshes.append(model.mesh);
    }
}

int View3DControl::VisibleModelCount() const {
    int count = 0;
    for (const SceneModel& model : models_) count += model.visible ? 1 : 0;
    return count;
}

void View3DControl::Copy() {
    clipboard_.clear();
    for (const SceneModel& model : models_)
        if (model.visible && model.selected) clipboard_.append(model);
    emit signalRefreshMenu();
}

void View3DControl::Paste() {
    for (SceneModel model : clipboard_) {
        model.selected = false;
        models_.append(model);
    }
    if (!clipboard_.isEmpty()) emit signalModelVisibleChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
}

void View3DControl::Delete() {
    const int before = models_.size();
    models_.erase(std::remove_if(models_.begin(), models_.end(),
                                 [](const SceneModel& m) { return m.visible && m.selected; }),
                  models_.end());
    if (models_.size() != before) emit signalModelVisibleChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
}

void View3DControl::Undo() {
    UndoManager::Instance()->MainStack()->undo();
}

void View3DControl::Redo() {
    UndoManager::Instance()->MainStack()->redo();
}

void View3DControl::AutoPosition() {
    qInfo() << "Auto position of" << models_.size() << "models";
}

void View3DControl::AutoRotate() {
    qWarning() << "Automatic orientation is not available in this build.";
}

void View3DControl::LandToBase() {
    for (SceneModel& model : models_) {
        if (!model.visible || !model.selected) continue;
        const float lift = model.mesh.lower.z();
        model.mesh.lower.setZ(0.0f);
        model.mesh.upper.setZ(model.mesh.upper.z() - lift);
    }
    emit signalUpdateInformation();
}

void View3DControl::SetCameraView(int view) {
    cameraView_ = view;
    if (view == 0) zoomFactor_ = 1.0;
    update();
}

void View3DControl::Zoom(int delta) {
    zoomFactor_ *= 1.0 - delta / 6000.0;
    update();
}

void View3DControl::SetPrintPreview(bool shown) {
    printPreview_ = shown;
    emit signalPreviewChanged(shown);
}

void View3DControl::ShowPrintPreview() {
    printPreview_ = true;
    update();
}

void View3DControl::SetReadyToPrint(const QString& path, uint source) {
    printFilePath_ = path;
    printFileSource_ = static_cast<int>(source);
    emit signalReadyToPrint(path, source);
}

void View3DControl::ProgressCanceled(ProgressUser user) {
    qInfo() << "Cancel starting...:" << static_cast<int>(user);
}

void View3DControl::AddFloor(int height) {
    qInfo() << "Add floor of height" << height;
}

void View3DControl::RemoveFloor(int n) {
    qInfo() << "Remove floor" << n;
}

void View3DControl::MoveToFloor(int n) {
    qInfo() << "Move to floor" << n;
}

void View3DControl::SetFloorHeight(int n, int height) {
    qInfo() << "Floor" << n << "height" << height;
}

void View3DControl::HandleKey(int key, bool pressed) {
    if (!pressed) return;
    if (key == Qt::Key_Plus) Zoom(600);
    if (key == Qt::Key_Minus) Zoom(-600);
}

void View3DControl::ForwardMouseEvent(QMouseEvent* event, int kind) {
    static const QEvent::Type kinds[] = {QEvent::MouseButtonPress, QEvent::MouseMove,
                                         QEvent::MouseButtonRelease};
    if (!event || kind < 0 || kind > 2) return;
    const QPointF local = event->localPos() - QPointF(100, 40);
    QCoreApplication::postEvent(
        this, new QMouseEvent(kinds[kind], local, event->windowPos(), event->screenPos(),
                              event->button(), event->buttons(), event->modifiers()));
}

void View3DControl::initializeGL() {
    initializeOpenGLFunctions();
    glReady_ = true;
}

void View3DControl::paintGL() {
    if (!glReady_) return;
    glClearColor(0.93f, 0.93f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void View3DControl::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void View3DControl::dropEvent(QDropEvent* event) {
    QList<QFileInfo> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.append(QFileInfo(url.toLocalFile()));
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    emit signalDropFiles(files);
}
