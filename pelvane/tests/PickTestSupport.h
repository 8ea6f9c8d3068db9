#pragma once
// Views and models for the camera, ray-casting and gumball tests: a camera
// state built on the CPU, the mouse position of a world point in it, and
// axis-aligned box models registered the way the scene registers them.
#include <QMatrix4x4>
#include <QRect>
#include <QVector3D>
#include <QVector>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace picktest {

/// A perspective view from eye towards target (Z up unless looking along
/// Z) of a widget of width x height logical pixels at ratio.
inline ViewState LookingAt(const QVector3D& eye, const QVector3D& target, int width = 800,
                           int height = 600, double ratio = 1.0) {
    QVector3D up(0, 0, 1);
    const QVector3D dir = (target - eye).normalized();
    if (std::abs(QVector3D::dotProduct(dir, up)) > 0.999f) up = QVector3D(0, 1, 0);
    QMatrix4x4 view;
    view.lookAt(eye, target, up);
    QMatrix4x4 projection;
    projection.perspective(30.0f, float(width) / float(height), 1.0f, 5000.0f);
    return ViewState::Make(view, projection, QSize(width, height), ratio);
}

/// The logical mouse position (y downwards) at which world appears in view.
inline QPointF MouseAt(const QVector3D& world, const ViewState& view) {
    const double r = view.devicePixelRatio;
    const QRect logical(0, 0, qRound(view.viewport[2] / r), qRound(view.viewport[3] / r));
    const QVector3D window = world.project(view.modelView, view.projection, logical);
    return QPointF(window.x(), logical.height() - window.y());
}

/// The mouse position whose pick ray passes exactly through world: the
/// inverse of the ray's own viewport rounding.
inline QPointF MouseOnRay(const QVector3D& world, const ViewState& view) {
    const double r = view.devicePixelRatio;
    const QRect rect(0, 0, int((view.viewport[2] + 1) / r), int((view.viewport[3] + 1) / r));
    const QVector3D window = world.project(view.modelView, view.projection, rect);
    return QPointF(window.x(), float(view.viewport[3] / r) - window.y());
}

/// Twelve triangles of the box from lo to hi, outward facing.
inline QVector<float> BoxSoup(const QVector3D& lo, const QVector3D& hi) {
    const float x0 = lo.x(), y0 = lo.y(), z0 = lo.z(), x1 = hi.x(), y1 = hi.y(), z1 = hi.z();
    return {                                                                         // bottom, top
            x0, y0, z0, x0, y1, z0, x1, y1, z0, x0, y0, z0, x1, y1, z0, x1, y0, z0,  //
            x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y0, z1, x1, y1, z1, x0, y1,
            z1,  //
                 // front (y0), back (y1)
            x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z0, x1, y0, z1, x0, y0, z1,  //
            x0, y1, z0, x0, y1, z1, x1, y1, z1, x0, y1, z0, x1, y1, z1, x1, y1,
            z0,  //
                 // left (x0), right (x1)
            x0, y0, z0, x0, y0, z1, x0, y1, z1, x0, y0, z0, x0, y1, z1, x0, y1, z0,  //
            x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z0, x1, y1, z1, x1, y0, z1};
}

/// A mesh object whose kind a test chooses (models, floors, previews).
class TestModel : public ModelObject {
  public:
    explicit TestModel(OBJECTTYPE type) : ModelObject(new ModelDrawImplementor) { SetType(type); }
};

/// Registers a model of soup in ModelDataRegistry with its boxes updated;
/// ClearRegistries deletes it.
inline ModelObject* AddModel(const QVector<float>& soup, OBJECTTYPE type = OBJECTTYPE::MODEL) {
    auto* mesh = new MeshData(QStringLiteral("test.stl"));
    MeshBuilder().Build(soup, mesh);
    auto* model = new TestModel(type);
    model->SetMeshData(mesh);
    ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, mesh));
    model->UpdateBoundingBox();
    model->UpdateTotalBoundingBox();
    return model;
}

}  // namespace picktest
