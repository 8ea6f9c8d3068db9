#pragma once
// A floor block: a black mesh object whose local box is never computed.
#include "Controller/Model/ModelObject.h"

class FloorObject : public ModelObject {
    Q_OBJECT
  public:
    explicit FloorObject(ModelDrawImplementor* implementor);
    /// The copy that stacks blocks: the source's drawer cloned (sharing its
    /// buffers), a new id, an identity transform and the source's normal,
    /// selected and out-of-boundary colours; boxes, floor index and mesh key
    /// start empty.
    explicit FloorObject(const FloorObject& source);

    void UpdateBoundingBox() override {}
};
