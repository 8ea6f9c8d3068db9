// The draw pass of the scene manager: background, camera, lights, the object
// list (less the supports the frame can leave out, SupportCulling.h, and paced
// by DrawPacer), the thumbnail pass into an offscreen framebuffer, and the camera and
// clip links the 3D view drives. The camera's matrices reach OpenGL through
// the view state's loader, which also keeps them for the casters. Every function runs on the GUI
// thread with the view's OpenGL context current.
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectBase.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Scene/SupportCulling.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Draw/BackgroundDrawImplementor.h"
#include "Engine/Draw/DrawPacer.h"
#include "Engine/Draw/LegacyGL.h"
#include "Engine/Model/ModelData.h"
#include "Jovvxn/PrintPrivewer.h"

namespace {

constexpr int kThumbnailSide = 432;
// Longest side of a thumbnail render: keeps the framebuffer within what
// every driver allocates, however wide the view.
constexpr int kMaxRenderSide = 4096;

void SetupSceneLights(QOpenGLFunctions_2_1* gl) {
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse0[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat diffuse1[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position0[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    gl->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl->glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    gl->glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    gl->glLightfv(GL_LIGHT0, GL_POSITION, position0);
    gl->glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    gl->glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    gl->glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_LIGHT0);
    gl->glEnable(GL_LIGHT1);
}

/// A directional light that follows the camera, so faces turned to the
/// viewer are lit; viewDirection runs from the eye to the target.
void UpdateHeadLight(QOpenGLFunctions_2_1* gl, QVector3D viewDirection) {
    viewDirection.normalize();
    const GLfloat position[4] = {-viewDirection.x(), -viewDirection.y(), -viewDirection.z(), 0.0f};
    gl->glLightfv(GL_LIGHT1, GL_POSITION, position);
}

}  // namespace

struct SceneDrawState {
    BackgroundDrawImplementor background;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    // The context the framebuffer belongs to; a new context makes a new one.
    QOpenGLContext* framebufferContext = nullptr;
    QSize renderSize;
    QSize viewSize{1, 1};
    bool lightsReady = false;
    std::int64_t cullingMinCorners = SupportCulling::kDefaultMinCorners;
    int culledSupports = 0;
};

SceneDrawState& SceneManager::DrawState() {
    if (!drawState_) drawState_ = std::make_shared<SceneDrawState>();
    if (view_) drawState_->viewSize = view_->size().expandedTo(QSize(1, 1));
    return *drawState_;
}

void SceneManager::ReleaseLights() {
    if (drawState_) drawState_->lightsReady = false;
}

namespace {

/// Size of a thumbnail render for a view of viewSize: the thumbnail's height
/// and the view's aspect, the width bounded.
QSize RenderSizeFor(const QSize& viewSize) {
    const double aspect = double(viewSize.width()) / std::max(1, viewSize.height());
    const int width = int(aspect * kThumbnailSide);
    return QSize(std::clamp(width, 1, kMaxRenderSide), kThumbnailSide);
}

/// Sets the alpha of every pixel of the bound framebuffer to 1. Blended
/// shapes leave it below 1, and the window would show the frame through
/// there as if it were a hole.
void MakeOpaque(QOpenGLFunctions_2_1* gl) {
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

void BindDefaultFramebuffer(View3DControl* view) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return;
    const GLuint name =
        view ? view->defaultFramebufferObject() : context->defaultFramebufferObject();
    context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, name);
}

/// Loads the camera's matrices into the fixed-function pipeline while the
/// draw pass runs, so that drawing and the casters see the same matrices.
class CameraLoader {
  public:
    explicit CameraLoader(QOpenGLFunctions_2_1* gl) {
        ViewState::SetLoader([gl](const QMatrix4x4& projection, const QMatrix4x4& modelView) {
            gl->glMatrixMode(GL_PROJECTION);
            gl->glLoadIdentity();
            gl->glLoadMatrixf(projection.constData());
            gl->glMatrixMode(GL_MODELVIEW);
            gl->glLoadIdentity();
            gl->glLoadMatrixf(modelView.constData());
        });
    }
    ~CameraLoader() { ViewState::SetLoader(nullptr); }
    CameraLoader(const CameraLoader&) = delete;
    CameraLoader& operator=(const CameraLoader&) = delete;
};

BoundingBox BoxOf(const QVector3D& minimum, const QVector3D& maximum) {
    BoundingBox box;
    box.Expand(minimum);
    box.Expand(maximum);
    return box;
}

}  // namespace

void SceneManager::Draw(bool thumbnail) {
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    SceneDrawState& state = DrawState();
    if (!state.lightsReady) {
        SetupSceneLights(gl);
        state.lightsReady = true;
    }
    const CameraLoader loader(gl);
    BindDefaultFramebuffer(view_);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    state.background.Draw(QMatrix4x4());
    if (!camera_) {
        BindDefaultFramebuffer(view_);
        return;
    }
    camera_->Apply(view_);
    UpdateHeadLight(gl, camera_->GetViewDirection());
    // Between draws: depth test off, lighting and colour material on.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_COLOR_MATERIAL);
    const std::vector<char> culled =
        SupportCulling::Cull(objects_.Objects(), gl, ViewState::Current(), state.cullingMinCorners,
                             [this] { BindDefaultFramebuffer(view_); });
    state.culledSupports = int(std::count(culled.begin(), culled.end(), char(1)));
    DrawPacer pacer(QOpenGLContext::currentContext());
    objects_.Draw(true, culled, [&pacer](const ObjectBase& object) {
        const auto* drawer = dynamic_cast<const ModelDrawImplementor*>(object.GetImplementor());
        if (drawer && object.IsVisible() && drawer->IsDrawable()) pacer.Drew(drawer->CornerCount());
    });
    MakeOpaque(gl);
    if (thumbnail) DrawThumbnailPass(state);
    BindDefaultFramebuffer(view_);
}

void SceneManager::DrawThumbnail() {
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl || !camera_) return;
    SceneDrawState& state = DrawState();
    if (!state.lightsReady) {
        SetupSceneLights(gl);
        state.lightsReady = true;
    }
    const CameraLoader loader(gl);
    // What the view's pass leaves on for the thumbnail's in Draw.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_COLOR_MATERIAL);
    DrawThumbnailPass(state);
    BindDefaultFramebuffer(view_);
}

void SceneManager::DrawThumbnailPass(SceneDrawState& state) {
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (gl && camera_ && state.framebuffer &&
        state.framebufferContext == QOpenGLContext::currentContext()) {
        state.framebuffer->bind();
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The framebuffer was made for this shape; the render fills it exactly.
        state.renderSize = state.framebuffer->size();
        camera_->SaveAngles();
        camera_->SetView(CameraHolder::DEFAULT, false);
        ClearSelection();
        QVector3D minimum, maximum;
        if (GetObjectsBounds(GetModelObjects(true), minimum, maximum))
            camera_->FitToBox(BoxOf(minimum, maximum));
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        gl->glViewport(0, 0, state.renderSize.width(), state.renderSize.height());
        camera_->UpdateProjection();
        camera_->Apply(view_);
        SetupSceneLights(gl);
        UpdateHeadLight(gl, camera_->GetViewDirection());
        gl->glDisable(GL_DEPTH_TEST);
        gl->glEnable(GL_COLOR_MATERIAL);
        objects_.Draw(false);
        gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        camera_->RestoreAngles();
        camera_->FitToPlatform();
        // Picking reads the matrices of the view again, not the thumbnail's.
        camera_->Apply(view_);
    }
}

void SceneManager::ResizeFramebuffer() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return;
    SceneDrawState& state = DrawState();
    const QSize size = RenderSizeFor(state.viewSize);
    // Reused only for the same context and both sides equal.
    if (state.framebuffer && state.framebufferContext == context &&
        state.framebuffer->size() == size)
        return;
    state.framebuffer.reset();
    // A new framebuffer holds no render yet.
    state.renderSize = QSize();
    state.framebuffer = std::make_unique<QOpenGLFramebufferObject>(
        size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA);
    state.framebufferContext = context;
    if (!state.framebuffer->isValid()) state.framebuffer.reset();
    BindDefaultFramebuffer(view_);
}

int SceneManager::CulledSupports() const {
    return drawState_ ? drawState_->culledSupports : 0;
}

void SceneManager::SetSupportCullingMinCorners(std::int64_t corners) {
    DrawState().cullingMinCorners = corners;
}

QSize SceneManager::ThumbnailRenderSize() const {
    return drawState_ ? drawState_->renderSize : QSize();
}

bool SceneManager::SaveThumbnail(const QString& path) {
    if (!drawState_ || !drawState_->framebuffer || drawState_->renderSize.isEmpty() ||
        drawState_->framebufferContext != QOpenGLContext::currentContext())
        return false;
    SceneDrawState& state = *drawState_;
    // toImage reads exactly the framebuffer's pixels, already upright.
    const QImage render =
        state.framebuffer->toImage(false).convertToFormat(QImage::Format_RGBA8888);
    BindDefaultFramebuffer(view_);
    if (render.isNull()) return false;
    // The render centred on a square of its longer side, then scaled.
    const int side = std::max(render.width(), render.height());
    QImage square(side, side, QImage::Format_RGBA8888);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((side - render.width()) / 2, (side - render.height()) / 2, render);
    }
    const QImage thumbnail = square.scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    return thumbnail.save(path);
}

void SceneManager::SetClipHeight(double z) {
    const int mode = z != 0.0 ? 2 : 0;
    for (ModelObject* object : GetVisibleObjects()) {
        object->SetClipMode(mode);
        object->SetClipHeight(z);
        if (object->GetType() == OBJECTTYPE::PREVIEW) continue;
        // Supports are cut at the layer like their model; symbols are not.
        const SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), object->GetId());
        if (!supports) continue;
        for (const int group : {USER, CONE, TREE}) {
            for (SupportObject* support : supports->GetSupportObjects(group)) {
                support->SetClipMode(mode);
                support->SetClipHeight(z);
            }
        }
    }
}

void SceneManager::CreatePrintPreview() {
    printPrivewer_->CreatePreviewObjects(GetVisibleObjects());
}

void SceneManager::EnterPrintPreview() {
    const QList<ModelObject*> visible = GetVisibleObjects();
    printPrivewer_->EnterPreview(visible);
    if (visible.isEmpty()) CheckPlatformEmpty();
}

void SceneManager::ExitPrintPreview() {
    printPrivewer_->ExitPreview();
}

bool SceneManager::IsPreviewing() const {
    return printPrivewer_->IsPreviewing();
}

void SceneManager::BeginCameraDrag() {
    if (camera_) camera_->BeginDrag();
}

void SceneManager::OrbitCamera(double dx, double dy) {
    if (camera_) camera_->Orbit(dx, dy);
}

void SceneManager::PanCamera(double dx, double dy) {
    if (camera_) camera_->Pan(dx, dy);
}

void SceneManager::SetCameraView(int view) {
    if (camera_) camera_->SetView(view, true);
}

void SceneManager::UpdateProjection() {
    if (camera_) camera_->UpdateProjection();
}

void SceneManager::Zoom(double factor) {
    zoom_ = factor;
    if (camera_) camera_->Zoom(factor);
}

double SceneManager::GetZoom() const {
    return zoom_;
}

void SceneManager::FocusSelection() {
    QVector3D minimum, maximum;
    if (camera_ && GetObjectsBounds(GetSelectedObjects(false), minimum, maximum))
        camera_->FitToBox(BoxOf(minimum, maximum));
}
