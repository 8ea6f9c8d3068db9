#pragma once
// The scene manager's hold on the gumball: the object, its id, the point
// where the last ring pick met the sphere and the axis of the ring picked
// or hovered last. Turns a drag over a ring into whole degrees about that
// ring's axis. GUI thread only; rays come from ViewState::Current.
#include <QString>
#include <QVector3D>

#include <memory>

class GumballObject;
struct PickResult;

class GumballHolder {
  public:
    GumballHolder();
    ~GumballHolder();
    GumballHolder(const GumballHolder&) = delete;
    GumballHolder& operator=(const GumballHolder&) = delete;

    /// A hidden gumball whose rings of radius size sit at position; the
    /// holder owns it (the scene's list only refers to it) and deletes the
    /// previous one, which the list must have dropped.
    GumballObject* CreateObject(const QVector3D& position, double size);
    /// Deletes the object (scene reset); the list must have dropped it.
    void ReleaseObject();
    GumballObject* GetObject() const { return object_.get(); }
    QString GetId() const { return id_; }

    void SetPosition(const QVector3D& position);
    void SetVisible(bool visible);
    bool IsVisible() const;

    /// True on a ring: sets the active axis, the highlight and the press
    /// point. On the ball between the rings, a miss or a hidden gumball:
    /// clears axis and highlight and keeps the press point.
    bool PickRing(float x, float y, PickResult* result);
    QVector3D GetActiveAxis() const { return activeAxis_; }
    QVector3D GetPressPoint() const { return pressPoint_; }
    /// Whole degrees, truncated, turned about the active axis from the press
    /// point to the point under the mouse on the ring's plane; the other
    /// components are 0. When the mouse ray misses that plane (looking along
    /// it), the angles of the previous call stand.
    QVector3D GetRotationAngles(float x, float y);

  private:
    std::unique_ptr<GumballObject> object_;
    QString id_;
    QVector3D pressPoint_;
    QVector3D activeAxis_;
    QVector3D lastAngles_;
};
