#pragma once
// The face arrow: a cone on a thin shaft, 4 units long along its local +z.
#include "Controller/Model/DrawImplementor.h"

class ArrowDrawImplementor : public DrawImplementor {
  public:
    void Draw(const QMatrix4x4& matrix) override;
};
