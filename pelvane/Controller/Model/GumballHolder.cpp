/*
 * Turns mouse positions into a rotation about one axis of the gumball. PickRing starts a drag by
 * storing the axis and the press point, and GetRotationAngles then measures from that point for
 * each later mouse position. The angles are totals since the press, not steps between calls, so a
 * caller must not add them up. Without an object or an active axis the result is zero.
 */
#include "Controller/Model/GumballHolder.h"

#include <cmath>

#include "Controller/Model/GumballDrawImplementor.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingGumball.h"
#include "Engine/Raycasting/RaycastingPlane.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

GumballHolder::GumballHolder() = default;

// Defaulted here, where GumballObject is a complete type, as unique_ptr needs to delete it.
GumballHolder::~GumballHolder() = default;

GumballObject* GumballHolder::CreateObject(const QVector3D& position, double size) {
    object_.reset(ObjectFactory::NewGumballObject(position, size));
    object_->SetPosition(position);
    id_ = object_->GetId();
    SetVisible(false);
    return object_.get();
}

void GumballHolder::ReleaseObject() {
    object_.reset();
    id_.clear();
    activeAxis_ = QVector3D();
}

void GumballHolder::SetPosition(const QVector3D& position) {
    if (object_) object_->SetPosition(position);
}

void GumballHolder::SetVisible(bool visible) {
    if (object_) object_->SetVisible(visible);
}

bool GumballHolder::IsVisible() const {
    return object_ && object_->IsVisible();
}

bool GumballHolder::PickRing(float x, float y, PickResult* result) {
    RaycastingGumball caster(object_.get());
    if (caster.Intersect(x, y, result) && !result->ids.isEmpty()) {
        const QString& ring = result->ids.last();
        QVector3D axis;
        if (ring == QLatin1String("X")) axis = QVector3D(1, 0, 0);
        if (ring == QLatin1String("Y")) axis = QVector3D(0, 1, 0);
        if (ring == QLatin1String("Z")) axis = QVector3D(0, 0, 1);
        if (!axis.isNull()) {
            activeAxis_ = axis;
            object_->SetHighlight(axis);
            pressPoint_ = result->point;
            // A new drag starts from zero, so a first ray that misses the plane does not return
            // the last drag's angles.
            lastAngles_ = QVector3D();
            return true;
        }
    }
    activeAxis_ = QVector3D();
    if (object_) object_->SetHighlight(QVector3D());
    return false;
}

QVector3D GumballHolder::GetRotationAngles(float x, float y) {
    if (!object_ || activeAxis_.isNull()) return QVector3D();
    const QVector3D c = object_->GetPosition();
    RaycastingPlane plane(c, activeAxis_);
    PickResult onPlane;
    if (!plane.Intersect(x, y, &onPlane)) return lastAngles_;
    const QVector3D h = onPlane.point;
    const QVector3D p = pressPoint_;
    float e = 0.0f;
    if (activeAxis_.x() == 1.0f) {
        e = std::atan2(c.y() - p.y(), c.z() - p.z()) - std::atan2(c.y() - h.y(), c.z() - h.z());
    } else if (activeAxis_.y() == 1.0f) {
        // atan2(x, z) grows from +z towards +x, a positive turn about y, so this case is hit minus
        // press; the angles of the other two cases grow the other way and need press minus hit.
        e = std::atan2(c.x() - h.x(), c.z() - h.z()) - std::atan2(c.x() - p.x(), c.z() - p.z());
    } else {
        e = std::atan2(c.x() - p.x(), c.y() - p.y()) - std::atan2(c.x() - h.x(), c.y() - h.y());
    }
    // Keeps the turn within half a circle either way. About x with centre 0, press (0, 10, 0) and
    // hit (0, 0, 10) give -90 - 180 = -270 degrees, which becomes 90.
    if (e > kPi) e -= float(2.0 * kPi);
    if (e < -kPi) e += float(2.0 * kPi);
    const float n = float(int(double(e) * 180.0 / kPi));
    lastAngles_ = activeAxis_ * n;
    return lastAngles_;
}
