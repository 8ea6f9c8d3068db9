/*
 * Builds one floor from clones of the two template blocks, stretched in z to the wanted height.
 * The floor is made below z = 0, and FloorControl then lifts it into place. The block list holds
 * plain pointers and does not delete the blocks.
 */
#include "Controller/Scene/Floor.h"

#include "Controller/Model/FloorObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Engine/Model/Behavior.h"

namespace {
constexpr float kTemplateHeight = 25.0f;
constexpr float kCentreX = 32.0f;
const QVector3D kCornerOffsets[4] = {{0, 0, 0}, {57, 0, 0}, {0, 34, 0}, {57, 34, 0}};
}  // namespace

void Floor::Build(const QList<FloorObject*>& templates, int height) {
    if (templates.size() < 2) return;
    // Column 3 holds the translation. The exact comparison works for a block placed at 32, which a
    // float holds exactly.
    const bool firstIsCentre = templates[0]->GetMatrix().column(3).x() == kCentreX;
    FloorObject* centre = firstIsCentre ? templates[0] : templates[1];
    FloorObject* corner = firstIsCentre ? templates[1] : templates[0];
    const float h = float(height);
    // A height of 50 gives 50 / 25 = 2.
    const QVector3D scale(1.0f, 1.0f, h / kTemplateHeight);
    auto add = [&](const FloorObject& source, const QVector3D& offset) {
        FloorObject* block = ObjectFactory::CloneFloorObject(&source);
        if (!block) return;
        block->GetBehavior()->SetPosition(QVector3D(offset.x(), offset.y(), -h));
        block->GetBehavior()->SetScale(scale);
        blocks_.append(block);
    };
    for (const QVector3D& offset : kCornerOffsets) add(*corner, offset);
    add(*centre, QVector3D());
    height_ = height;
}

void Floor::RemoveBlock(const QString& id) {
    for (int i = 0; i < blocks_.size(); ++i) {
        // Stepping i back makes the loop look at the block that moved into the gap.
        if (blocks_[i]->GetId() == id) blocks_.removeAt(i--);
    }
}
