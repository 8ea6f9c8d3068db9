/*
 * Checks the four helper objects that PlateShapes puts into a scene list: plate, cube, orientation
 * marker and height limit rectangle. Their positions in the list, 0 to 3 in that order, are the
 * contract here, because the tests fetch each drawer by index and cast it to the expected type.
 * Building comes first; a height limit or a margin must then change some shapes and leave the
 * others alone.
 */
#include "Controller/Scene/PlateShapes.h"

#include <gtest/gtest.h>

#include "Controller/Model/ObjectBase.h"
#include "Controller/Model/SceneObjectList.h"
#include "Engine/Draw/BaseDrawImplementor.h"
#include "Engine/Draw/CubeDrawImplementor.h"
#include "Engine/Draw/OrientationDrawImplementor.h"
#include "Engine/Draw/RectangleDrawImplementor.h"

namespace {
struct Shapes {
    SceneObjectList list;
    PlateShapes shapes{&list};
    // The objects are deleted here, while the list that names them still exists; members are
    // destroyed only after this body.
    ~Shapes() {
        for (ObjectBase* object : list.Objects()) delete object;
    }
    template <typename T>
    T* Drawer(int i) const {
        // The cast gives null for a drawer of another type, so a non-null result also proves which
        // kind of shape stands at that index.
        return dynamic_cast<T*>(list.Objects()[i]->GetImplementor());
    }
};
}  // namespace

TEST(PlateShapes, BuildsPlateCubeMarkerAndLimitRectangleInOrder) {
    Shapes s;
    s.shapes.Build(QVector3D(64, 40, 120));
    ASSERT_EQ(s.list.Size(), 4);
    EXPECT_EQ(s.list.Objects()[0], s.shapes.GetPlateBox());
    auto* plate = s.Drawer<BaseDrawImplementor>(0);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->FillColor(), QColor(211, 211, 211));
    EXPECT_EQ(plate->GridColor(), QColor(100, 100, 100));
    auto* cube = s.Drawer<CubeDrawImplementor>(1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetBox(), BoundingBox({64, 40, 120}, {0, 0, 0}));
    auto* marker = s.Drawer<OrientationDrawImplementor>(2);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Color(), QColor(0, 0, 255));
    auto* limit = s.Drawer<RectangleDrawImplementor>(3);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->Color(), QColor(199, 199, 199, 128));
    EXPECT_EQ(limit->Position(), QVector3D(0, 0, 120));
    EXPECT_EQ(s.list.Objects()[3], s.shapes.GetLimitRectangle());
    EXPECT_EQ(s.shapes.GetPlatformSize(), QVector3D(64, 40, 120));
}

TEST(PlateShapes, HeightLimitMovesOnlyTheRectangle) {
    Shapes s;
    s.shapes.Build(QVector3D(64, 40, 120));
    // The rectangle starts at the full height of 120 and drops to 50, while the cube keeps its box
    // and position.
    s.shapes.SetHeightLimit(50);
    EXPECT_EQ(s.Drawer<RectangleDrawImplementor>(3)->Position(), QVector3D(0, 0, 50));
    EXPECT_EQ(s.Drawer<CubeDrawImplementor>(1)->GetBox().GetMax().z(), 120.0f);
    EXPECT_EQ(s.Drawer<CubeDrawImplementor>(1)->Position(), QVector3D());
    EXPECT_EQ(s.Drawer<BaseDrawImplementor>(0)->Position(), QVector3D());
}

TEST(PlateShapes, AMarginShrinksPlateAndRectangleButNotTheCube) {
    Shapes s;
    s.shapes.BuildWithMargin(QVector3D(64, 40, 120), QSizeF(2, 3));
    auto* limit = s.Drawer<RectangleDrawImplementor>(3);
    // The margin comes off both sides of each axis: x runs from 2 to 64 - 2 = 62 and y from 3 to
    // 40 - 3 = 37.
    EXPECT_EQ(limit->Corner(0), QVector3D(2, 3, 120));
    EXPECT_EQ(limit->Corner(1), QVector3D(2, 37, 120));
    EXPECT_EQ(limit->Corner(2), QVector3D(62, 37, 120));
    EXPECT_EQ(limit->Corner(3), QVector3D(62, 3, 120));
    EXPECT_EQ(s.Drawer<CubeDrawImplementor>(1)->GetBox(), BoundingBox({64, 40, 120}, {0, 0, 0}));
    auto* plate = s.Drawer<BaseDrawImplementor>(0);
    EXPECT_EQ(plate->Corner(0).x(), 2.0f);
    EXPECT_EQ(plate->Corner(0).y(), 3.0f);
}
