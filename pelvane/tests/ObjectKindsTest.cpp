/*
 * Checks what sets the kinds of scene objects apart: palette colours, held ids, placement matrix,
 * bounding boxes and the stored record. The tests change an object through its setters and read
 * the outcome back through getters or the colour of its implementor. Expected colours are written
 * as palette positions and looked up in SceneSetting at comparison time. Log lines reach a test
 * through one shared pointer, set before the message handler is installed and cleared after the
 * old one is back. Objects made by ObjectFactory are deleted by the test itself.
 */
#include <QSignalSpy>
#include <QtMath>

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Controller/Model/ArrowObject.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Model/VexanObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/Behavior.h"
#include "SceneObjectsFixture.h"

using sceneobjects::BoxSoup;
using sceneobjects::BuildMesh;

namespace {
const QColor& Palette(int i) {
    return SceneSetting::Instance()->GetColors()[i];
}

// Palette positions, not colours. Rows fill them in field order, so {16, 18, 19, 20} means normal
// 16, selected 18, hovered 19 and editing 20; reordering the fields would change the meaning of
// the tables.
struct Colors {
    int normal, selected, hovered, editing;
};

void ExpectColors(const ModelObject& object, const Colors& c, const char* what) {
    EXPECT_EQ(object.NormalColor(), Palette(c.normal)) << what;
    EXPECT_EQ(object.SelectedColor(), Palette(c.selected)) << what;
    EXPECT_EQ(object.HoveredColor(), Palette(c.hovered)) << what;
    EXPECT_EQ(object.EditingColor(), Palette(c.editing)) << what;
}

// Lines logged while a test runs.
QStringList* logged = nullptr;
// Qt takes a plain function pointer as handler, so the target list cannot be captured and comes
// from the global above. While that is null, messages are dropped.
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (logged) logged->append(message);
}
}  // namespace

class ObjectKinds : public sceneobjects::SceneObjectsTest {};

TEST_F(ObjectKinds, SupportStartsValidAndTakesTheColoursOfItsType) {
    SupportObject support(new ModelDrawImplementor, "{owner}");
    EXPECT_EQ(support.GetType(), OBJECTTYPE::SUPPORT);
    EXPECT_TRUE(support.IsValid());
    EXPECT_FALSE(support.IsHidden());
    EXPECT_TRUE(support.GetMappingId().isEmpty());
    EXPECT_EQ(support.GetSupportInfo().contactSize, 0.0);
    EXPECT_EQ(support.GetModelId(), "{owner}");

    // Type 5 has to stay the last row, because the check after the loop expects its colours to be
    // still in place.
    const struct {
        int type;
        Colors colors;
    } cases[] = {{1, {21, 21, 23, 24}},
                 {2, {21, 21, 23, 24}},
                 {3, {16, 18, 19, 20}},
                 {4, {10, 12, 13, 14}},
                 {5, {10, 12, 13, 14}}};
    for (const auto& c : cases) {
        support.SetSupportType(c.type);
        EXPECT_EQ(support.GetSupportType(), c.type);
        ExpectColors(support, c.colors, "support type");
    }
    // Kinds outside 1..5 leave the colours as they are.
    for (int type : {0, -1, 6, 7}) {
        support.SetSupportType(type);
        ExpectColors(support, {10, 12, 13, 14}, "unknown type");
    }
}

TEST_F(ObjectKinds, AnInvalidTreeSupportShowsPaletteFifteenWithoutChangingItsType) {
    SupportObject* support = ObjectFactory::NewSupportObject("{owner}");
    support->SetSupportType(4);
    EXPECT_EQ(support->GetImplementor()->Color(), QColor(0, 100, 0));
    // Type 4 painted (0, 100, 0) just before, so the next colour read shows that the invalid
    // colour replaces it while the stored type stays 4.
    support->SetValid(false);
    support->ShowInvalidColor();
    EXPECT_EQ(support->GetImplementor()->Color(), QColor(230, 44, 24));
    EXPECT_EQ(support->GetSupportType(), 4) << "only SetSupportType stores a type";
    delete support;
}

TEST_F(ObjectKinds, SymbolColoursByKind) {
    // Kinds 0, 1, 2 and 6 share the set that starts at 22. A support differs here: a type of 0 or
    // 6 leaves its previous colours standing.
    const struct {
        int kind;
        Colors colors;
    } cases[] = {{3, {16, 18, 19, 20}}, {4, {10, 12, 13, 14}}, {5, {10, 12, 13, 14}},
                 {1, {22, 22, 23, 24}}, {2, {22, 22, 23, 24}}, {6, {22, 22, 23, 24}},
                 {0, {22, 22, 23, 24}}};
    for (const auto& c : cases) {
        SymbolObject symbol(new ModelDrawImplementor, "{owner}");
        symbol.SetSymbolType(c.kind);
        EXPECT_EQ(symbol.GetSymbolType(), c.kind);
        EXPECT_EQ(symbol.GetType(), OBJECTTYPE::SYMBOL);
        ExpectColors(symbol, c.colors, "symbol kind");
    }
}

TEST_F(ObjectKinds, MappingIdsStayUniqueAndRemovalAlwaysLogs) {
    SymbolObject symbol(new ModelDrawImplementor, "{owner}");
    symbol.AddMappingId("{run-a}");
    symbol.AddMappingId("{run-a}");
    symbol.AddMappingId("{run-b}");
    // Three adds leave two ids, as the second {run-a} is not stored again.
    EXPECT_EQ(symbol.MappingIdCount(), 2);
    EXPECT_TRUE(symbol.HasMappingId("{run-a}"));

    QStringList lines;
    // Set before the handler goes in and cleared after the old one is back, so Capture cannot
    // write to a list that has gone out of scope.
    logged = &lines;
    const QtMessageHandler old = qInstallMessageHandler(Capture);
    // The unknown id removes nothing yet is logged, with the count still 2. The count is taken
    // after the removal, so dropping {run-a} logs 1.
    symbol.RemoveMappingID("{run-x}");
    symbol.RemoveMappingID("{run-a}");
    qInstallMessageHandler(old);
    logged = nullptr;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], symbol.GetId() + " SymbolObject Del mappingId: {run-x}, Count: 2");
    EXPECT_EQ(lines[1], symbol.GetId() + " SymbolObject Del mappingId: {run-a}, Count: 1");
    EXPECT_FALSE(symbol.HasMappingId("{run-a}"));

    TreeObject tree(new ModelDrawImplementor, "{owner}");
    // Branch ids, unlike mapping ids, are kept twice when added twice.
    tree.AddBranchId("{branch}");
    tree.AddBranchId("{branch}");
    EXPECT_EQ(tree.GetBranchIds(), (QList<QString>{"{branch}", "{branch}"}));
    EXPECT_EQ(tree.GetBranchPoint(), QVector3D());
}

TEST_F(ObjectKinds, ArrowStandsAtThePointAndPointsAlongTheDirection) {
    // The length of the direction does not matter: (0, -3, 0) carries the tip to (0, -4, 0). For
    // (1, 0, 1) the arrow turns by 45 degrees, which puts 4 * sqrt(0.5), about 2.83, on both x and
    // z.
    const struct {
        QVector3D direction;
        QVector3D tip;  // where the local (0, 0, 4) lands, relative to the point
    } cases[] = {
        {{0, 0, 1}, {0, 0, 4}},
        {{1, 0, 0}, {4, 0, 0}},
        {{0, 0, -1}, {0, 0, -4}},
        {{0, 0, 0}, {0, 0, 4}},  // no direction: no turn
        {{1, 0, 1}, {4 * std::sqrt(0.5f), 0, 4 * std::sqrt(0.5f)}},
        {{0, -3, 0}, {0, -4, 0}},
    };
    for (const auto& c : cases) {
        ArrowObject* arrow = ObjectFactory::NewArrowObject();
        EXPECT_EQ(arrow->GetType(), OBJECTTYPE::ARROW);
        EXPECT_EQ(arrow->GetImplementor()->Color(), QColor(255, 0, 0));
        const QVector3D p(5, 6, 7);
        arrow->SetDirection(p, c.direction);
        const QMatrix4x4 m = arrow->GetMatrix();
        const QVector3D tip = m.map(QVector3D(0, 0, 4)) - p;
        EXPECT_NEAR(tip.x(), c.tip.x(), 1e-5) << c.direction.x() << c.direction.y();
        EXPECT_NEAR(tip.y(), c.tip.y(), 1e-5);
        EXPECT_NEAR(tip.z(), c.tip.z(), 1e-5);
        EXPECT_EQ(m.map(QVector3D()), p);
        // A rotation has determinant 1 and a reflection -1; the tip and the origin alone would not
        // tell them apart.
        EXPECT_NEAR(m.determinant(), 1.0, 1e-5) << "a turn, never a mirror";
        delete arrow;
    }
    ArrowObject arrow(new DrawImplementor);
    arrow.SetDirection(QVector3D(), QVector3D(0, 0, 1));
    EXPECT_TRUE(arrow.GetMatrix().isIdentity()) << "pointing up is a pure translation";
    // The angle is truncated to whole degrees: 0.5 degrees off the vertical
    // is no turn at all.
    arrow.SetDirection(QVector3D(), QVector3D(std::tan(qDegreesToRadians(0.5f)), 0, 1));
    EXPECT_TRUE(arrow.GetMatrix().isIdentity());
}

TEST_F(ObjectKinds, PreviewSignalsSelectionChangesOnlyAndPaintsItsColour) {
    VexanObject preview(new ModelDrawImplementor);
    preview.SetColors(Qt::gray, Qt::cyan);
    EXPECT_EQ(preview.GetType(), OBJECTTYPE::PREVIEW);
    QSignalSpy spy(&preview, &ModelObject::signalModelSelectedChanged);
    // The second call repeats the value and must not emit, so the count is 1 until the selection
    // is taken back.
    preview.SetSelected(true);
    preview.SetSelected(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].value<OBJECTTYPE>(), OBJECTTYPE::PREVIEW);
    EXPECT_TRUE(preview.IsSelected());
    EXPECT_EQ(preview.GetState(), 0);
    EXPECT_EQ(preview.GetImplementor()->Color(), QColor(Qt::cyan));
    preview.SetSelected(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(preview.GetImplementor()->Color(), QColor(Qt::gray));
}

TEST_F(ObjectKinds, ACopiedFloorBlockKeepsColoursAndMeshButNotPlacementOrBoxes) {
    FloorObject* floor = ObjectFactory::NewFloorObject();
    EXPECT_EQ(floor->GetType(), OBJECTTYPE::FLOOR);
    EXPECT_EQ(floor->GetImplementor()->Color(), QColor(0, 0, 0));
    floor->GetModelImplementor()->SetBuffers(4, 5, 36);
    floor->SetColors(Qt::darkGray, Qt::cyan, Qt::red);
    floor->SetHoverColors(Qt::darkGray, Qt::cyan, Qt::yellow, Qt::magenta);
    floor->SetColors(Qt::darkGray, Qt::cyan, Qt::red);
    // Placement, floor index and mesh key get values other than the defaults, so the identity
    // matrix, index 0 and empty key of the copy show that they were not taken over.
    floor->Translate(QVector3D(0, 0, 25));
    floor->SetFloorIndex(2);
    floor->SetMeshKey("{mesh}");
    floor->UpdateBoundingBox();
    EXPECT_TRUE(floor->GetLocalBoundingBox().IsEmpty()) << "a floor block's box is never computed";

    FloorObject copy(*floor);
    EXPECT_NE(copy.GetId(), floor->GetId());
    EXPECT_EQ(copy.GetType(), OBJECTTYPE::FLOOR);
    EXPECT_TRUE(copy.GetMatrix().isIdentity());
    EXPECT_EQ(copy.NormalColor(), QColor(Qt::darkGray));
    EXPECT_EQ(copy.SelectedColor(), QColor(Qt::cyan));
    EXPECT_EQ(copy.OutOfBoundaryColor(), QColor(Qt::red));
    EXPECT_NE(copy.HoveredColor(), QColor(Qt::yellow)) << "hover colours are not copied";
    EXPECT_EQ(copy.GetModelImplementor()->CornerCount(), 36);
    EXPECT_EQ(copy.GetFloorIndex(), 0);
    EXPECT_TRUE(copy.GetMeshKey().isEmpty());
    EXPECT_TRUE(copy.GetTotalLocalBoundingBox().IsEmpty());
    delete floor;
}

TEST_F(ObjectKinds, SupportBoxLiesInTheOwnersFrameAndMergesIntoItsTotalBox) {
    ModelObject* model = AddBox({10, 10, 5}, {20, 20, 15});
    // The support mesh is a column under the model, in world coordinates.
    SupportObject* support = AddSupport(model, CONE, BoxSoup({14, 14, 0}, {16, 16, 5}));
    // The box is the mesh's world box minus the model's lower corner (10, 10, 5): the upper corner
    // (16, 16, 5) becomes (6, 6, 0) and the lower one (14, 14, 0) becomes (4, 4, -5). BoundingBox
    // takes the upper corner first.
    EXPECT_EQ(support->GetLocalBoundingBox(), BoundingBox({6, 6, 0}, {4, 4, -5}));
    model->UpdateTotalBoundingBox();
    EXPECT_EQ(model->GetBoundingBox(), BoundingBox({20, 20, 15}, {10, 10, 0}));
    EXPECT_EQ(model->GetModelBoundingBox(), BoundingBox({20, 20, 15}, {10, 10, 5}));

    // Clipping compares against the box in world heights.
    support->SetClipHeight(2.5);
    EXPECT_TRUE(support->GetModelImplementor()->CutFace());
    support->SetClipHeight(6.0);
    EXPECT_FALSE(support->GetModelImplementor()->CutFace());

    // A hidden support leaves the total box.
    support->SetVisible(false);
    model->UpdateTotalBoundingBox();
    EXPECT_EQ(model->GetBoundingBox(), model->GetModelBoundingBox());
}

TEST_F(ObjectKinds, RecordIsCopiedWholeAndTakesTheMatrixRowByRow) {
    Support_VXS record;
    record.kind = 12;
    record.contactSize = 0.4;
    record.topRadius = 0.3;
    record.bottomRadius = 0.9;
    record.length = 12.5;
    record.moduleId = 7;
    record.reserved0 = -3;
    record.reserved1 = 0x1122334455667788ull;
    SupportObject support(new ModelDrawImplementor, "{owner}");
    support.SetSupportInfo(record);
    support.Translate(QVector3D(1, 2, 3));
    // Writes the current matrix into the stored record. It follows SetSupportInfo, which replaces
    // the whole record, and Translate, since an earlier sync would lack the shift.
    support.SyncRecordMatrix();
    const Support_VXS back = support.GetSupportInfo();
    EXPECT_EQ(back.kind, 12);
    EXPECT_EQ(back.length, 12.5);
    EXPECT_EQ(back.moduleId, 7);
    EXPECT_EQ(back.reserved0, -3);
    EXPECT_EQ(back.reserved1, 0x1122334455667788ull);
    // Row-major: the translation sits in elements 3, 7 and 11.
    EXPECT_EQ(back.transform[3], 1.0f);
    EXPECT_EQ(back.transform[7], 2.0f);
    EXPECT_EQ(back.transform[11], 3.0f);
    EXPECT_EQ(back.transform[15], 1.0f);
    // QMatrix4x4 itself stores columns first, which would put the x shift of 1 in this element.
    // The 0 shows that rows were written.
    EXPECT_EQ(back.transform[12], 0.0f);

    SymbolObject symbol(new ModelDrawImplementor, "{owner}");
    symbol.SetSymbolInfo(record);
    symbol.Translate(QVector3D(4, 5, 6));
    symbol.SyncRecordMatrix();
    EXPECT_EQ(symbol.GetSymbolInfo().transform[11], 6.0f);
    EXPECT_EQ(symbol.GetSymbolInfo().contactSize, 0.4);
}
