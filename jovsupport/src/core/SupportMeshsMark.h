#pragma once
// Generators whose construction belongs to the cone, tree and mark supports:
// the mark generator shows every symbol as a small mark; the cone and tree
// generators keep their symbols and build no records yet.
#include "core/SupportMeshsBase.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {

class SupportMeshsMark : public SupportMeshsBase {
  public:
    explicit SupportMeshsMark(int editMode);
    /// One mark record per symbol, in order.
    void Generate() override;
    void GenMesh(const SupportDataPtr& record) override;

    SupportTemplates templates;
};

class SupportMeshsCone : public SupportMeshsBase {
  public:
    SupportMeshsCone() { editMode = 3; }
    void Generate() override;
    void GenMesh(const SupportDataPtr&) override {}
};

class SupportMeshsTree : public SupportMeshsBase {
  public:
    SupportMeshsTree() { editMode = 4; }
    void Generate() override;
    void GenMesh(const SupportDataPtr&) override {}
};

}  // namespace JovSupport
