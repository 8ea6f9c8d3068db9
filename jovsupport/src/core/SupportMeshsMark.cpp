/*
 * Turns each fitting symbol into a small placeholder record and appends it to _items2; the meshes
 * are made later, when GenMesh is called for a record. Generate picks the mark by the symbol's
 * class and kind, and the Add methods fill in position, size and orientation. Records of trees and
 * tree points keep plain pointers to their symbols, so those symbols have to outlive the records.
 */
#include "core/SupportMeshsMark.h"

#include "jovsupport/JovSupport.h"
#include "mesh/MarkMeshing.h"

namespace JovSupport {

namespace {

Vector3f ToFloat(const RHVector3& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

SupportDataPtr BallMark(int type, const RHVector3& position, double radius) {
    auto r = std::make_shared<SupportData>();
    r->type = type;
    r->position = ToFloat(position);
    r->values[2] = radius;
    return r;
}

}  // namespace

SupportMeshsMark::SupportMeshsMark(int mode) {
    editMode = mode;
}

void SupportMeshsMark::Generate() {
    // An empty list returns before the progress report, so the caller gets no 95 in that case.
    if (Symbols.empty()) return;
    for (const SupportSymbolPtr& s : Symbols) {
        if (!s) continue;
        // Each kind is read through the class it belongs to; an entry whose
        // class does not fit its kind makes no mark.
        if (auto* treePoint = dynamic_cast<SupportPointTree*>(s.get())) {
            // Kind 5, or kind 1 after an earlier run turned it: always the
            // tree point's mark, so repeated runs make the same marks.
            if (treePoint->kind != 5 && treePoint->kind != 1) continue;
            // This changes the shared symbol itself. The class test therefore has to come before
            // the test for kind 1, where the cast to SupportPoint would fail on the next run and
            // the mark would be lost.
            treePoint->kind = 1;
            AddTreePointMark(treePoint->position, treePoint->direction, *treePoint);
        } else if (s->kind == 1) {
            if (const auto* point = dynamic_cast<const SupportPoint*>(s.get()))
                AddPointMark(point->radius, point->position, point->direction);
        } else if (s->kind == 2) {
            if (const auto* cone = dynamic_cast<const SupportSymbolCone*>(s.get()))
                AddConeMark(cone->position);
        } else if (s->kind == 3 || s->kind == 4) {
            if (const auto* tree = dynamic_cast<const SupportSymbolTree*>(s.get()))
                AddTreeMark(*tree);
        }
    }
    char cancel = 0;
    ReportProgress(95.0f, &cancel);
}

void SupportMeshsMark::GenMesh(const SupportDataPtr& record) {
    if (record) GenMarkMesh(*record);
}

void SupportMeshsMark::AddPointMark(double radius, const RHVector3& position,
                                    const RHVector3& direction) {
    SupportDataPtr r = BallMark(2, position, radius);
    r->direction = direction;
    r->UpdateTransform();
    r->UpdateBoundingBox();
    // The lowest point of the ball decides: radius 1 at z = 1 stays, at z = 0.9 it is dropped.
    if (static_cast<double>(r->position.z) - radius < 0.0) return;
    _items2.push_back(r);
}

void SupportMeshsMark::AddConeMark(const RHVector3& position) {
    SupportDataPtr r = BallMark(8, position, 0.5);
    r->UpdateTransform();
    r->UpdateBoundingBox();
    // Only the centre height counts here, not the radius: a centre at 0.1 stays, one at 0.05 is
    // dropped.
    if (r->position.z - 0.08f < 0.0f) return;
    _items2.push_back(r);
}

void SupportMeshsMark::AddTreeMark(const SupportSymbolTree& tree) {
    auto r = std::make_shared<SupportData>();
    if (tree.kind == 3) {
        r->type = JOVSUPPORT_KIND_TRUNK_MARK;
        r->position =
            Vector3f(static_cast<float>(tree.top.x), static_cast<float>(tree.top.y), 0.0f);
        r->values[1] = tree.top.z;
        r->values[2] = 0.5;
        r->values[3] = 0.5;
    } else {
        r->type = JOVSUPPORT_KIND_BRANCH_MARK;
        // A branch mark starts at the foot. Its thickness is fixed, while length and direction
        // come from the symbol as stored, without the sinking that SinkCopy applies.
        r->position = ToFloat(tree.foot);
        r->direction = tree.direction;
        r->values[1] = tree.length;
        r->values[2] = 0.2;
        r->values[3] = 0.3;
        // Reads the direction set above and turns the record along it, so it has to follow that
        // assignment. The limit of 0.7854 is about 45 degrees.
        r->mesh.properties[1] = OrientAndTilt(*r, kTiltLimit);
    }
    r->sourceSymbol = &tree;
    r->UpdateTransform();
    r->UpdateBoundingBox();
    _items2.push_back(r);
}

void SupportMeshsMark::AddTreePointMark(const RHVector3& position, const RHVector3& direction,
                                        const SupportSymbol& symbol) {
    SupportDataPtr r = BallMark(10, position, 0.5);
    r->direction = direction;
    r->sourcePoint = &symbol;
    if (r->position.z - 0.07f < 0.0f) return;
    r->UpdateTransform();
    _items2.push_back(r);
}

}  // namespace JovSupport
