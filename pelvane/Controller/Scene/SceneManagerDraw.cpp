// The draw pass of the scene manager: background, camera, lights, the object
// list, the thumbnail pass into an offscreen framebuffer, and the camera and
// clip links the 3D view drives. Every function runs on the GUI thread with
// the view's OpenGL context current.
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
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportData.h"
#include "Controller/View3DControl.h"
#include "Engine/Draw/BackgroundDrawImplementor.h"
#include "Engine/Draw/GumballRings.h"
#include "Engine/Draw/LegacyGL.h"
#include "Engine/Model/ModelData.h"

namespace {

constexpr int kThumbnailSide = 432;
constexpr double kGumballRadiusMm = 10.0;
// Longest side of a thumbnail render: keeps the framebuffer within what
// every driver allocates, however wide the view.
constexpr int kMaxRenderSide = 4096;

/// An orbit camera around a target point over the z-up build plate.
struct ViewOrbit {
    QVector3D target;
    double yawRad = 0.0;
    double pitchRad = 0.0;
    double distance = 300.0;
    double fovyDeg = 30.0;
    double aspect = 1.0;
    // State at the last press, from which drags are measured.
    QVector3D dragTarget;
    double dragYaw = 0.0;
    double dragPitch = 0.0;

    QVector3D Offset() const {
        const double c = std::cos(pitchRad);
        return QVector3D(float(c * std::sin(yawRad)), float(-c * std::cos(yawRad)),
                         float(std::sin(pitchRad))) *
               float(distance);
    }
    QVector3D Up() const {
        const double s = std::sin(pitchRad);
        return QVector3D(float(-s * std::sin(yawRad)), float(s * std::cos(yawRad)),
                         float(std::cos(pitchRad)));
    }
    QVector3D Eye() const { return target + Offset(); }
    QVector3D ViewDirection() const { return target - Eye(); }
    QMatrix4x4 Projection() const {
        QMatrix4x4 m;
        const double nearPlane = std::max(0.1, distance / 100.0);
        m.perspective(float(fovyDeg), float(aspect), float(nearPlane), float(distance * 10.0));
        return m;
    }
    QMatrix4x4 View() const {
        QMatrix4x4 m;
        m.lookAt(Eye(), target, Up());
        return m;
    }
    void SetAngles(int view) {
        // Yaw 0 looks from the front (-y) towards +y.
        static const double kAngles[7][2] = {{-25, 30}, {0, 0},  {180, 0}, {-90, 0},
                                             {90, 0},   {0, 90}, {0, -90}};
        const int v = view >= 0 && view < 7 ? view : 0;
        yawRad = qDegreesToRadians(kAngles[v][0]);
        pitchRad = qDegreesToRadians(kAngles[v][1]);
    }
    void Fit(const QVector3D& minimum, const QVector3D& maximum) {
        target = (minimum + maximum) / 2.0f;
        const double radius = std::max(1.0, double((maximum - minimum).length()) / 2.0);
        const double half = qDegreesToRadians(fovyDeg / 2.0) * std::min(1.0, aspect);
        distance = radius / std::sin(half) * 1.05;
    }
};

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
    ViewOrbit camera;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    // The context the framebuffer belongs to; a new context makes a new one.
    QOpenGLContext* framebufferContext = nullptr;
    QSize renderSize;
    QSize viewSize{1, 1};
    double zoom = 1.0;
    bool lightsReady = false;
    bool cameraReady = false;
};

SceneDrawState& SceneManager::DrawState() {
    if (!drawState_) drawState_ = std::make_shared<SceneDrawState>();
    SceneDrawState& state = *drawState_;
    if (view_) state.viewSize = view_->size().expandedTo(QSize(1, 1));
    if (!state.cameraReady) {
        state.cameraReady = true;
        state.camera.aspect = double(state.viewSize.width()) / state.viewSize.height();
        state.camera.SetAngles(0);
        const SceneSetting* setting = SceneSetting::Instance();
        state.camera.Fit(QVector3D(0, 0, 0),
                         QVector3D(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                                   float(setting->PlatformHeight())));
    }
    return state;
}

namespace {

/// Size of a thumbnail render for a view of viewSize: the thumbnail's height
/// and the view's aspect, the width bounded.
QSize RenderSizeFor(const QSize& viewSize) {
    const double aspect = double(viewSize.width()) / std::max(1, viewSize.height());
    const int width = int(aspect * kThumbnailSide);
    return QSize(std::clamp(width, 1, kMaxRenderSide), kThumbnailSide);
}

void BindDefaultFramebuffer(View3DControl* view) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return;
    const GLuint name =
        view ? view->defaultFramebufferObject() : context->defaultFramebufferObject();
    context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, name);
}

void FitToPlatform(ViewOrbit& camera) {
    const SceneSetting* setting = SceneSetting::Instance();
    camera.Fit(QVector3D(0, 0, 0),
               QVector3D(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                         float(setting->PlatformHeight())));
}

/// The gumball's drawer keeps its state only; its rings are drawn here.
void DrawGumball(QOpenGLFunctions_2_1* gl, const SimpleObject* gumball,
                 const SceneObjectList& objects) {
    if (!gumball || !gumball->IsVisible() || !objects.IsDrawEnabled()) return;
    if (!objects.ContainsId(gumball->GetId()) || !gumball->GetImplementor()) return;
    DrawGumballRings(gl, gumball->GetImplementor()->Position(), kGumballRadiusMm, QVector3D(),
                     gumball->GetMatrix());
}

void ApplyCamera(QOpenGLFunctions_2_1* gl, const ViewOrbit& camera) {
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadMatrixf(camera.Projection().constData());
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixf(camera.View().constData());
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
    BindDefaultFramebuffer(view_);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    state.background.Draw(QMatrix4x4());
    ApplyCamera(gl, state.camera);
    UpdateHeadLight(gl, state.camera.ViewDirection());
    // Between draws: depth test off, lighting and colour material on.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_COLOR_MATERIAL);
    objects_.Draw(true);
    DrawGumball(gl, gumball_.get(), objects_);

    if (thumbnail && state.framebuffer &&
        state.framebufferContext == QOpenGLContext::currentContext()) {
        state.framebuffer->bind();
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The framebuffer was made for this shape; the render fills it exactly.
        state.renderSize = state.framebuffer->size();
        const ViewOrbit saved = state.camera;
        state.camera.SetAngles(0);
        ClearSelection();
        QVector3D minimum, maximum;
        state.camera.aspect = double(state.renderSize.width()) / state.renderSize.height();
        if (GetObjectsBounds(GetModelObjects(true), minimum, maximum))
            state.camera.Fit(minimum, maximum);
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        gl->glViewport(0, 0, state.renderSize.width(), state.renderSize.height());
        ApplyCamera(gl, state.camera);
        SetupSceneLights(gl);
        UpdateHeadLight(gl, state.camera.ViewDirection());
        gl->glDisable(GL_DEPTH_TEST);
        gl->glEnable(GL_COLOR_MATERIAL);
        objects_.Draw(false);
        gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        state.camera = saved;
        state.camera.aspect = double(state.viewSize.width()) / state.viewSize.height();
        FitToPlatform(state.camera);
    }
    BindDefaultFramebuffer(view_);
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
    state.framebuffer = std::make_unique<QOpenGLFramebufferObject>(
        size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA);
    state.framebufferContext = context;
    if (!state.framebuffer->isValid()) state.framebuffer.reset();
    BindDefaultFramebuffer(view_);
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
    }
}

void SceneManager::BeginCameraDrag() {
    ViewOrbit& camera = DrawState().camera;
    camera.dragTarget = camera.target;
    camera.dragYaw = camera.yawRad;
    camera.dragPitch = camera.pitchRad;
}

void SceneManager::OrbitCamera(double dx, double dy) {
    ViewOrbit& camera = DrawState().camera;
    camera.yawRad = camera.dragYaw + dx;
    camera.pitchRad = std::clamp(camera.dragPitch + dy, -M_PI / 2, M_PI / 2);
}

void SceneManager::PanCamera(double dx, double dy) {
    ViewOrbit& camera = DrawState().camera;
    // dx, dy: fractions of the view; the visible height at the target spans
    // 2 d tan(fovy / 2).
    const double height = 2.0 * camera.distance * std::tan(qDegreesToRadians(camera.fovyDeg / 2));
    const QVector3D right =
        QVector3D::crossProduct(camera.ViewDirection(), camera.Up()).normalized();
    camera.target = camera.dragTarget + right * float(2.0 * dx * height * camera.aspect) -
                    camera.Up() * float(2.0 * dy * height);
}

void SceneManager::SetCameraView(int view) {
    ViewOrbit& camera = DrawState().camera;
    camera.SetAngles(view);
    FitToPlatform(camera);
}

void SceneManager::UpdateProjection() {
    SceneDrawState& state = DrawState();
    state.camera.aspect = double(state.viewSize.width()) / state.viewSize.height();
}

void SceneManager::Zoom(double factor) {
    SceneDrawState& state = DrawState();
    if (factor <= 0.0) return;
    state.zoom = factor;
    state.camera.distance = std::clamp(state.camera.distance * factor, 1.0, 1.0e5);
}

double SceneManager::GetZoom() const {
    return drawState_ ? drawState_->zoom : 1.0;
}

void SceneManager::FocusSelection() {
    QVector3D minimum, maximum;
    if (GetObjectsBounds(GetSelectedObjects(false), minimum, maximum))
        DrawState().camera.Fit(minimum, maximum);
}
