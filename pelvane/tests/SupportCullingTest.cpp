/*
 * Checks how a frame's object list is turned into a culling plan, without drawing anything. The
 * fixture registers a model and its support data, and the tests put supports, models and blended
 * rectangles into lists whose order matters. MakePlan answers with candidates, the supports that
 * may be left out, given by their index in the list, and with occluders, the models that may hide
 * them. Corner counts go with both. A last test calls Cull itself without a context.
 */
#include "Controller/Scene/SupportCulling.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectBase.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"
#include "PickTestSupport.h"

namespace {

using picktest::BoxSoup;

// Which objects of a scene's list a frame may leave out or draw into the
// occluders' depth: a model standing on supports, with the blended
// height-limit rectangle and the like around them.
struct SupportCullingPlan : testing::Test {
    // Stands in for the real uploader, so meshes can be built and attached without a graphics
    // context.
    NullMeshUploader uploader;
    ModelObject* model = nullptr;
    SupportData* supports = nullptr;
    std::vector<std::unique_ptr<ObjectBase>> others;

    void SetUp() override {
        MeshUploader::SetCurrent(&uploader);
        model = picktest::AddModel(BoxSoup({0, 0, 10}, {20, 20, 14}));
        supports = new SupportData(model);
        ObjectIdList::Add(SupportDataRegistry(), model->GetId(), supports);
    }
    void TearDown() override {
        // The rectangles and registered objects go first, while the uploader is still set.
        others.clear();
        ClearRegistries();
        MeshUploader::SetCurrent(nullptr);
    }
    // Adds a column one unit wide from the plate up to z = 10, the underside of the model. The
    // support is registered before its mesh is attached, because the mesh is filed under the
    // support's id. Tests space the columns two units apart in x.
    SupportObject* AddSupport(float x) {
        auto* support = new SupportObject(new ModelDrawImplementor, model->GetId());
        supports->AddSupportObject(support, CONE, support->GetId());
        auto* mesh = new MeshData(QStringLiteral("Support"));
        MeshBuilder().Build(BoxSoup({x, 0, 0}, {x + 1, 1, 10}), mesh);
        supports->AttachMesh(support->GetId(), mesh);
        return support;
    }
    // The alpha of 100 makes it a blended shape. The fixture owns it, and the returned pointer
    // stays good until TearDown, also when the vector grows.
    ObjectBase* Rectangle() {
        others.emplace_back(
            ObjectFactory::NewRectangleObject({QVector3D(0, 0, 50), QVector3D(0, 20, 50),
                                               QVector3D(20, 20, 50), QVector3D(20, 0, 50)},
                                              QColor(255, 0, 0, 100)));
        return others.back().get();
    }
    static std::vector<int> Indices(const SupportCulling::Plan& plan) {
        std::vector<int> indices;
        for (const SupportCulling::Plan::Candidate& c : plan.candidates) indices.push_back(c.index);
        return indices;
    }
};

}  // namespace

// Each support but the first has one property that rules it out, and only that support drops out
// of the plan. The rectangles stand before the first support and after the last model, where they
// do not stop the culling.
TEST_F(SupportCullingPlan, PlainSupportsMayGoAndVisibleModelsHideThem) {
    SupportObject* plain = AddSupport(0);
    SupportObject* selected = AddSupport(2);
    selected->SetSelected(true);
    SupportObject* hidden = AddSupport(4);
    hidden->SetHidden(true);
    hidden->SetVisible(false);
    SupportObject* clipped = AddSupport(6);
    clipped->SetClipMode(2);
    SupportObject* redrawn = AddSupport(8);
    // Drawn from buffers of another mesh than the one filed for it.
    auto* other = new MeshData(QStringLiteral("Support"));
    MeshBuilder().Build(BoxSoup({0, 0, 0}, {2, 2, 2}), other);
    redrawn->SetMeshData(other);
    // No support data is registered under this model id, so no filed mesh can be found to compare
    // with the one it draws.
    auto stray =
        std::make_unique<SupportObject>(new ModelDrawImplementor, QStringLiteral("{none}"));
    stray->SetMeshData(other);
    ModelObject* hiddenModel = picktest::AddModel(BoxSoup({40, 0, 0}, {50, 10, 10}));
    hiddenModel->SetVisible(false);
    const QList<ObjectBase*> list = {Rectangle(), plain,       selected,    hidden, clipped,
                                     redrawn,     stray.get(), hiddenModel, model,  Rectangle()};

    const SupportCulling::Plan plan = SupportCulling::MakePlan(list);
    // Index 1 is the plain support's place in the list, counted with the rectangle in front of it.
    EXPECT_EQ(Indices(plan), std::vector<int>{1});
    EXPECT_EQ(plan.candidates.front().mesh->VertexCount(), 36);
    // A box has 12 triangles of 3 corners each, so 36 stands for exactly one support here and for
    // one model below.
    EXPECT_EQ(plan.candidateCorners, 36);
    EXPECT_EQ(plan.occluders, QList<ModelObject*>{model});
    EXPECT_EQ(plan.occluderCorners, 36);
    delete other;
}

// Unlike a selected or clipped support, which only drops out itself, an editing support or a
// blended shape between supports and model empties the whole plan. The same rectangle after the
// model changes nothing, and both supports stay candidates.
TEST_F(SupportCullingPlan, AnythingButOpaqueMeshesAmongThemLeavesEverySupportDrawn) {
    SupportObject* first = AddSupport(0);
    SupportObject* second = AddSupport(2);
    struct Case {
        const char* name;
        std::function<QList<ObjectBase*>()> list;
        std::size_t candidates;
    };
    // The lists are functions because they also set the state of the shared supports, which must
    // happen when a case runs and not when the table is built. The order counts: the third case
    // switches off the editing that the second switched on.
    const Case cases[] = {
        {"a blended shape between supports and model",
         [&] {
             return QList<ObjectBase*>{first, Rectangle(), second, model};
         },
         0},
        {"an editing support",
         [&] {
             second->SetEditing(true);
             return QList<ObjectBase*>{first, second, model};
         },
         0},
        {"a shape of no mesh drawer after the model",
         [&] {
             second->SetEditing(false);
             return QList<ObjectBase*>{first, second, model, Rectangle()};
         },
         2},
        {"no model or support", [&] { return QList<ObjectBase*>{Rectangle()}; }, 0},
    };
    for (const Case& c : cases) {
        const SupportCulling::Plan plan = SupportCulling::MakePlan(c.list());
        EXPECT_EQ(plan.candidates.size(), c.candidates) << c.name;
        // With nothing to leave out, the plan must not name occluders either.
        if (c.candidates == 0) {
            EXPECT_TRUE(plan.occluders.isEmpty()) << c.name;
        }
    }
}

// An empty result means that nothing is left out of the frame.
TEST(SupportCulling, WithoutAContextEverySupportIsDrawn) {
    EXPECT_TRUE(SupportCulling::Cull({}, nullptr, ViewState(), 0, [] {}).empty());
}
