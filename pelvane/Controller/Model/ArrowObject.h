#pragma once
// The face arrow: 4 units along its local +z, placed by its own matrix.
#include <QMatrix4x4>
#include <QVector3D>

#include "Controller/Model/ObjectBase.h"

class ArrowObject : public SimpleObject {
    Q_OBJECT
  public:
    explicit ArrowObject(DrawImplementor* implementor);

    QMatrix4x4 GetMatrix() const override { return matrix_; }
    /// Stands the arrow at position pointing along direction, to within one
    /// degree (the angle is truncated to whole degrees).
    void SetDirection(const QVector3D& position, const QVector3D& direction);

  private:
    QMatrix4x4 matrix_;
};
