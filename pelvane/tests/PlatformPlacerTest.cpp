#include "Controller/Scene/PlatformPlacer.h"

#include <gtest/gtest.h>

#include "Controller/Model/FloorObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "SceneObjectsFixture.h"

using sceneobjects::BoxSoup;

class PlatformPlacerTest : public sceneobjects::SceneObjectsTest {
  protected:
    PlatformPlacer placer;
    /// A model whose footprint is rect, 5 mm high.
    ModelObject* AddFootprint(const QRectF& rect) {
        return AddBox(QVector3D(rect.left(), rect.top(), 0),
                      QVector3D(rect.right(), rect.bottom(), 5));
    }
};

TEST_F(PlatformPlacerTest, AnEmptyPlateGivesItsCentre) {
    EXPECT_EQ(placer.GetGap(), 1.0);
    EXPECT_EQ(placer.FindFreePosition({}, QRectF(0, 0, 10, 10)), QPointF(32, 20));
    ModelObject* model = AddBox({0, 0, 0}, {10, 10, 10});
    EXPECT_EQ(placer.PlaceModel(model), QPointF(32, 20));
}

TEST_F(PlatformPlacerTest, CandidatesAreTriedRightLeftAboveBelowThenCorners) {
    // One obstacle of (10, 10, 20, 20) on a 64 x 40 plate and a 10 x 10
    // footprint; each row blocks the candidates before the expected one.
    const QRectF obstacle(10, 10, 20, 20);
    const QRectF right(31, 15, 10, 10), left(-1, 15, 10, 10);
    const QRectF above(15, -1, 10, 10), below(15, 31, 10, 10);
    const struct {
        QList<QRectF> blockers;
        QPointF expected;
    } cases[] = {
        {{}, {36, 20}},                     // right: x 31..41, y 15..25
        {{right}, {47, 20}},                // nothing else fits around it: right of the blocker
        {{QRectF(31, 0, 33, 40)}, {0, 0}},  // the whole right side taken
    };
    for (const auto& c : cases) {
        QList<QRectF> occupied{obstacle};
        occupied += c.blockers;
        EXPECT_EQ(placer.FindFreePosition(occupied, QRectF(0, 0, 10, 10)), c.expected);
    }
    // Inside a roomy area the full order shows.
    const QList<QRectF> one{obstacle};
    const FreeSpaceFinder finder(QRectF(-100, -100, 200, 200), &one, 1.0);
    const QList<QRectF> candidates = finder.CandidatesAround(obstacle, QSizeF(10, 10));
    ASSERT_EQ(candidates.size(), 8);
    EXPECT_EQ(candidates[0], right);
    EXPECT_EQ(candidates[1], left);
    EXPECT_EQ(candidates[2], above);
    EXPECT_EQ(candidates[3], below);
    EXPECT_EQ(candidates[4], QRectF(31, -1, 10, 10));
    EXPECT_EQ(candidates[5], QRectF(31, 31, 10, 10));
    EXPECT_EQ(candidates[6], QRectF(-1, -1, 10, 10));
    EXPECT_EQ(candidates[7], QRectF(-1, 31, 10, 10));
    // On the 64 x 40 plate only the right one lies wholly inside.
    const FreeSpaceFinder plate(QRectF(0, 0, 64, 40), &one, 1.0);
    EXPECT_EQ(plate.CandidatesAround(obstacle, QSizeF(10, 10)), QList<QRectF>{right});
}

TEST_F(PlatformPlacerTest, TouchingFootprintsDoNotOverlap) {
    EXPECT_FALSE(FootprintsOverlap(QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10)));
    EXPECT_FALSE(FootprintsOverlap(QRectF(0, 0, 10, 10), QRectF(0, 10, 10, 10)));
    EXPECT_TRUE(FootprintsOverlap(QRectF(0, 0, 10, 10), QRectF(9.99, 0, 10, 10)));
    EXPECT_FALSE(FootprintsOverlap(QRectF(0, 0, 10, 10), QRectF(9.9999, 0, 10, 10)))
        << "a sliver below 0.001 mm is no overlap";
}

TEST_F(PlatformPlacerTest, PlaceModelSkipsOtherFloorsHiddenObjectsFloorBlocksAndItself) {
    ModelObject* model = AddBox({0, 0, 0}, {10, 10, 5});
    ModelObject* otherFloor = AddFootprint(QRectF(10, 10, 20, 20));
    otherFloor->SetFloorIndex(1);
    ModelObject* hidden = AddFootprint(QRectF(10, 10, 20, 20));
    hidden->SetVisible(false);
    FloorObject* block = ObjectFactory::NewFloorObject();
    ObjectIdList::Add(ModelDataRegistry(), block->GetId(),
                      new ModelData(block, sceneobjects::BuildMesh(BoxSoup({}, {64, 40, 2}))));
    EXPECT_EQ(placer.PlaceModel(model), QPointF(32, 20)) << "nothing on its floor: the centre";
    EXPECT_EQ(placer.GetOccupiedRects().size(), 2) << "the model and the other floor's model";

    AddFootprint(QRectF(10, 10, 20, 20));
    EXPECT_EQ(placer.PlaceModel(model), QPointF(36, 20));
}

TEST_F(PlatformPlacerTest, AFullPlateParksTheModelBesideItClearOfParkedModels) {
    AddFootprint(QRectF(0, 0, 64, 40));
    ModelObject* model = AddBox({0, 0, 0}, {10, 10, 5});
    const QPointF first = placer.PlaceModel(model);
    ASSERT_FALSE(first.isNull());
    const QRectF spot(first - QPointF(5, 5), QSizeF(10, 10));
    EXPECT_FALSE(FootprintsOverlap(spot, PlatformPlacer::PlatformRect()));
    EXPECT_TRUE(QRectF(-1000, -1000, 2000, 2000).contains(spot));

    // Parked there and flagged outside, it is an obstacle for the next one.
    const QPointF move = first - model->GetBoundingBox().ToRectF().center();
    model->Translate(QVector3D(move.x(), move.y(), 0));
    model->SetOutOfBoundary(true);
    ModelObject* next = AddBox({0, 0, 0}, {10, 10, 5});
    const QPointF second = placer.PlaceModel(next);
    ASSERT_FALSE(second.isNull());
    const QRectF nextSpot(second - QPointF(5, 5), QSizeF(10, 10));
    EXPECT_FALSE(FootprintsOverlap(nextSpot, model->GetBoundingBox().ToRectF()));
    EXPECT_FALSE(FootprintsOverlap(nextSpot, PlatformPlacer::PlatformRect()));
    EXPECT_EQ(placer.GetOffPlatformObstacles(next->GetId()).size(), 2);
}

TEST_F(PlatformPlacerTest, TheScanSkipsSpotsOutsideTheAreaAndStepsBySizeLessOne) {
    const QList<QRectF> obstacles{QRectF(0, 0, 10, 10)};
    const FreeSpaceFinder finder(QRectF(0, 0, 30, 30), &obstacles, 1.0);
    // Footprint 4 x 4 grows to 6 x 6; the region is the obstacle grown by
    // 6: columns x = -6, -1, 4, 9, 14; the first inside the area is x = 4,
    // whose y = 4 and 9 cross the obstacle, y = 14 is free.
    const auto corner = finder.ScanArea(QSizeF(6, 6), QRectF(-6, -6, 22, 22));
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(*corner, QPointF(4, 14));
    EXPECT_EQ(finder.FindByScan(QRectF(0, 0, 4, 4)), QPointF(7, 17));
    // A degenerate footprint neither stalls the scan nor crashes it.
    const FreeSpaceFinder tight(QRectF(0, 0, 10, 10), &obstacles, 0.0);
    EXPECT_EQ(tight.FindByScan(QRectF(0, 0, 0, 0)), QPointF());
}

TEST_F(PlatformPlacerTest, AnObjectWithoutAMeshOccupiesNothing) {
    // Registered with an empty mesh: its box is empty and must not turn into
    // a footprint of the empty box's sentinel corners.
    ModelObject* empty = ObjectFactory::NewModelObject();
    auto* mesh = new MeshData("empty.stl");
    ObjectIdList::Add(ModelDataRegistry(), empty->GetId(), new ModelData(empty, mesh->AddRef()));
    empty->UpdateBoundingBox();
    empty->UpdateTotalBoundingBox();
    ASSERT_TRUE(empty->GetBoundingBox().IsEmpty());
    EXPECT_TRUE(placer.GetOccupiedRects().isEmpty());
    ModelObject* model = AddBox({0, 0, 0}, {10, 10, 5});
    EXPECT_EQ(placer.PlaceModel(model), QPointF(32, 20));
}

TEST_F(PlatformPlacerTest, WithNoRoomBesideTheOthersAFreeSpotElsewhereOnThePlateIsUsed) {
    // The spots right beside the obstacles all reach over the 64 x 40
    // plate's edges, yet the plate has room: the spot pushed against the
    // plate's near sides and the obstacles' far sides, 1 mm from them.
    const struct {
        QList<QRectF> obstacles;
        QSizeF size;
        std::optional<QPointF> centre;
        const char* what;
    } cases[] = {
        {{QRectF(0, 0, 5, 5)}, {60, 30}, QPointF(30, 21), "beside a model in the corner"},
        {{QRectF(0, 0, 5, 5)}, {63, 34}, QPointF(31.5, 23), "up to the far sides"},
        {{QRectF(0, 0, 5, 5)}, {63, 35}, std::nullopt, "a millimetre short"},
        {{QRectF(0, 0, 5, 5), QRectF(58, 0, 6, 5)},
         {60, 30},
         QPointF(30, 21),
         "behind two in the front corners"},
        {{QRectF(0, 0, 64, 40)}, {1, 1}, std::nullopt, "a full plate"},
    };
    for (const auto& c : cases) {
        const FreeSpaceFinder finder(PlatformPlacer::PlatformRect(), &c.obstacles, 1.0);
        const QRectF footprint(QPointF(0, 0), c.size);
        EXPECT_TRUE(finder.FindBesideObstacles(footprint).isNull()) << c.what;
        EXPECT_EQ(finder.FindAnywhere(footprint), c.centre) << c.what;
    }
    // The scene's placement goes there rather than beside the plate.
    AddFootprint(QRectF(0, 0, 5, 5));
    ModelObject* model = AddBox({0, 0, 0}, {60, 30, 5});
    EXPECT_EQ(placer.PlaceModel(model), QPointF(30, 21));
    EXPECT_EQ(placer.FindOnPlatform(model), QPointF(30, 21));
}
