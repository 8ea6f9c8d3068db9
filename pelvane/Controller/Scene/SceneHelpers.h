#pragma once
// Small helpers the scene and the main window share: the view's modifier
// keys, the move boundary that keeps models near the plate,
// and the holder of the face arrow. GUI thread only.
#include <QString>
#include <QVector3D>

class ArrowObject;

/// Shift, Control and Alt as the view last saw them; other keys are ignored.
void SetKeyPressed(int key);
void SetKeyReleased(int key);
bool IsShiftPressed();
bool IsControlPressed();
bool IsAltPressed();

/// The box a move may not leave: the build volume grown by a margin in x
/// and y.
struct MoveBoundary {
    MoveBoundary(const QVector3D& size, const QVector3D& margin);
    /// delta, or the delta that puts the object back onto the boundary once
    /// it touches or crosses it and moves further out.
    float ClampDeltaX(float delta, float objectMin, float objectMax) const;
    float ClampDeltaY(float delta, float objectMin, float objectMax) const;

    float minX, minY, minZ;
    float maxX, maxY, maxZ;
};

/// The face arrow of the face-to-base tool and the last normal it showed.
class FaceArrowHolder {
  public:
    /// Makes the hidden arrow; the caller lists it in the scene, which then
    /// owns it.
    ArrowObject* CreateArrow();
    bool IsVisible() const;
    void SetVisible(bool visible);
    void PointAlong(const QVector3D& position, const QVector3D& normal);
    QVector3D GetDirection() const { return direction_; }
    ArrowObject* GetArrow() const { return arrow_; }
    QString GetArrowId() const { return arrowId_; }
    /// Forgets the arrow (the scene deleted it on reset).
    void Release();

  private:
    QVector3D direction_;
    QString arrowId_;
    ArrowObject* arrow_ = nullptr;
};
