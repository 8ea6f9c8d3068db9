#pragma once
// The view's background: a vertical grey gradient over the whole viewport.
// Leaves the modelview at the identity and lighting off.
#include "Controller/Model/DrawImplementor.h"

class BackgroundDrawImplementor : public DrawImplementor {
  public:
    /// The matrix is ignored.
    void Draw(const QMatrix4x4& matrix) override;
    static QColor BottomColor() { return QColor("#c5c5c5"); }
    static QColor TopColor() { return QColor("#fbfbfb"); }
};
