#pragma once
// The rotation handle of the selection (OBJECTTYPE 3): a sphere drawn as
// three rings, one per world axis, around its position.
#include <QVector3D>

#include "Controller/Model/ObjectBase.h"

class GumballDrawImplementor;

class GumballObject : public SimpleObject {
    Q_OBJECT
  public:
    /// Takes ownership of implementor, normally a GumballDrawImplementor.
    explicit GumballObject(DrawImplementor* implementor);

    /// Stores the position and hands it to the drawer.
    void SetPosition(const QVector3D& position);
    /// (0, 0, 0) until SetPosition, wherever the drawer was placed.
    QVector3D GetPosition() const { return position_; }
    /// The drawer's ring radius (10 for a drawer of another kind).
    double GetRadius() const;
    void SetHighlight(const QVector3D& highlight);
    QVector3D GetHighlight() const;

  private:
    GumballDrawImplementor* GumballImplementor() const;

    QVector3D position_;
};
