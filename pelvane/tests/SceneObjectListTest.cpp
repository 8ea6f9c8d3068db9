/*
 * Checks the list that holds the scene's objects in drawing order, first its lookups and
 * reordering, then which objects a draw pass reaches, and last a few helpers for matrices, colours
 * and ids. The tests own the objects and the list works on plain pointers to them. Drawing is
 * observed through the count kept by an object's implementor, so no graphics context is needed.
 */
#include "Controller/Model/SceneObjectList.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SceneFunctions.h"

namespace {
// The least object the list can hold: a plain implementor and the type that the draw passes decide
// by.
class TypedObject : public ObjectBase {
  public:
    explicit TypedObject(OBJECTTYPE type) : ObjectBase(new DrawImplementor) { SetType(type); }
};
}  // namespace

TEST(SceneObjectList, FindsRemovesAndSwapsById) {
    std::vector<std::unique_ptr<TypedObject>> objects;
    SceneObjectList list;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(std::make_unique<TypedObject>(OBJECTTYPE::SIMPLE));
        list.Append(objects.back().get());
    }
    EXPECT_TRUE(list.IsDrawEnabled());
    EXPECT_EQ(list.FindById(objects[2]->GetId()), objects[2].get());
    // Shaped like an id, but no generated id can equal it; an unknown id gives null.
    EXPECT_EQ(list.FindById(QStringLiteral("{none}")), nullptr);
    const QList<ObjectBase*> before = list.Objects();
    list.SwapToEnd(objects[3]->GetId());
    list.SwapToEnd(QStringLiteral("{none}"));
    EXPECT_EQ(list.Objects(), before) << "last element and unknown ids leave the order";
    list.SwapToEnd(objects[1]->GetId());
    EXPECT_EQ(list.Objects().last(), objects[1].get());
    // The two elements trade places and the ones between stay: 0 1 2 3 becomes 0 3 2 1. Shifting
    // the rest down would have put object 2 here.
    EXPECT_EQ(list.Objects().at(1), objects[3].get());
    list.RemoveById(objects[0]->GetId());
    // The object is still alive after its removal, since the list does not delete what it holds;
    // it is inserted again below.
    EXPECT_FALSE(list.ContainsId(objects[0]->GetId()));
    EXPECT_EQ(list.Size(), 3);
    // An index beyond the three elements left is taken as the end.
    list.Insert(99, objects[0].get());
    EXPECT_EQ(list.Objects().last(), objects[0].get());
}

TEST(SceneObjectList, DrawPassesLeaveOutWhatTheSwitchSays) {
    const OBJECTTYPE types[] = {OBJECTTYPE::SIMPLE,  OBJECTTYPE::MODEL,  OBJECTTYPE::GUMBALL,
                                OBJECTTYPE::SUPPORT, OBJECTTYPE::SYMBOL, OBJECTTYPE::ARROW,
                                OBJECTTYPE::PREVIEW, OBJECTTYPE::FLOOR};
    struct Case {
        bool enabled;
        bool all;
        QList<OBJECTTYPE> drawn;
    };
    // What remains with drawing switched off: models, supports and the gumball are left out, and
    // the all argument makes no difference.
    const QList<OBJECTTYPE> unsuspended = {OBJECTTYPE::SIMPLE, OBJECTTYPE::SYMBOL,
                                           OBJECTTYPE::ARROW, OBJECTTYPE::PREVIEW,
                                           OBJECTTYPE::FLOOR};
    const Case cases[] = {
        {true, true, QList<OBJECTTYPE>(std::begin(types), std::end(types))},
        {true, false, {OBJECTTYPE::MODEL}},
        {false, true, unsuspended},
        {false, false, unsuspended},
    };
    for (const Case& c : cases) {
        // New objects for each case, so the draw counts start at zero.
        std::vector<std::unique_ptr<TypedObject>> objects;
        SceneObjectList list;
        for (OBJECTTYPE type : types) {
            objects.push_back(std::make_unique<TypedObject>(type));
            list.Append(objects.back().get());
        }
        // SIMPLE would be drawn in three of the four cases, so a count of 0 in all of them comes
        // from the object being hidden.
        auto hidden = std::make_unique<TypedObject>(OBJECTTYPE::SIMPLE);
        hidden->SetVisible(false);
        list.Append(hidden.get());
        list.SetDrawEnabled(c.enabled);
        list.Draw(c.all);
        QList<OBJECTTYPE> drawn;
        for (const auto& o : objects) {
            // The objects are visited in the order of types, so the result can be compared with
            // the expected list directly.
            if (o->GetImplementor()->DrawCount() > 0) drawn.append(o->GetType());
        }
        EXPECT_EQ(drawn, c.drawn) << c.enabled << c.all;
        EXPECT_EQ(hidden->GetImplementor()->DrawCount(), 0);
    }
}

TEST(SceneObjectList, DrawLeavesOutTheFlaggedObjectsAndReportsEachDrawnOne) {
    std::vector<std::unique_ptr<TypedObject>> objects;
    SceneObjectList list;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(std::make_unique<TypedObject>(OBJECTTYPE::SUPPORT));
        list.Append(objects.back().get());
    }
    QList<const ObjectBase*> reported;
    // Flags shorter than the list leave the rest drawn.
    list.Draw(true, {0, 1, 0}, [&](const ObjectBase& object) { reported.append(&object); });
    const QList<const ObjectBase*> expected = {objects[0].get(), objects[2].get(),
                                               objects[3].get()};
    EXPECT_EQ(reported, expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(objects[std::size_t(i)]->GetImplementor()->DrawCount(), i == 1 ? 0 : 1) << i;
}

TEST(SceneFunctions, MatrixVectorAndTextHelpers) {
    EXPECT_EQ(RoundVector3({1.23456f, 0, -2.5f}, 3), QVector3D(1.235f, 0, -2.5f));
    QMatrix4x4 m;
    m.translate(1, 2, 3);
    m.scale(2, 3, 4);
    EXPECT_EQ(GetTranslation(m), QVector3D(1, 2, 3));
    // The columns go back to length 1, so the first turns from (2, 0, 0) into (1, 0, 0), while the
    // translation in the last column stays.
    const QMatrix4x4 plain = RemoveScaleFromMatrix(m);
    EXPECT_EQ(plain.column(0), QVector4D(1, 0, 0, 0));
    EXPECT_EQ(plain.column(3), m.column(3));
    // Scaled first and then moved: 1 x 2 + 1 = 3, 1 x 3 + 2 = 5 and 1 x 4 + 3 = 7.
    EXPECT_EQ(MultiplyMatrixVector(m, QVector4D(1, 1, 1, 1)), QVector4D(3, 5, 7, 1));
    const double* rgba = ToGLColor(QColor(255, 0, 51, 255));
    EXPECT_DOUBLE_EQ(rgba[0], 1.0);
    // Channels are mapped from 0..255 to 0..1, so 51 / 255 gives 0.2.
    EXPECT_DOUBLE_EQ(rgba[2], 0.2);
    const QString id = CreateUuidString();
    EXPECT_TRUE(id.startsWith('{') && id.endsWith('}'));
    // A second call has to give a different id, because objects are found by id alone.
    EXPECT_NE(id, CreateUuidString());
}
