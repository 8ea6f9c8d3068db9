#pragma once
// What every object of the 3D view shares: kind, id, visibility, its owned
// drawer and the local box (mesh under the model matrix, translation
// removed). GUI thread only.
#include <QMatrix4x4>
#include <QObject>
#include <QString>

#include "Controller/SceneTypes.h"
#include "Engine/Model/BoundingBox.h"

class DrawImplementor;

class ObjectBase : public QObject {
    Q_OBJECT
  public:
    /// Takes ownership of implementor.
    explicit ObjectBase(DrawImplementor* implementor);
    ~ObjectBase() override;

    QString GetId() const { return id_; }
    OBJECTTYPE GetType() const { return type_; }
    DrawImplementor* GetImplementor() const { return implementor_; }
    /// Draws through the implementor unless hidden.
    void Draw();
    void SetPosition(const QVector3D& position);

    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual bool IsVisible() const { return visible_; }
    virtual void Delete() {}
    virtual QMatrix4x4 GetMatrix() const { return QMatrix4x4(); }
    /// Local box from the object's registered mesh; empty without one.
    virtual void UpdateBoundingBox();
    virtual BoundingBox GetBoundingBox() const { return BoundingBox(); }

    BoundingBox GetLocalBoundingBox() const { return localBox_; }

  signals:
    void signalDeleteObject(QString id);

  protected:
    void SetType(OBJECTTYPE type) { type_ = type; }
    void SetLocalBoundingBox(const BoundingBox& box) { localBox_ = box; }
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    void SetImplementor(DrawImplementor* implementor);

  private:
    OBJECTTYPE type_ = OBJECTTYPE(0);
    QString id_;
    bool visible_ = true;
    BoundingBox localBox_;
    DrawImplementor* implementor_;
};

/// Plate box, cube, rectangle and orientation marker; base of the arrow and
/// the gumball.
class SimpleObject : public ObjectBase {
    Q_OBJECT
  public:
    explicit SimpleObject(DrawImplementor* implementor);
};
