/*
 * Checks what the object factory and the preview generator build: colours, types, cloned
 * transforms, and which objects share a mesh. A mesh is reference counted, with one reference for
 * each holder, so the tests follow its count as models, duplicates, previews and supports come and
 * go. Objects that were never registered belong to the test, which deletes them. Registered ones
 * are reached through the registries by id and are taken out there.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Model/VexanObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Draw/CubeDrawImplementor.h"
#include "Engine/Draw/RectangleDrawImplementor.h"
#include "Engine/Model/Behavior.h"
#include "SceneObjectsFixture.h"

using sceneobjects::BoxSoup;

namespace {
// A Qt message handler is a plain function and cannot capture, so it reaches the test's list
// through this pointer. While the pointer is null, messages are dropped.
QStringList* logged = nullptr;
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (logged) logged->append(message);
}
}  // namespace

class ObjectFactoryTest : public sceneobjects::SceneObjectsTest {};

TEST_F(ObjectFactoryTest, ANewModelIsPaintedFromThePalette) {
    ModelObject* model = ObjectFactory::NewModelObject();
    EXPECT_EQ(model->GetType(), OBJECTTYPE::MODEL);
    EXPECT_EQ(model->GetImplementor()->Color(), QColor(100, 100, 100));
    EXPECT_EQ(model->GetModelImplementor()->BoxColor(), QColor(100, 100, 100));
    // The state is built up and taken back in steps: outside wins over selected, and with both
    // cleared the normal colour must return.
    model->SetSelected(true);
    EXPECT_EQ(model->GetImplementor()->Color(), QColor(0, 130, 230));
    model->SetOutOfBoundary(true);
    EXPECT_EQ(model->GetImplementor()->Color(), QColor(178, 34, 34));
    model->SetOutOfBoundary(false);
    model->SetSelected(false);
    EXPECT_EQ(model->GetImplementor()->Color(), QColor(100, 100, 100));
    delete model;

    // The owner's id is only text here. No model of that id has to exist to make a support.
    SupportObject* support = ObjectFactory::NewSupportObject("{owner}");
    EXPECT_EQ(support->GetImplementor()->Color(), QColor(220, 220, 220));
    EXPECT_EQ(support->HoveredColor(), QColor(255, 140, 0));
    EXPECT_EQ(support->EditingColor(), QColor(245, 245, 245));
    EXPECT_EQ(support->GetSupportType(), 0) << "the type stays unset until support editing sets it";
    delete support;

    // The normal, selected and out-of-boundary colours are all black, so a floor looks the same in
    // these states.
    FloorObject* floor = ObjectFactory::NewFloorObject();
    EXPECT_EQ(floor->NormalColor(), QColor(0, 0, 0));
    EXPECT_EQ(floor->SelectedColor(), QColor(0, 0, 0));
    EXPECT_EQ(floor->OutOfBoundaryColor(), QColor(0, 0, 0));
    delete floor;
}

TEST_F(ObjectFactoryTest, SymbolsOfTheTreeKindsAreTreeObjects) {
    const struct {
        int kind;
        bool tree;
        QColor normal;
    } cases[] = {{1, false, {245, 245, 245}}, {2, false, {245, 245, 245}},
                 {3, false, {185, 85, 36}},   {4, true, {0, 100, 0}},
                 {5, true, {0, 100, 0}},      {6, false, {245, 245, 245}}};
    for (const auto& c : cases) {
        // Only kinds 4 and 5 must give the derived TreeObject. The cast returns null for a plain
        // symbol, which the comparison turns into the expected flag.
        SymbolObject* symbol = ObjectFactory::NewSymbolObject("{owner}", c.kind);
        EXPECT_EQ(qobject_cast<TreeObject*>(symbol) != nullptr, c.tree) << c.kind;
        EXPECT_EQ(symbol->GetSymbolType(), c.kind);
        EXPECT_EQ(symbol->GetImplementor()->Color(), c.normal) << c.kind;
        delete symbol;
    }
}

TEST_F(ObjectFactoryTest, ClonedSupportsAndSymbolsLieWhereTheirSourcesLie) {
    SupportObject* source = ObjectFactory::NewSupportObject("{a}");
    source->SetSupportType(3);
    // A centre off the origin, two rotation angles and a move make a matrix that depends on the
    // order of the steps. A clone that carried over only some of them would not match.
    source->SetCenter(QVector3D(1, 2, 3));
    source->RotateByAngles(QVector3D(30, 0, 45));
    source->Translate(QVector3D(7, -2, 4));
    source->SetValid(false);
    // Hidden and visible are separate flags, so both are set and both are checked on the clone.
    source->SetHidden(true);
    source->SetVisible(false);
    Support_VXS record;
    record.kind = 9;
    record.length = 3.5;
    source->SetSupportInfo(record);

    SupportObject* copy = ObjectFactory::CloneSupportObject("{b}", source);
    EXPECT_NE(copy->GetId(), source->GetId());
    EXPECT_EQ(copy->GetModelId(), "{b}");
    // The matrices hold floats, so they are compared with a tolerance.
    EXPECT_TRUE(qFuzzyCompare(copy->GetMatrix(), source->GetMatrix()));
    EXPECT_EQ(copy->GetSupportType(), 3);
    // The clone's normal colour is that of type 3, the same as a symbol of kind 3 gets, and not
    // the (220, 220, 220) of a new support.
    EXPECT_EQ(copy->NormalColor(), QColor(185, 85, 36));
    EXPECT_FALSE(copy->IsValid());
    EXPECT_TRUE(copy->IsHidden());
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetSupportInfo().length, 3.5);

    SymbolObject* symbol = ObjectFactory::NewSymbolObject("{a}", TREE);
    symbol->SetDirection(QVector3D(0, 0, -1));
    symbol->Translate(QVector3D(3, 3, 3));
    SymbolObject* symbolCopy = ObjectFactory::CloneSymbolObject("{b}", symbol);
    // The clone of a tree symbol must again be a TreeObject and not just a symbol with the same
    // kind number.
    EXPECT_NE(qobject_cast<TreeObject*>(symbolCopy), nullptr);
    EXPECT_EQ(symbolCopy->GetDirection(), QVector3D(0, 0, -1));
    EXPECT_TRUE(qFuzzyCompare(symbolCopy->GetMatrix(), symbol->GetMatrix()));
    // None of the four was registered, so the test frees them itself.
    for (ModelObject* o : std::initializer_list<ModelObject*>{source, copy, symbol, symbolCopy}) {
        delete o;
    }
}

TEST_F(ObjectFactoryTest, ModelDuplicateAndTheirPreviewsShareOneMesh) {
    ModelObject* model = AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    MeshData* mesh = ObjectIdList::Find(ModelDataRegistry(), model->GetId())->GetMesh();
    ASSERT_EQ(mesh->RefCount(), 1);
    model->Translate(QVector3D(20, 5, 0));
    ModelObject* duplicate = ObjectFactory::CloneModelObject(model);
    EXPECT_NE(duplicate->GetId(), model->GetId());
    EXPECT_EQ(ObjectIdList::Find(ModelDataRegistry(), duplicate->GetId())->GetMesh(), mesh);

    // The spy stores signal arguments as QVariant, which needs the pointer type registered before
    // the signal is emitted. The value read below depends on it.
    qRegisterMetaType<ModelObject*>("ModelObject*");
    QSignalSpy created(ModelObjectGenerator::Instance(),
                       &ModelObjectGenerator::signalVxnObjectCreated);
    VexanObject* preview = ModelObjectGenerator::Instance()->GenerateVxnObject(model, false, false);
    ModelObjectGenerator::Instance()->GenerateVxnObject(duplicate, false, false);
    // The four references are the model, its duplicate and one preview of each. The mesh data
    // itself is never copied.
    EXPECT_EQ(mesh->RefCount(), 4);
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(created[0][0].value<ModelObject*>(), preview);

    EXPECT_EQ(preview->GetType(), OBJECTTYPE::PREVIEW);
    EXPECT_FALSE(preview->IsVisible());
    // The model was moved by (20, 5, 0) before the preview was made, so equal boxes show that the
    // transform was carried over.
    EXPECT_EQ(preview->GetBoundingBox(), model->GetBoundingBox());
    EXPECT_EQ(preview->GetImplementor()->Color(), QColor(220, 220, 220));
    EXPECT_EQ(preview->GetModelImplementor()->CornerCount(), mesh->VertexCount());
    const SupportData* own = ObjectIdList::Find(SupportDataRegistry(), preview->GetId());
    ASSERT_NE(own, nullptr) << "the preview gets a support set of its own";
    EXPECT_TRUE(own->GetAllSupportObjects().isEmpty());

    // Removing one preview must give back exactly one reference, from 4 to 3, and leave the mesh
    // alive for the other holders.
    RemoveFromRegistries(preview->GetId());
    EXPECT_EQ(mesh->RefCount(), 3) << "each holder releases its own reference";
}

TEST_F(ObjectFactoryTest, APreviewOfASupportUsesTheOwnersSupportMesh) {
    ModelObject* model = AddBox({0, 0, 5}, {10, 10, 15});
    SupportObject* support = AddSupport(model, USER, BoxSoup({4, 4, 0}, {6, 6, 5}));
    MeshData* mesh = nullptr;
    // A support's mesh lies in the support set of its owner, filed under the mesh key and not
    // under the support's id.
    ASSERT_TRUE(ObjectIdList::Find(SupportDataRegistry(), model->GetId())
                    ->FindSupportMesh(support->GetMeshKey(), mesh));
    const int before = mesh->RefCount();
    // With both flags true the preview starts visible and selected, whereas the test above passes
    // false twice and gets an invisible one.
    VexanObject* preview = ModelObjectGenerator::Instance()->GenerateVxnObject(support, true, true);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(ObjectIdList::Find(ModelDataRegistry(), preview->GetId())->GetMesh(), mesh);
    // The count is compared with the one taken before, so the check does not depend on how many
    // holders the support set brings along.
    EXPECT_EQ(mesh->RefCount(), before + 1);
    EXPECT_TRUE(preview->IsVisible());
    EXPECT_TRUE(preview->IsSelected());
    EXPECT_EQ(preview->GetBoundingBox(), BoundingBox({6, 6, 5}, {4, 4, 0}));
}

// Three ways to have no mesh: a model without registered data, a support whose owner has no
// support set, and a null source. Each must return null, log one line and emit no signal.
TEST_F(ObjectFactoryTest, NoPreviewIsMadeWithoutAMesh) {
    ModelObject* unregistered = ObjectFactory::NewModelObject();
    SupportObject* orphan = ObjectFactory::NewSupportObject("{nobody}");
    QSignalSpy created(ModelObjectGenerator::Instance(),
                       &ModelObjectGenerator::signalVxnObjectCreated);
    QStringList lines;
    logged = &lines;
    // The handler is process-wide, so it is installed only around the three calls. It is put back
    // before the checks, and the pointer is cleared because the list it points to is local.
    const QtMessageHandler old = qInstallMessageHandler(Capture);
    VexanObject* a =
        ModelObjectGenerator::Instance()->GenerateVxnObject(unregistered, false, false);
    VexanObject* b = ModelObjectGenerator::Instance()->GenerateVxnObject(orphan, false, false);
    VexanObject* c = ModelObjectGenerator::Instance()->GenerateVxnObject(nullptr, false, false);
    qInstallMessageHandler(old);
    logged = nullptr;
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(lines, QStringList({"MeshData is null", "MeshData is null", "MeshData is null"}));
    EXPECT_EQ(created.count(), 0);
    // A refused preview must leave nothing behind in the registry.
    EXPECT_TRUE(ModelDataRegistry().isEmpty());
    delete unregistered;
    delete orphan;
}

TEST_F(ObjectFactoryTest, SupportSetsRegisterOnceAndCopiesShareTheVisibleSupports) {
    ModelObject* model = AddBox({0, 0, 5}, {10, 10, 15});
    SupportData* registered = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
    // The model already has a registered set, so this second one is returned without being
    // registered and stays with the caller, who has to delete it.
    SupportData* second = ObjectFactory::CreateSupportData(model);
    EXPECT_NE(second, registered);
    EXPECT_EQ(ObjectIdList::Find(SupportDataRegistry(), model->GetId()), registered)
        << "the registered set stays";
    delete second;

    SupportObject* shown = AddSupport(model, CONE, BoxSoup({1, 1, 0}, {2, 2, 5}));
    SupportObject* hidden = AddSupport(model, TREE, BoxSoup({3, 3, 0}, {4, 4, 5}));
    hidden->SetVisible(false);
    // The symbol is invisible because it was also marked hidden, whereas the tree support above is
    // only invisible. The copy must keep the first and drop the second.
    SymbolObject* mark = ObjectFactory::NewSymbolObject(model->GetId(), USER);
    mark->SetHidden(true);
    mark->SetVisible(false);
    registered->AddSymbolObject(mark, USER, mark->GetId());
    registered->AttachMesh(mark->GetId(), sceneobjects::BuildMesh(BoxSoup({}, {1, 1, 1})));
    MeshData* shownMesh = nullptr;
    registered->FindSupportMesh(shown->GetMeshKey(), shownMesh);

    ModelObject* duplicate = ObjectFactory::CloneModelObject(model);
    SupportData* copy = ObjectFactory::CopySupportData(duplicate, registered);
    // The copy is registered under the duplicate's id, so from now on the duplicate finds its
    // supports there.
    EXPECT_EQ(ObjectIdList::Find(SupportDataRegistry(), duplicate->GetId()), copy);
    ASSERT_EQ(copy->GetSupportObjects(CONE).size(), 1);
    EXPECT_TRUE(copy->GetSupportObjects(TREE).isEmpty()) << "invisible supports are not copied";
    EXPECT_EQ(copy->GetSymbolObjects(USER).size(), 1) << "user-hidden symbols are copied";
    SupportObject* clone = copy->GetSupportObjects(CONE)[0];
    EXPECT_EQ(clone->GetModelId(), duplicate->GetId());
    // The clone keeps the source's mesh key, and the copied set takes a reference of its own to
    // that mesh. The count goes from 1 to 2.
    EXPECT_EQ(clone->GetMeshKey(), shown->GetMeshKey());
    EXPECT_EQ(shownMesh->RefCount(), 2);
    SupportObject* found = nullptr;
    EXPECT_TRUE(copy->FindSupportObject(clone->GetId(), found));
    EXPECT_EQ(found, clone);

    // A support that reports its deletion leaves its set and frees its mesh
    // share.
    QSignalSpy removed(copy, &SupportData::signalDeleteSupportObject);
    // The copied set listens to its support: it drops the entry, passes the deletion on once and
    // releases its reference, while the original set keeps the last one. The clone is not used
    // after this.
    clone->Delete();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(copy->GetSupportObjects(CONE).isEmpty());
    EXPECT_EQ(shownMesh->RefCount(), 1);
}

TEST_F(ObjectFactoryTest, ShapesCarryTheirBoxesCornersAndColours) {
    BoundingBox box;
    box.Expand(QVector3D(0, 0, 0));
    box.Expand(QVector3D(64, 40, 120));
    SimpleObject* cube = ObjectFactory::NewCubeObject(box, Qt::darkGray);
    // The factory returns a plain SimpleObject, so the cast to the concrete drawer is what shows
    // which shape was made.
    auto* cubeDrawer = dynamic_cast<CubeDrawImplementor*>(cube->GetImplementor());
    ASSERT_NE(cubeDrawer, nullptr);
    EXPECT_EQ(cubeDrawer->GetBox(), box);
    EXPECT_EQ(cubeDrawer->Color(), QColor(Qt::darkGray));
    EXPECT_EQ(cube->GetType(), OBJECTTYPE::SIMPLE);

    // The corners run around the rectangle and must keep that order: index 2 is the third one
    // given, (3, 2, 1).
    SimpleObject* rect = ObjectFactory::NewRectangleObject(
        {QVector3D(0, 0, 1), QVector3D(0, 2, 1), QVector3D(3, 2, 1), QVector3D(3, 0, 1)}, Qt::red);
    auto* rectDrawer = dynamic_cast<RectangleDrawImplementor*>(rect->GetImplementor());
    ASSERT_NE(rectDrawer, nullptr);
    EXPECT_EQ(rectDrawer->Corner(2), QVector3D(3, 2, 1));
    EXPECT_EQ(rectDrawer->Color(), QColor(Qt::red));
    delete cube;
    delete rect;
}

TEST_F(ObjectFactoryTest, AGumballStartsAtTheOriginWhereverItsRingsAre) {
    GumballObject* gumball = ObjectFactory::NewGumballObject(QVector3D(5, 6, 7), 12.5);
    EXPECT_EQ(gumball->GetType(), OBJECTTYPE::GUMBALL);
    // The centre handed to the factory goes to the drawer only. The object's own position stays at
    // zero, so code that needs the place of the rings has to ask the implementor.
    EXPECT_EQ(gumball->GetImplementor()->Position(), QVector3D(5, 6, 7));
    EXPECT_EQ(gumball->GetRadius(), 12.5);
    EXPECT_EQ(gumball->GetPosition(), QVector3D());
    delete gumball;
}
