#pragma once
// A floor block: a black mesh object. Its box is its stretched mesh, which
// picking and the scene's extent count like a model's.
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

    /// The local box and, since a block has no supports, the total box.
    void UpdateBoundingBox() override;
};
