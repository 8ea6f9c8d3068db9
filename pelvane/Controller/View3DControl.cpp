/*
 * Hosts the 3D scene in an OpenGL widget and joins it to the window, the printer control and the
 * job files. Mouse, key, menu and drop events become calls on the SceneManager or signals, and the
 * scene's answers are passed on as signals. A print job runs from Slice through SaveJobFile and
 * SetReadyToPrint to SendPrintFile; jobBuilding_ and sending_ tell which stage is busy, and
 * callbacks from workers queue their changes of view state. A workspace reset waits for a running
 * support generation, and OnSupportRunEnded then carries it out.
 */
#include "Controller/View3DControl.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QRubberBand>
#include <QSet>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

#include "Common/JovConnectWrapper.h"
#include "Common/PathHelper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetFonts.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterDataSender.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/OrientationRun.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Draw/GLMeshUploader.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "IO/ExportModel.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/DiskSpaceChecker.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/PrinterSetting.h"

namespace {

constexpr int kStripHeight = 30;
constexpr char kWarningIcon[] = ":/tools/references/ic-warning.png";

/// Twelve triangles of the box from lower to upper, outward facing.
QVector<float> BoxTriangles(const QVector3D& lo, const QVector3D& hi) {
    // The bits of the index pick the bounds: bit 0 chooses x, bit 1 y and bit 2 z. Corner 5 is
    // binary 101, so it is (hi.x, lo.y, hi.z).
    const auto corner = [&](int i) {
        return QVector3D(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    };
    // Faces as corner quads, counter-clockwise seen from outside.
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    QVector<float> triangles;
    // Six faces of two triangles, each with three corners of three floats, make 108 values.
    triangles.reserve(6 * 2 * 9);
    for (const auto& f : kFaces) {
        // Splits the quad along its first diagonal and keeps the winding in both halves: {0, 2, 3,
        // 1} gives the triangles 0, 2, 3 and 0, 3, 1.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
            const QVector3D p = corner(k);
            triangles << p.x() << p.y() << p.z();
        }
    }
    return triangles;
}

// The comparison is case-sensitive, so the caller has to pass the suffix in lower case, as
// dropEvent does.
bool IsAcceptedDropSuffix(const QString& suffix) {
    static const QStringList kSuffixes = {"stl", "3mf", "stp", "igs", "vxs", "vxn"};
    return kSuffixes.contains(suffix);
}

}  // namespace

// The icon and the label take statusStrip_ as their parent, so statusStrip_ has to be declared
// before them in the class: members are initialised in order of declaration.
View3DControl::View3DControl(QWidget* parent)
    : QOpenGLWidget(parent),
      printerControl_(new PrinterControlRefactoring(this)),
      statusStrip_(new QRubberBand(QRubberBand::Rectangle, this)),
      warningIcon_(new QLabel(statusStrip_)),
      heightLimitLabel_(new QLabel(statusStrip_)),
      translation_(Translation::Instance()) {
    // Queued connections copy their arguments through the meta-type system, so these types have to
    // be registered before a signal carries them across threads.
    qRegisterMetaType<OBJECTTYPE>("OBJECTTYPE");
    qRegisterMetaType<FileFormat>("FileFormat");
    qRegisterMetaType<ProgressUser>("ProgressUser");
    // Fixed-function drawing needs a compatibility context with a stencil.
    QSurfaceFormat surface = format();
    surface.setDepthBufferSize(24);
    surface.setStencilBufferSize(8);
    surface.setProfile(QSurfaceFormat::CompatibilityProfile);
    // Has to happen before the widget is first shown, because its context is created from this
    // format.
    setFormat(surface);
    setAttribute(Qt::WA_MouseTracking);
    layerHeightMm_ = printerControl_->GetLayerHeight();

    connect(printerControl_, &PrinterControlRefactoring::signalLayerHeightChanged, this,
            &View3DControl::OnResinLayerHeightChanged);
    connect(printerControl_, &PrinterControlRefactoring::signalPrinterChanged, this,
            &View3DControl::OnPrinterChanged);
    connect(printerControl_, &PrinterControlRefactoring::signalPrinterTypeChanged, this,
            &View3DControl::OnPrinterTypeChanged);
    connect(printerControl_, &PrinterControlRefactoring::signalErrorOccurred, this,
            &View3DControl::signalErrorCode);
    connect(printerControl_, &PrinterControlRefactoring::signalDownloadFileStarting, this,
            &View3DControl::OnDownloadFileStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalSendingFileStarting, this,
            &View3DControl::OnSendingFWFileStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalUpgradePrinterStarting, this,
            &View3DControl::OnUpgradePrinterStarting);
    connect(printerControl_, &PrinterControlRefactoring::signalProgressChanged, this,
            &View3DControl::OnImportPercentage);
    connect(printerControl_, &PrinterControlRefactoring::signalUpdateFinished, this,
            &View3DControl::OnUpdateFinished);
    connect(EditorSetting::Instance(), &EditorSetting::signalUnitsChanged, this,
            &View3DControl::OnUnitsChanged);
    connect(translation_, &Translation::signalLanguageChanged, this,
            &View3DControl::UpdateLanguage);

    statusStrip_->hide();
    setAcceptDrops(true);

    // The scene logic runs before the first paint; its GL side comes with
    // initializeGL.
    scene_ = new SceneManager(this);
    scene_->EnsureSceneInitialized();
    ConnectScene();
    orientation_ = std::make_unique<OrientationRun>();
    connect(orientation_.get(), &OrientationRun::signalPercentage, this,
            &View3DControl::signalProgressPercentage);
    connect(orientation_.get(), &OrientationRun::signalFinished, this, [this](bool cancelled) {
        repaint();
        emit signalUpdateInformation();
        emit signalRefreshMenu();
        emit signalOrientationEnded(cancelled);
    });

    SetUpFileHandlers();
    // The disk check, the menu, the connection and the printer status sit behind function members.
    // SaveJobFile, ShowContextMenu, SendPrintFile and CheckPrintStopped call through them, so
    // another behaviour needs no change there.
    diskSpaceCheck_ = [](const QString& path) {
        return DiskSpaceChecker(path).IsSpaceSufficient();
    };
    menuRunner_ = [](QMenu* menu, const QPoint& global) { menu->exec(global); };
    // The printer control's binding; without the library, the load again
    // (it throws its message).
    connectionBinding_ = [this]() -> JovConnectWrapper& {
        if (JovConnectWrapper* binding = printerControl_->GetConnectWrapper()) return *binding;
        return JovConnectWrapper::Instance();
    };
    printerStatus_ = [this](std::function<void(int)> answer) {
        printerControl_->RequestPrinterStatus(this, std::move(answer));
    };
}

// The order matters: running work ends first, then the temporary files go, then the scene is
// destroyed while the context is current. The uploader stops being the current one before its
// unique_ptr destroys it.
View3DControl::~View3DControl() {
    // An orientation's answer still to come is dropped; its job owns its data.
    orientation_.reset();
    // Senders and writers join their threads before the widget goes (a job
    // still building is stopped first; the window closes after its end).
    jobSender_.reset();
    // Stays before the removal of the temporary job, which the writer may still be filling.
    jobWriter_.reset();
    // The temporary job and thumbnail are this view's own.
    if (!tempJobPath_.isEmpty()) QFile::remove(tempJobPath_);
    if (!thumbnailPath_.isEmpty()) QFile::remove(thumbnailPath_);
    // The scene's meshes free their buffers in this widget's context, which
    // goes with the widget.
    if (uploader_) makeCurrent();
    scene_->ResetScene();
    delete scene_;
    // The comparison leaves the uploader of another view in place.
    if (MeshUploader::Current() == uploader_.get()) MeshUploader::SetCurrent(nullptr);
    if (uploader_) doneCurrent();
}

// Needed once per SceneManager. ResetWorkspace resets the same scene object, so the connections
// outlive it, and a second call here would deliver each signal twice.
void View3DControl::ConnectScene() {
    connect(scene_, &SceneManager::signalExportStlFile, this, &View3DControl::OnExportFile);
    connect(scene_, &SceneManager::signalModelSelectChanged, this,
            &View3DControl::OnModelSelectChanged);
    connect(scene_, &SceneManager::signalModelVisibleChanged, this,
            &View3DControl::OnModelVisibleChanged);
    connect(scene_, &SceneManager::signalModelOutOfPlatform, this,
            &View3DControl::OnModelOutofBoundary);
    connect(scene_, &SceneManager::signalFreshUI, this, &View3DControl::OnRefreshModels);
    connect(scene_, &SceneManager::signalSupportGeneratePercentage, this,
            &View3DControl::signalProgressPercentage);
    connect(scene_, &SceneManager::signalUpdateInformation, this,
            &View3DControl::OnUpdateInformation);
    connect(scene_, &SceneManager::signalAskMessage, this, &View3DControl::OnAskMessage);
    connect(scene_, &SceneManager::signalSupportPageChanged, this,
            &View3DControl::signalSupportPageChanged);
    connect(scene_, &SceneManager::signalSupportGenerate, this,
            &View3DControl::signalSupportGenerate);
    connect(scene_, &SceneManager::signalSupportCanceled, this,
            &View3DControl::signalSupportCanceled);
    connect(scene_, &SceneManager::signalSupportsLoaded, this, &View3DControl::OnSupportsLoaded);
    connect(scene_, &SceneManager::signalAddFloor, this, &View3DControl::OnFloorCreate);
    connect(scene_, &SceneManager::signalDeleteFloor, this, &View3DControl::OnFloorRemove);
    connect(scene_, &SceneManager::signalPlatformEmpty, this, &View3DControl::OnPlatformEmpty);
    connect(scene_, &SceneManager::signalGenerateFinished, this, &View3DControl::OnSupportRunEnded);
}

// ---- OpenGL ----------------------------------------------------------------

void View3DControl::initializeGL() {
    QOpenGLContext* gl = context();
    // A new context (the widget moved to another window) loses the old
    // buffers; meshes made before it are uploaded again.
    uploader_ = std::make_unique<GLMeshUploader>(gl, gl->surface());
    MeshUploader::SetCurrent(uploader_.get());
    // Several registry entries can share one mesh. The set lets it be uploaded once; a second pass
    // would set the buffer names just made back to 0.
    QSet<MeshData*> uploaded;
    for (const auto& entry : ModelDataRegistry()) {
        ModelData* data = entry.second;
        MeshData* mesh = data ? data->GetMesh() : nullptr;
        if (!mesh || !data->GetModel()) continue;
        if (!uploaded.contains(mesh)) {
            uploaded.insert(mesh);
            // The old names belong to the former context and mean nothing in this one, where the
            // same number may stand for another buffer.
            mesh->SetVertexBuffer(0);
            mesh->SetNormalBuffer(0);
            uploader_->Upload(*mesh);
        }
        // Stays outside the inner test, because each model that shares a mesh has to be handed it
        // again after the upload.
        data->GetModel()->SetMeshData(mesh);
    }
    // The signal comes while the context still exists. From then on no mesh may reach this
    // uploader through MeshUploader::Current, since its context is about to go.
    connect(gl, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        if (MeshUploader::Current() == uploader_.get()) MeshUploader::SetCurrent(nullptr);
    });
    scene_->EnsureSceneInitialized();
    // The scene was made before the widget had its size: fit the platform
    // to the view now shown.
    scene_->SetCameraView(0);
}

void View3DControl::paintGL() {
    // Qt has made the context current and binds the swap afterwards.
    scene_->Draw(false);
    // Laid out with each frame, so the strip follows the parent's size without a handler of its
    // own.
    LayoutStatusStrip();
}

void View3DControl::resizeGL(int, int) {
    scene_->UpdateProjection();
    scene_->ResizeFramebuffer();
}

// In a view that fills a parent 800 pixels high, the strip begins at y = 770. It reaches past the
// lower edge, where the view clips it, so 30 pixels are seen.
void View3DControl::LayoutStatusStrip() {
    const QWidget* p = parentWidget() ? parentWidget() : this;
    statusStrip_->setGeometry(QRect(0, p->height() - kStripHeight, p->width(), p->height()));
    QPalette stripPalette = statusStrip_->palette();
    stripPalette.setColor(QPalette::All, QPalette::Highlight, QColor(111, 111, 111, 255));
    statusStrip_->setPalette(stripPalette);
    warningIcon_->resize(16, 16);
    warningIcon_->move(12, 7);
    warningIcon_->setScaledContents(true);
    // The picture is set only once, although this method runs with each frame. If the resource
    // does not load, the style's own warning icon takes its place.
    if (warningIcon_->pixmap(Qt::ReturnByValue).isNull()) {
        QPixmap icon(kWarningIcon);
        if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16);
        warningIcon_->setPixmap(icon);
    }
    heightLimitLabel_->resize(p->width(), 17);
    heightLimitLabel_->move(warningIcon_->width() + 20, 7);
    heightLimitLabel_->setScaledContents(true);
    QPalette labelPalette = heightLimitLabel_->palette();
    labelPalette.setColor(QPalette::All, QPalette::WindowText, QColor(255, 255, 255, 255));
    heightLimitLabel_->setPalette(labelPalette);
    WidgetFonts::Apply(heightLimitLabel_, WidgetFonts::Regular, 10);
}

void View3DControl::ShowWarningLabel(bool show) {
    statusStrip_->setVisible(show);
}

// heightLimitKey_ holds the text key and not the shown text, so the label can be translated again
// at any time.
void View3DControl::UpdateLanguage() {
    heightLimitLabel_->setText(translation_->GetText(heightLimitKey_));
    WidgetFonts::Apply(heightLimitLabel_, WidgetFonts::Regular, 10);
}

// ---- Input -------------------------------------------------------------------

void View3DControl::mousePressEvent(QMouseEvent* event) {
    scene_->BeginCameraDrag();
    // Stays fixed for the whole drag. mouseMoveEvent measures from here and not from the last
    // move, so the orbit and pan values it passes are totals since the press.
    pressPosition_ = event->pos();
    const Qt::MouseButton button = event->button();
    if (!shiftPressed_ && button == Qt::RightButton) {
        orbitDrag_ = true;
    } else if (button == Qt::MiddleButton || (shiftPressed_ && button == Qt::LeftButton)) {
        panDrag_ = true;
    }
    // With Shift held the left button pans, so it must not select as well.
    if (shiftPressed_ || button != Qt::LeftButton) return;
    if (toolMode_ == TOOL_FACE_TO_BASE) {
        makeCurrent();
        scene_->FaceSelectionToBase();
        doneCurrent();
        update();
        return;
    }
    selectDrag_ = true;
    makeCurrent();
    scene_->MousePress(pressPosition_.x(), pressPosition_.y());
    doneCurrent();
    emit signalRefreshMenu();
    update();
}

void View3DControl::mouseMoveEvent(QMouseEvent* event) {
    currentPosition_ = event->pos();
    makeCurrent();
    scene_->MouseDrag(currentPosition_.x(), currentPosition_.y());
    const int x = currentPosition_.x() - pressPosition_.x();
    const int y = currentPosition_.y() - pressPosition_.y();
    if (orbitDrag_) {
        // A third of the shorter side counts as one unit. In a view of 1200 by 900, s is 300, so
        // 100 pixels to the right pass 100 / 300 * -0.9 = -0.3. The lower bound of 1 prevents a
        // division by zero in a tiny view.
        const int s = std::max(1, std::min(height(), width()) / 3);
        scene_->OrbitCamera(double(x) / s * -0.9, double(y) / s * 0.9);
    }
    if (panDrag_) {
        // Each axis is scaled by its own length, so a drag across the full width passes -0.5
        // whatever the window's size.
        scene_->PanCamera(-double(x) / std::max(1, width()) * 0.5,
                          -double(y) / std::max(1, height()) * 0.5);
    }
    // A hover redraws only when it changed a highlight or the face arrow.
    const bool redraw = orbitDrag_ || panDrag_ || selectDrag_ ||
                        scene_->MouseHover(currentPosition_.x(), currentPosition_.y());
    doneCurrent();
    if (redraw) update();
}

void View3DControl::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button == Qt::RightButton || button == Qt::MiddleButton) {
        // A click opens the menu only if the pointer is still where it was pressed; otherwise it
        // was a drag.
        if (event->pos() == pressPosition_) ShowContextMenu(event->pos());
        orbitDrag_ = false;
    } else if (button == Qt::LeftButton) {
        makeCurrent();
        selectDrag_ = false;
        scene_->MouseRelease(event->pos().x(), event->pos().y());
        doneCurrent();
    }
    // Cleared for any button, since a pan can start with the middle button or with Shift and the
    // left one.
    panDrag_ = false;
    repaint();
}

void View3DControl::wheelEvent(QWheelEvent* event) {
    // A common wheel notch is 120, which gives the factor 1 - 120 / 6000 = 0.98, and one notch
    // back gives 1.02. A purely horizontal turn has a y of 0 and is ignored.
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    scene_->Zoom(1.0 - delta / 6000.0);
    update();
}

// Replays a mouse event in this view: kind 0 is a press, 1 a move and 2 a release, and others are
// dropped. Just the local position is shifted, so a point at (150, 60) arrives as (50, 20). The
// handlers are called directly, without the event queue.
void View3DControl::ForwardMouseEvent(QMouseEvent* event, int kind) {
    if (!event || kind < 0 || kind > 2) return;
    QMouseEvent shifted(event->type(), event->localPos() - QPointF(100, 40), event->windowPos(),
                        event->screenPos(), event->button(), event->buttons(), event->modifiers());
    if (kind == 0) mousePressEvent(&shifted);
    if (kind == 1) mouseMoveEvent(&shifted);
    if (kind == 2) mouseReleaseEvent(&shifted);
}

// Keeps the modifier keys twice, in this view's flags for the camera and the menu keys and in the
// shared ones, so each press has to be followed by its release here.
void View3DControl::HandleKey(int key, bool pressed) {
    bool* flag = key == Qt::Key_Shift     ? &shiftPressed_
                 : key == Qt::Key_Control ? &controlPressed_
                 : key == Qt::Key_Alt     ? &altPressed_
                                          : nullptr;
    // The scene's mouse tools read the same keys through the shared flags.
    if (pressed) {
        if (flag) *flag = true;
        SetKeyPressed(key);
        return;
    }
    if (flag) *flag = false;
    SetKeyReleased(key);
    // Zooms when the equals key is released while Control is still down. A step of 120 passes 1 -
    // 120 / 6000 = 0.98; a step of 0 is left out, since the factor 1 changes nothing.
    if (controlPressed_ && key == Qt::Key_Equal) {
        const int step = SceneSetting::Instance()->ZoomStep();
        if (step != 0) {
            scene_->Zoom(1.0 - step / 6000.0);
            update();
        }
    }
}

void View3DControl::ShowContextMenu(QPoint position) {
    const QPoint global = mapToGlobal(position);
    // Held in a member so that the menu outlives this call. The next call replaces it together
    // with its actions, which are its children.
    contextMenu_ = std::make_unique<QMenu>();
    QMenu* menu = contextMenu_.get();
    auto* newSpace = new QAction(translation_->GetText("B_NEW_WORKSPACE"), menu);
    newSpace->setShortcut(QKeySequence::New);
    auto* land = new QAction(translation_->GetText("B_LAND"), menu);
    land->setShortcut(QKeySequence(int(Qt::ALT) | int(Qt::Key_L)));
    auto* rotate = new QAction(translation_->GetText("B_AUTO_ROTATE"), menu);
    rotate->setShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_R)));
    for (QAction* action : {newSpace, land, rotate}) action->setIconVisibleInMenu(false);
    connect(newSpace, &QAction::triggered, this, &View3DControl::NewSpace);
    connect(land, &QAction::triggered, this, &View3DControl::LandToBase);
    connect(rotate, &QAction::triggered, this, &View3DControl::AutoRotate);
    if (toolMode_ >= TOOL_SUPPORT_FIRST && toolMode_ <= TOOL_SUPPORT_LAST) {
        menuRunner_(menu, global);
        return;
    }
    // On the print page, or with none or several objects selected, just the entry for a new
    // workspace is offered.
    if (toolMode_ != TOOL_PRINT && scene_->GetSelectedObjects(true).size() == 1) {
        menu->addAction(land);
        menu->addAction(rotate);
        menu->addSeparator();
    }
    menu->addAction(newSpace);
    menuRunner_(menu, global);
}

void View3DControl::NewSpace() {
    emit signalNewFile();
}

void View3DControl::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat("text/uri-list")) event->acceptProposedAction();
}

void View3DControl::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    // Only the first of several dropped files counts. A URL that is not a local file gives an
    // empty path and so an empty suffix, which the next test turns away.
    const QFileInfo file(urls.first().toLocalFile());
    if (!IsAcceptedDropSuffix(file.suffix().toLower())) return;
    event->acceptProposedAction();
    emit signalDropFiles({file});
}

// ---- Scene wrappers ------------------------------------------------------------

void View3DControl::AddModel(const ModelMesh& mesh, bool selected) {
    QString id;
    // id is an output of AddMesh and leads to the new model through the registry. If no model is
    // found, the placing is skipped but the signals below still go out.
    scene_->AddMesh(BoxTriangles(mesh.lower, mesh.upper), QStringLiteral("box"), id, false, 0);
    if (ModelObject* model = ObjectIdList::Find(ModelDataRegistry(), id)
                                 ? ObjectIdList::Find(ModelDataRegistry(), id)->GetModel()
                                 : nullptr) {
        // The box keeps its place on the plate.
        const BoundingBox box = model->GetBoundingBox();
        // Shifts by the wanted lower corner minus the present one, which undoes any placing done
        // by AddMesh: with 10 wanted and -5 present on x, the box moves by 15.
        if (!box.IsEmpty()) model->Translate(mesh.lower - box.GetMin());
        model->SetSelected(selected);
    }
    scene_->UpdateGumball();
    scene_->CheckBoundary();
    emit signalModelVisibleChanged(OBJECTTYPE::MODEL);
    emit signalRefreshMenu();
    update();
}

// The index counts in the list of GetModelObjects(false), as it does in SetModelVisible; one out
// of range is ignored.
void View3DControl::SetModelSelected(int index, bool selected) {
    const QList<ModelObject*> models = scene_->GetModelObjects(false);
    if (index < 0 || index >= models.size()) return;
    models[index]->SetSelected(selected);
    scene_->UpdateGumball();
    emit signalRefreshMenu();
    update();
}

void View3DControl::SetModelVisible(int index, bool visible) {
    const QList<ModelObject*> models = scene_->GetModelObjects(false);
    if (index < 0 || index >= models.size()) return;
    models[index]->SetVisible(visible);
    emit signalRefreshMenu();
    update();
}

void View3DControl::GetModelMeshes(QList<ModelMesh>& meshes, bool allVisible) const {
    meshes.clear();
    const QList<ModelObject*> models =
        allVisible ? scene_->GetModelObjects(true) : scene_->GetSelectedObjects(true);
    for (const ModelObject* model : models) {
        if (!model->IsVisible()) continue;
        const BoundingBox box = model->GetBoundingBox();
        meshes.append(ModelMesh{box.GetMax(), box.GetMin()});
    }
}

void View3DControl::GetModelMeshes(QList<ModelInfo>& infos, bool visible) const {
    infos.clear();
    if (!visible) {
        infos = scene_->GetSelectedModelMeshes();
        return;
    }
    for (const ModelInfo& info : scene_->GetModelMeshes(true))
        if (info.objectType == int(OBJECTTYPE::MODEL)) infos.append(info);
}

int View3DControl::GetFloorsHeight(int n) const {
    return n <= 0 ? 0 : scene_->GetFloorsHeight(n);
}

int View3DControl::GetFloorHeight(int n) const {
    return scene_->GetFloorHeight(n);
}

int View3DControl::VisibleModelCount() const {
    return scene_->GetModelObjects(true).size();
}

bool View3DControl::GetSelectionBounds(QVector3D& minimum, QVector3D& maximum) const {
    return scene_->GetSelectionBounds(minimum, maximum);
}

// The arrow display is on only while the face-to-base tool is active. The early return makes sure
// that the old and new modes differ, so at most one of the two branches runs.
void View3DControl::SetToolMode(int mode) {
    if (mode == toolMode_) return;
    if (toolMode_ == TOOL_FACE_TO_BASE) {
        scene_->SetArrowMode(false);
        repaint();
    }
    if (mode == TOOL_FACE_TO_BASE) {
        scene_->SetArrowMode(true);
        repaint();
    }
    toolMode_ = mode;
}

void View3DControl::ChangeSupportMode(int mode) {
    if (!scene_) return;
    scene_->ChangeSupportMode(mode);
    update();
}

void View3DControl::SetHeightLimit(float heightMm) {
    scene_->SetHeightLimit(heightMm);
    scene_->UpdateGumball();
    // A new limit can put standing models outside or bring them back in, so the boundary is tested
    // again at once.
    scene_->CheckBoundary();
    // The limits 50 and 100 have texts of their own. The fraction is cut off first, so 50.8 also
    // picks the text for 50.
    const int whole = int(heightMm);
    if (whole == 50 || whole == 100) {
        heightLimitKey_ = whole == 50 ? "L_HEIGHTLIMIT50" : "L_HEIGHTLIMIT100";
        heightLimitLabel_->setText(translation_->GetText(heightLimitKey_));
    }
    repaint();
}

void View3DControl::OnResinLayerHeightChanged(double heightMm) {
    layerHeightMm_ = heightMm;
    emit signalResinLayerHeightChanged(heightMm);
}

void View3DControl::OnPrinterChanged(const SearchingResult& printer) {
    printer_ = printer;
}

void View3DControl::OnDownloadFileStarting() {
    emit signalDownloadFileStarting();
}

void View3DControl::OnSendingFWFileStarting() {
    emit signalSendingFWFileStarting();
}

void View3DControl::OnUpgradePrinterStarting() {
    emit signalUpgradePrinterStarting();
}

void View3DControl::OnUpdateFinished(bool success, bool failureTold) {
    emit signalUpdateFWFinished(success, failureTold);
}

// Layers count from 1, and the cut goes through the middle of the layer: with layers of 0.05 mm, n
// = 3 gives 2 * 0.05 + 0.025 = 0.125. Zero or less passes a clip height of 0.
void View3DControl::SetSliceLayer(int n) {
    const double h = printerControl_->GetLayerHeight();
    scene_->SetClipHeight(n <= 0 ? 0.0 : (n - 1) * h + h * 0.5);
    repaint();
}

void View3DControl::Copy() {
    scene_->Copy();
    emit signalRefreshMenu();
}

void View3DControl::Paste() {
    // Pasting may create GL buffers, and deleting, undoing and redoing may change or free them, so
    // these four run with the context current. Qt makes it current by itself only for the widget's
    // own GL callbacks.
    makeCurrent();
    scene_->Paste();
    doneCurrent();
    repaint();
    emit signalRefreshMenu();
}

void View3DControl::Delete() {
    makeCurrent();
    scene_->Delete();
    doneCurrent();
    repaint();
    emit signalRefreshMenu();
}

void View3DControl::Undo() {
    makeCurrent();
    scene_->Undo();
    doneCurrent();
    repaint();
    emit signalRefreshMenu();
}

void View3DControl::Redo() {
    makeCurrent();
    scene_->Redo();
    doneCurrent();
    repaint();
    emit signalRefreshMenu();
}

void View3DControl::AutoPosition() {
    scene_->AutoPosition();
    repaint();
}

void View3DControl::AutoRotate() {
    // Without a run no start is announced, so a listener does not wait for an end that never
    // comes. The end is reported by the lambda on signalFinished in the constructor.
    if (!orientation_->Start(scene_)) return;
    emit signalOrientationStarted();
}

bool View3DControl::IsOrienting() const {
    return orientation_ && orientation_->IsRunning();
}

void View3DControl::LandToBase() {
    scene_->LandToBase();
    repaint();
    emit signalUpdateInformation();
}

void View3DControl::ResetRotation() {
    scene_->ResetRotation();
    repaint();
}

void View3DControl::ResetScale() {
    scene_->ResetScale();
    repaint();
}

void View3DControl::Move(double x, double y, double z, UiAction action) {
    scene_->Move(x, y, z, action);
    repaint();
}

void View3DControl::Rotation(double x, double y, double z, UiAction action) {
    scene_->Rotation(x, y, z, action);
    repaint();
}

void View3DControl::Scale(double x, double y, double z, UiAction action) {
    scene_->Scale(x, y, z, action);
    repaint();
}

void View3DControl::SetCameraView(int view) {
    cameraView_ = view;
    scene_->SetCameraView(view);
    repaint();
}

void View3DControl::FocusSelection() {
    scene_->FocusSelection();
    repaint();
}

void View3DControl::Zoom(int delta) {
    if (delta == 0) return;
    scene_->Zoom(1.0 - delta / 6000.0);
    update();
}

double View3DControl::GetZoomFactor() const {
    return scene_->GetZoom();
}

// ---- Floors ---------------------------------------------------------------------

void View3DControl::AddFloor(int height) {
    // Kept in a member because the import below does not take the height as an argument.
    requestedFloorHeight_ = height;
    if (scene_->IsFloorFileMode()) {
        ImportFile(QCoreApplication::applicationDirPath() + "/floor.floor");
    } else {
        makeCurrent();
        scene_->AddFloor(height);
        doneCurrent();
    }
    repaint();
}

void View3DControl::RemoveFloor(int n) {
    scene_->RemoveFloor(n);
    repaint();
}

void View3DControl::MoveToFloor(int n) {
    scene_->MoveToFloor(n);
    repaint();
}

void View3DControl::SetFloorHeight(int n, int height) {
    scene_->SetFloorHeight(n, height);
    repaint();
}

// ---- Files ----------------------------------------------------------------------

QString View3DControl::MakeJobFileName() const {
    // The Av120 family adds the base name of its DCF file: project "tray" with "resin.dcf" becomes
    // "tray_resin". The arg call with two values fills both places in one pass, so a "%2" inside
    // the project name is left as it is.
    if (PrinterModelOf(printerControl_->GetPrinterType()).family == PrinterFamily::Av120) {
        return QStringLiteral("%1_%2").arg(
            projectName_, GetFileBaseName(PrinterSetting::Instance().GetDcfFileName()));
    }
    return projectName_;
}

bool View3DControl::IsSupportGenerating() const {
    return scene_ && scene_->GetSupportControl()->IsGenerating();
}

void View3DControl::StopSupportGeneration() {
    if (scene_) scene_->GetSupportControl()->StopRun();
}

void View3DControl::OnSupportRunEnded() {
    // The reset that waited for this run comes first, from the event loop:
    // the run's own end handlers are still on the stack.
    if (pendingReset_) {
        // With this as the context object, the call is dropped if the view is destroyed before it
        // runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because a queued call can find the reset already done or a new run
                // started. In the second case the request stays stored, and the end of that run
                // leads back here.
                if (!pendingReset_ || IsSupportGenerating()) return;
                // Moved out and cleared before ResetWorkspace, so that a request made during that
                // reset is stored as a new one and not wiped out.
                PendingReset reset = std::move(*pendingReset_);
                pendingReset_.reset();
                ResetWorkspace(reset.widthMm, reset.depthMm, reset.heightMm);
                for (const std::function<void()>& then : reset.then)
                    if (then) then();
                // Held back until now, so that listeners hear of the run's end after the reset and
                // its follow-up calls.
                emit signalSupportRunEnded();
            },
            Qt::QueuedConnection);
        return;
    }
    emit signalSupportRunEnded();
}

void View3DControl::ResetWorkspace(double widthMm, double depthMm, double heightMm,
                                   std::function<void()> then) {
    // The scene's objects go with the reset: a support run that still hands
    // its results to them ends first.
    if (IsSupportGenerating()) {
        qInfo().noquote() << "The workspace reset waits for the support run to stop.";
        // Requests that arrive during the wait merge into one reset: the last size wins, but each
        // non-empty follow-up call is kept, and they run in order of arrival.
        if (!pendingReset_) pendingReset_.emplace();
        pendingReset_->widthMm = widthMm;
        pendingReset_->depthMm = depthMm;
        pendingReset_->heightMm = heightMm;
        if (then) pendingReset_->then.append(std::move(then));
        StopSupportGeneration();
        return;
    }
    // The model in work is put back before the scene goes.
    if (orientation_) orientation_->Cancel();
    makeCurrent();
    // The order is fixed: the old scene goes, the new platform size is stored, and only then is
    // the scene set up again, so that it gets the new size.
    scene_->ResetScene();
    SceneSetting::Instance()->SetPlatformSize(widthMm, depthMm, heightMm);
    scene_->EnsureSceneInitialized();
    doneCurrent();
    update();
    projectName_.clear();
    projectFilePath_.clear();
    ++workspace_;
    emit signalPlatformEmpty();
    emit signalToolReset();
    SetPrintEnabled(false);
    // Comes after the scene reset, so that the clean mark covers whatever the reset did to the
    // undo stacks and the new workspace reads as unchanged.
    ProjectChangeTracker::Instance()->Reset();
    if (then) then();
}

void View3DControl::PlatformSizeOf(int type, double size[3]) {
    const PrinterModel& model = PrinterModelOf(type);
    size[0] = model.printableWidthMm;
    size[1] = model.printableDepthMm;
    size[2] = model.buildHeightMm;
}

// Another printer has another platform, so the change empties the workspace, at once or after a
// running support generation has stopped.
void View3DControl::OnPrinterTypeChanged(PrinterType type) {
    double size[3];
    PlatformSizeOf(type, size);
    ResetWorkspace(size[0], size[1], size[2]);
}

// ---- Print jobs -----------------------------------------------------------------

void View3DControl::SetPrintEnabled(bool enabled) {
    if (printEnabled_ == enabled) return;
    printEnabled_ = enabled;
    emit signalPrintButtonEnableChanged(enabled);
}

QString View3DControl::ReserveTempFile(const QString& name) {
    // The temporary folder lies below the user's own data root; the name is
    // made unique and the file created exclusively, so nothing planted or
    // left behind is reused.
    const QFileInfo pattern(name);
    // QTemporaryFile replaces the six X characters when it opens the file, so "plate.vxn" becomes
    // something like "plate-Ab3dE9.vxn" and keeps the suffix that its readers expect.
    QTemporaryFile file(PathCombine(GetTempFolderPath(),
                                    pattern.completeBaseName() + "-XXXXXX." + pattern.suffix()));
    // Without this the file would vanish with the local object and its name would be free again.
    // An empty result tells the caller that no file could be made.
    file.setAutoRemove(false);
    if (!file.open()) return QString();
    return file.fileName();
}

// Returns the name under which the old file is kept, or an empty string when there is nothing to
// bring back.
QString View3DControl::PutAside(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QString();
    // An empty file (the slice's own reservation) is not worth keeping.
    if (info.size() > 0) {
        QTemporaryFile aside(path + QStringLiteral(".XXXXXX.old"));
        aside.setAutoRemove(false);
        if (aside.open()) {
            const QString name = aside.fileName();
            aside.close();
            // The temporary file only claims a unique name. The rename puts the old job in its
            // place, and if that fails the empty file is removed again.
            if (std::rename(QFile::encodeName(path).constData(),
                            QFile::encodeName(name).constData()) == 0)
                return name;
            QFile::remove(name);
        }
    }
    QFile::remove(path);
    return QString();
}

bool View3DControl::Slice() {
    // Never a second build over one that runs: its target is kept.
    if (jobBuilding_) {
        qWarning() << "Slice refused while a job is building.";
        return false;
    }
    // The job's picture is drawn by SaveJobFile, in a pass of its own.
    const QString name = projectName_.isEmpty() ? QStringLiteral("job") : projectName_;
    const QString path = ReserveTempFile(name + ".vxn");
    if (path.isEmpty()) {
        emit signalErrorCode(0x4006);
        return false;
    }
    // One temporary job at a time: the one before is no longer ready.
    if (!tempJobPath_.isEmpty() && tempJobPath_ != path) QFile::remove(tempJobPath_);
    // Set before the build starts, so that the destructor can remove the file even if the view
    // closes in the middle of it.
    tempJobPath_ = path;
    if (SaveJobFile(path, true)) return true;
    // The build was not started, so its target is dropped and forgotten here. A failure during the
    // build goes through the writer's finished callback instead.
    QFile::remove(path);
    tempJobPath_.clear();
    return false;
}

// The result tells whether a build was started, not whether it succeeded; its end comes through
// the finished callback and signalJobBuildEnded. ready decides whether a finished job is also
// offered for printing, as Slice asks for.
bool View3DControl::SaveJobFile(const QString& path, bool ready) {
    // The running build's worker selects the printer in the resin settings
    // library, which the new job's resin data selects again on this thread:
    // a new build waits for the end of the last one (signalJobBuildEnded).
    if (jobBuilding_) {
        qWarning() << "Job build refused while another one runs:" << path;
        return false;
    }
    // A deselected model is drawn at the view's next frame.
    if (!scene_->GetSelectedObjects(false).isEmpty()) update();
    scene_->ClearSelection();
    // The old job stays until the new one can be built.
    if (!diskSpaceCheck_(path)) {
        emit signalErrorCode(kErrorDiskSpace);
        return false;
    }
    // A job already there is put aside, not deleted: a failed or cancelled
    // build brings it back, a finished one removes it.
    const QString aside = PutAside(path);
    // Withdraws the earlier job. With an empty path SetReadyToPrint only clears the stored values
    // and returns, so the print button has to be disabled separately.
    SetReadyToPrint(QString(), 0);
    SetPrintEnabled(false);
    const QString thumbnail = ReserveTempFile(QStringLiteral("Thumbnail.png"));
    // The picture is of the scene as it is now: its own pass, right before;
    // the view's frame is left alone.
    makeCurrent();
    if (context()) scene_->DrawThumbnail();
    // Also false when no temporary file could be reserved; the job is then built without a
    // picture.
    const bool saved = !thumbnail.isEmpty() && scene_->SaveThumbnail(thumbnail);
    doneCurrent();
    // Without a new picture the job gets none, never the last job's.
    if (!thumbnailPath_.isEmpty() && thumbnailPath_ != thumbnail) QFile::remove(thumbnailPath_);
    thumbnailPath_.clear();
    if (saved)
        thumbnailPath_ = thumbnail;
    else if (!thumbnail.isEmpty())
        QFile::remove(thumbnail);
    const int printerType = printerControl_->GetPrinterType();
    // The last job has ended: its writer goes without a wait.
    jobWriter_.reset();
    // The print settings the user chose, when they fit the printer.
    jobWriter_ = std::make_unique<VexanFileWrapper>(
        scene_, printerType,
        JobResinData(printerType, printerControl_->GetResinData(), layerHeightMm_));
    if (saved) jobWriter_->SetThumbnailPath(thumbnail);
    jobWriter_->SetProgressCallback([this](VexanFilePhase, int percent) {
        emit signalProgressPercentage(percent);
        return true;
    });
    // Captures copies of the path, the flag and the name put aside, because it can run after
    // SaveJobFile has returned. It handles the files at once but queues what touches the view's
    // state, as it may be called on the writer's thread.
    jobWriter_->SetFinishedCallback([this, path, ready, aside](bool failed) {
        if (!aside.isEmpty()) {
            if (failed) {
                // The partial job goes first, since renaming onto an existing file does not work
                // on every platform.
                QFile::remove(path);
                std::rename(QFile::encodeName(aside).constData(),
                            QFile::encodeName(path).constData());
            } else {
                QFile::remove(aside);
            }
        }
        // Queued ahead of the call that clears jobBuilding_. Queued calls to one object run in
        // order, so signalReadyToPrint comes before signalJobBuildEnded.
        if (!failed && ready)
            QMetaObject::invokeMethod(
                this, [this, path] { SetReadyToPrint(path, 2); }, Qt::QueuedConnection);
        // Needed after a failure too: with jobBuilding_ still true, Slice and SaveJobFile would
        // refuse each later job.
        QMetaObject::invokeMethod(
            this,
            [this] {
                jobBuilding_ = false;
                emit signalJobBuildEnded();
            },
            Qt::QueuedConnection);
    });
    connect(jobWriter_.get(), &VexanFileWrapper::signalErrorOccurred, this,
            &View3DControl::OnErrorOccurred);
    // A build that could not be started leaves the flag false and does not block the next one. The
    // callback clears the flag through the event loop, so even a very quick build cannot clear it
    // before this assignment.
    jobBuilding_ = jobWriter_->SaveVxnAsync(path);
    return jobBuilding_;
}

void View3DControl::CancelJobBuild() {
    // jobBuilding_ is not cleared here. That waits for the finished callback, which also brings
    // back a job that was put aside.
    if (jobWriter_ && jobBuilding_) jobWriter_->Cancel();
}

void View3DControl::SetReadyToPrint(const QString& path, uint source) {
    printModeSource_ = int(source);
    printFilePath_ = path;
    if (path.isEmpty()) return;
    emit signalReadyToPrint(path, source);
    SetPrintEnabled(true);
}

void View3DControl::SetPrintPreview(bool on) {
    if (scene_) {
        if (on)
            scene_->EnterPrintPreview();
        else
            scene_->ExitPrintPreview();
    }
    emit signalPreviewChanged(on);
    // At the next frame: the page that shows the preview comes up first.
    update();
}

void View3DControl::ShowPrintPreview() {
    if (scene_) scene_->CreatePrintPreview();
}

bool View3DControl::IsPrintPreview() const {
    return scene_ && scene_->IsPreviewing();
}

bool View3DControl::IsPrinterLostBySend(int error) {
    if (error == PrinterDataSender::kErrorConnectionLost) return true;
    // The library's results of a printer gone: no usable reply, no device,
    // a failed write.
    const int result = error - PrinterDataSender::kErrorBase;
    // These are the library's own numbers, reached by taking kErrorBase off again: an error of
    // kErrorBase + 20 gives 20 and counts as a lost printer.
    return result == 1 || result == 2 || result == 20;
}

bool View3DControl::SendPrintFile() {
    JovConnectWrapper* binding = nullptr;
    try {
        // Loading the library can throw a std::exception or a plain message text. Both end the
        // send with the same code, before a sender is made or a start is announced.
        binding = &connectionBinding_();
    } catch (const std::exception& error) {
        qWarning() << error.what();
        emit signalErrorCode(0x4001);
        return false;
    } catch (const char* error) {
        qWarning() << error;
        emit signalErrorCode(0x4001);
        return false;
    }
    // Replaces the sender of the last job, which joins its thread as it goes, so two sends do not
    // overlap.
    jobSender_ = std::make_unique<PrinterDataSender>(binding);
    // Runs on the sender's thread; the signals are queued to the window.
    jobSender_->SetFinishedCallback([this](int error, PrinterDataSender::CancelFrom origin) {
        // Cleared first, whatever the outcome, because ProgressCanceled reads it to choose between
        // stopping the transfer and waiting for the printer to stop.
        sending_ = false;
        if (IsPrinterLostBySend(error)) {
            // The printer took no more data: the printer control shows the
            // lost connection before the one message about it, unless its
            // polling has already found and said it.
            PrinterControlRefactoring* control = printerControl_;
            QMetaObject::invokeMethod(
                this,
                [this, control, error] {
                    if (!control->IsConnected()) return;
                    control->LoseConnection("The printer took no more job data:", error);
                    emit signalErrorCode(error);
                },
                Qt::QueuedConnection);
        } else if (origin != PrinterDataSender::NOT_CANCELLED &&
                   error == PrinterDataSender::kResultCancelled + PrinterDataSender::kErrorBase) {
            // The user asked for it: no error.
            emit signalPrintCancelled();
        } else if (error != 0) {
            emit signalErrorCode(error);
        }
        // Goes out after success, error, cancel and lost connection alike, as the counterpart of
        // signalSendingPrintDataStarted.
        emit signalSendingPrintDataFinished();
    });
    emit signalSendingPrintDataStarted();
    // Has to be true before SendFileAsync, since the sender's thread may finish and clear it
    // before that call returns.
    sending_ = true;
    const bool network = printerControl_->GetPrinter().connection == CONNECTOR_NETWORK;
    const bool posted = jobSender_->SendFileAsync(printFilePath_, [this, network](float percent) {
        emit signalProgressPercentage(int(percent));
        // On a network connection each report holds its caller back for 200 ms, so ten reports add
        // two seconds.
        if (network) QThread::msleep(200);
    });
    if (!posted) sending_ = false;
    return posted;
}

void View3DControl::WaitForPrintStop() {
    if (!PrinterModelOf(printerControl_->GetPrinterType()).waitsForPrintStop) return;
    printStopDeadline_ = QDeadlineTimer(printCancelWaitMs_);
    // CheckPrintStopped copies this number into its callback, and an answer from an earlier round
    // no longer matches and is dropped. Without it a second cancel could leave two chains of
    // questions running.
    ++printStopRound_;
    if (!printStopTimer_) {
        printStopTimer_ = new QTimer(this);
        printStopTimer_->setSingleShot(true);
        connect(printStopTimer_, &QTimer::timeout, this, &View3DControl::CheckPrintStopped);
    }
    // The first look too comes from the event loop: the cancel's handler
    // (the progress window's button) has returned by then.
    printStopTimer_->start(0);
}

void View3DControl::CheckPrintStopped() {
    // Each look asks once and goes on with its answer; the next one follows
    // 50 ms after that.
    const unsigned round = printStopRound_;
    printerStatus_([this, round](int status) {
        if (round != printStopRound_) return;
        // Any status other than printing ends the wait as stopped, even after the deadline, which
        // matters only while the printer still prints.
        if (status != PRINTER_STATUS_PRINTING) {
            emit signalSendingPrintDataCancelled();
        } else if (printStopDeadline_.hasExpired()) {
            qWarning() << "The printer still prints after" << printCancelWaitMs_ << "ms.";
            emit signalErrorCode(kErrorPrintCancel);
        } else {
            // Started after the answer and not at a fixed rate, so a slow printer never has two
            // questions of one round open at once.
            printStopTimer_->start(50);
        }
    });
}

void View3DControl::ProgressCanceled(ProgressUser user) {
    qInfo() << "Cancel starting...:" << int(user);
    if (CancelTransfer(user)) return;
    switch (user) {
        case GENERATE_AUTO:
        case GENERATE_USER:
        case GENERATE_CONE:
        case GENERATE_TREE:
            // Turns the user code into a number that starts at 1: GENERATE_AUTO gives 1 and the
            // value after it gives 2. The generation codes must therefore keep their order.
            scene_->CancelSupportGenerate(int(user) - int(GENERATE_AUTO) + 1);
            break;
        case SLICE:
            CancelJobBuild();
            break;
        case ORIENT:
            orientation_->Cancel();
            break;
        case PRINT:
            // A send still running ends as cancelled and says so itself:
            // nothing prints yet.
            if (jobSender_ && sending_) {
                jobSender_->Cancel(PrinterDataSender::CANCEL_FROM_VIEW);
                break;
            }
            // Reached when no transfer is running any more. The printer may already be at work
            // then, so its own status has to show that it stopped.
            WaitForPrintStop();
            break;
        default:
            break;
    }
}

// ---- Relays ---------------------------------------------------------------------

void View3DControl::OnRefreshModels() {
    repaint();
}

void View3DControl::OnUnitsChanged(EditorSetting::Units) {
    repaint();
}

void View3DControl::OnModelSelectChanged(OBJECTTYPE type) {
    emit signalModelSelectChanged(type);
}

void View3DControl::OnModelVisibleChanged(OBJECTTYPE type) {
    emit signalModelVisibleChanged(type);
}

// One model outside settles the matter. One that came back inside does not, since others may still
// be out, so the visible models are searched and false is sent only when none of them is outside.
void View3DControl::OnModelOutofBoundary(QString, OBJECTTYPE, bool outside) {
    qInfo() << "Is out of boundary:" << (outside ? "True" : "False");
    if (outside) {
        emit signalModelOutofBoundaryChanged(true);
        return;
    }
    for (const ModelObject* model : scene_->GetModelObjects(true)) {
        if (model->IsOutOfBoundary()) {
            emit signalModelOutofBoundaryChanged(true);
            return;
        }
    }
    emit signalModelOutofBoundaryChanged(false);
}

void View3DControl::OnUpdateInformation() {
    emit signalUpdateInformation();
}

void View3DControl::OnAskMessage(QString subtitle, QString message, bool& answer) {
    // The receiver writes its reply into answer, so it has to run before the emit returns; a
    // queued connection cannot carry the reference.
    emit signalAskMessage(subtitle, message, answer);
}

void View3DControl::OnFloorCreate() {
    emit signalAddFloor();
}

void View3DControl::OnFloorRemove() {
    emit signalDeleteFloor();
}

void View3DControl::OnPlatformEmpty() {
    projectName_.clear();
    emit signalPlatformEmpty();
    emit signalToolReset();
}

void View3DControl::OnErrorOccurred(int errorCode) {
    qWarning() << "Error:" << errorCode;
    emit signalErrorCode(errorCode);
}
