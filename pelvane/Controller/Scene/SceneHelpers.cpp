/*
 * Keeps three modifier-key flags in file-level variables, corrects moves at a box around the build
 * volume, and tracks the face arrow through a plain pointer. The flags change only through
 * SetKeyPressed and SetKeyReleased, so a release that goes unreported leaves its flag set.
 */
#include "Controller/Scene/SceneHelpers.h"

#include <algorithm>

#include "Controller/Model/ArrowObject.h"
#include "Controller/Model/ObjectFactory.h"

namespace {
bool shiftPressed = false;
bool controlPressed = false;
bool altPressed = false;

bool* KeyFlag(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return &shiftPressed;
        case Qt::Key_Control:
            return &controlPressed;
        case Qt::Key_Alt:
            return &altPressed;
        default:
            return nullptr;
    }
}
}  // namespace

void SetKeyPressed(int key) {
    if (bool* flag = KeyFlag(key)) *flag = true;
}

void SetKeyReleased(int key) {
    if (bool* flag = KeyFlag(key)) *flag = false;
}

bool IsShiftPressed() {
    return shiftPressed;
}
bool IsControlPressed() {
    return controlPressed;
}
bool IsAltPressed() {
    return altPressed;
}

MoveBoundary::MoveBoundary(const QVector3D& size, const QVector3D& margin)
    : minX(-margin.x()),
      minY(-margin.y()),
      minZ(0.0f),
      maxX(size.x() + margin.x()),
      maxY(size.y() + margin.y()),
      maxZ(size.z() + margin.z()) {}

namespace {
// Corrects a step only when the object already touches or crosses the bound; an object still
// inside gets its full delta even if that carries it past. With boundMin -50 and objectMin -52, a
// delta of -3 becomes +2, while objectMin -40 with delta -20 passes as -20.
float Clamp(float delta, float objectMin, float objectMax, float boundMin, float boundMax) {
    if (delta < 0.0f && objectMin <= boundMin) return boundMin - objectMin;
    if (delta > 0.0f && objectMax >= boundMax) return boundMax - objectMax;
    return delta;
}
}  // namespace

float MoveBoundary::ClampDeltaX(float delta, float objectMin, float objectMax) const {
    return Clamp(delta, objectMin, objectMax, minX, maxX);
}

float MoveBoundary::ClampDeltaY(float delta, float objectMin, float objectMax) const {
    return Clamp(delta, objectMin, objectMax, minY, maxY);
}

ArrowObject* FaceArrowHolder::CreateArrow() {
    arrow_ = ObjectFactory::NewArrowObject();
    arrow_->SetVisible(false);
    arrowId_ = arrow_->GetId();
    return arrow_;
}

bool FaceArrowHolder::IsVisible() const {
    return arrow_ && arrow_->IsVisible();
}

void FaceArrowHolder::SetVisible(bool visible) {
    if (arrow_) arrow_->SetVisible(visible);
}

void FaceArrowHolder::PointAlong(const QVector3D& position, const QVector3D& normal) {
    direction_ = normal;
    if (arrow_) arrow_->SetDirection(position, normal);
}

// Does not delete the arrow; the owner must do that first, while GetArrow still returns it.
void FaceArrowHolder::Release() {
    arrow_ = nullptr;
    arrowId_.clear();
    direction_ = QVector3D();
}
