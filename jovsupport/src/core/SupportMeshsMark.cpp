#include "core/SupportMeshsMark.h"

#include "mesh/MarkMeshing.h"

namespace JovSupport {

namespace {

SupportDataPtr Mark(const SupportSymbol& s, int type, double length, double top, double bottom) {
    auto r = std::make_shared<SupportData>();
    r->type = type;
    const RHVector3 p = s.GetPosition();
    r->position =
        Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    r->values[1] = length;
    r->values[2] = top;
    r->values[3] = bottom;
    r->sourceSymbol = &s;
    if (s.kind == 1) r->sourcePoint = static_cast<const SupportPoint*>(&s);
    r->UpdateTransform();
    if (type != 10) r->UpdateBoundingBox();
    return r;
}

}  // namespace

SupportMeshsMark::SupportMeshsMark(int mode) {
    editMode = mode;
    LoadSupportTemplates(templates);
}

void SupportMeshsMark::Generate() {
    status = 1;
    _items2.clear();
    for (const SupportSymbolPtr& s : Symbols) {
        if (!s) continue;
        switch (s->kind) {
            case 1:
                _items2.push_back(Mark(*s, 2, 0.0, s->GetRadius(), 0.0));
                break;
            case 2:
                _items2.push_back(Mark(*s, 8, 0.0, 0.5, 0.0));
                break;
            case 5:
                _items2.push_back(Mark(*s, 10, 0.0, 0.5, 0.0));
                break;
            case 3:
            case 4: {
                const auto* tree = static_cast<const SupportSymbolTree*>(s.get());
                _items2.push_back(s->kind == 3 ? Mark(*s, 11, tree->length, 0.5, 0.5)
                                               : Mark(*s, 13, tree->length, 0.2, 0.3));
                break;
            }
            default:
                break;
        }
    }
    status = 2;
}

void SupportMeshsMark::GenMesh(const SupportDataPtr& record) {
    if (record) GenMarkMesh(*record);
}

void SupportMeshsCone::Generate() {
    status = 1;
    status = 2;
}

void SupportMeshsTree::Generate() {
    status = 1;
    status = 2;
}

}  // namespace JovSupport
