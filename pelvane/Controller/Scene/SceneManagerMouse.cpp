// The mouse tools of the 3D view: selecting and dragging models on the
// platform, turning the selection with the gumball's rings, the support
// modes' picks, and the face arrow under the mouse.
#include "Controller/Model/GumballHolder.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Engine/Raycasting/PickObject.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingSupport.h"

// Both calls write into the same result, so on success it holds what the second one left there.
// The second is skipped when the first finds nothing.
bool SceneManager::PickModel(float x, float y, PickResult* result) const {
    return PickObjects(0, x, y, result) && PickObjects(1, x, y, result);
}

// Outputs are cleared first, then filled by the first source that answers: the caster for the
// first selected id, the plate in TREE mode, the models otherwise. A caster hit on an object that
// is being edited does not end the search: hitId keeps that object's id while point and normal may
// be taken again further down.
bool SceneManager::Pick(int x, int y, QVector3D& point, QVector3D& normal, QString& hitId) {
    point = QVector3D();
    normal = QVector3D();
    hitId.clear();
    const SupportMode mode = supportControl_->GetMode();
    const QList<QString> ids = GetSelectedIds();
    if (!ids.isEmpty()) {
        RaycastingSupport caster(mode, ids.first());
        PickResult hit;
        if (caster.Intersect(float(x), float(y), &hit) && !hit.ids.isEmpty()) {
            point = hit.point;
            normal = hit.normal;
            hitId = hit.ids.first();
            auto* object = static_cast<ModelObject*>(objects_.FindById(hitId));
            if (object && !object->IsEditing()) return true;
        }
    }
    if (mode == CONTACTAREA) return false;
    // In TREE mode the pick does not fail: without a usable caster hit it answers with the plate
    // point under the mouse and a normal pointing straight down.
    if (mode == TREE) {
        point = PickPlatformPoint(float(x), float(y));
        normal = QVector3D(0.0f, 0.0f, -1.0f);
        return true;
    }
    PickResult result;
    if (!PickModel(float(x), float(y), &result)) return false;
    point = result.point;
    normal = result.normal;
    return true;
}

void SceneManager::MousePress(int x, int y) {
    const SupportMode mode = supportControl_->GetMode();
    // A support mode takes the whole press and returns here, so neither the gumball nor the
    // selection changes while one is active.
    if (mode != NOTSUPPORT) {
        const QList<QString> ids = GetSelectedIds();
        QVector3D point, normal;
        QString hitId;
        if (!ids.isEmpty() && Pick(x, y, point, normal, hitId)) {
            supportControl_->MousePress(ids.first(), point, normal, hitId);
        }
        return;
    }
    PickResult ring;
    // Rings are tried before models, so a ring drawn over a model wins the press. With Control
    // held they are passed over and the press goes on to the selection.
    if (!IsControlPressed() && gumball_->PickRing(float(x), float(y), &ring)) {
        pickedId_ = gumball_->GetId();
        gumballDragging_ = true;
        gumballTurned_ = false;
        lastGumballAngles_ = QVector3D();
        Rotation(0.0, 0.0, 0.0, PRESS);
        return;
    }
    ClearSelection();
    PickResult result;
    pickedId_.clear();
    if (PickModel(float(x), float(y), &result) && !result.ids.isEmpty()) {
        if (auto* hit = static_cast<ModelObject*>(objects_.FindById(result.ids.first()))) {
            // The toggle works on whatever state ClearSelection left. The model becomes the picked
            // one even if the toggle deselects it.
            hit->SetSelected(!hit->IsSelected());
            pickedId_ = hit->GetId();
        }
    }
    if (pickedId_.isEmpty()) return;
    // A press whose ray misses the plate plane takes its grip at the first
    // point of the drag that meets it.
    moved_ = false;
    pressOnPlate_ = PickPlatformPoint(float(x), float(y), &pressPoint_);
    QVector3D lo, hi;
    // The grip is kept as the distance from the low corner of the selection's bounds to the
    // pressed point, so MouseDrag can keep that point under the mouse.
    if (GetSelectionBounds(lo, hi)) pressOffset_ = pressPoint_ - lo;
    // Taken at the press, before MouseDrag can move anything, so the states are those the drag
    // starts from.
    SaveModelStates(GetSelectedObjects(true));
    AfterEdit();
}

void SceneManager::MouseDrag(int x, int y) {
    const SupportMode mode = supportControl_->GetMode();
    if (mode != NOTSUPPORT && mode != CONTACTAREA) {
        const QList<QString> ids = GetSelectedIds();
        if (!ids.isEmpty()) {
            QVector3D point, normal;
            QString hitId;
            // The answer is not checked: MouseMove is also told of a miss, which arrives as zero
            // vectors and an empty id when nothing at all was hit.
            Pick(x, y, point, normal, hitId);
            supportControl_->MouseMove(ids.first(), point, normal, hitId);
        }
        emit signalFreshUI();
    }
    if (pickedId_.isEmpty() || mode != NOTSUPPORT) return;
    if (pickedId_ == gumball_->GetId()) {
        const QVector3D a = gumball_->GetRotationAngles(float(x), float(y));
        if (a == lastGumballAngles_) return;
        // The gumball's angles count from the press, while Rotation takes increments. If the angle
        // goes from 10 to 15, only 5 is passed on.
        const QVector3D step = a - lastGumballAngles_;
        Rotation(step.x(), step.y(), step.z(), MOVING);
        gumballTurned_ = true;
        lastGumballAngles_ = a;
        return;
    }
    // Off the plate plane (above the horizon, or too far) the model stays.
    QVector3D p;
    if (!PickPlatformPoint(float(x), float(y), &p)) return;
    QVector3D lo, hi;
    if (!GetSelectionBounds(lo, hi)) return;
    // This event only takes the grip; the selection starts to move with the next one.
    if (!pressOnPlate_) {
        pressPoint_ = p;
        pressOffset_ = p - lo;
        pressOnPlate_ = true;
        return;
    }
    // Until the first move, an event on the pressed point is still a click and leaves moved_
    // false. Once moved, the same point must be handled, or the selection could not be dragged
    // back to its start.
    if (p == pressPoint_ && !moved_) return;
    // The shift is relative to where the selection stands now, as lo is read anew for each event.
    // Pressed at x 30 with lo at 20, the offset is 10; at x 37 the shift is 37 - 10 - 20 = 7.
    Move(p.x() - pressOffset_.x() - lo.x(), p.y() - pressOffset_.y() - lo.y(), 0.0, MOVING);
    moved_ = true;
}

bool SceneManager::MouseHover(int x, int y) {
    bool repaint = false;
    if (gumball_->IsVisible()) {
        const QVector3D before = gumball_->GetActiveAxis();
        PickResult ring;
        // Called for its effect on the active axis, not for the hit: a change of axis is what asks
        // for a repaint.
        gumball_->PickRing(float(x), float(y), &ring);
        repaint = gumball_->GetActiveAxis() != before;
    }
    if (!arrow_->IsVisible()) return repaint;
    const QList<QString> ids = GetSelectedIds();
    if (ids.isEmpty()) return false;
    PickResult result;
    // Only the first selected model can turn the arrow; over anything else it stays as it was.
    if (!PickObject(0, float(x), float(y), &result, ids.first()) ||
        !PickObject(1, float(x), float(y), &result, ids.first())) {
        return false;
    }
    PointArrowAlong(result.point, result.normal);
    return true;
}

void SceneManager::MouseRelease(int, int) {
    if (pickedId_.isEmpty()) return;
    if (pickedId_ == gumball_->GetId()) {
        // A click on a ring turns nothing: no record, so redo survives it.
        if (gumballTurned_)
            Rotation(0.0, 0.0, 0.0, RELEASE);
        else
            savedStates_.clear();
        gumballTurned_ = false;
        lastGumballAngles_ = QVector3D();
        gumballDragging_ = false;
        pickedId_.clear();
        // Held still during the drag; back on the turned selection now.
        UpdateGumball();
        return;
    }
    // A record when the drag moved the selection, wherever the release is.
    if (supportControl_->GetMode() == NOTSUPPORT && moved_) Move(0.0, 0.0, 0.0, RELEASE);
    moved_ = false;
    pickedId_.clear();
}
