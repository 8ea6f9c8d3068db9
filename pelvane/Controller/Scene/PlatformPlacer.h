#pragma once
// Free spots on the build plate for a model's footprint (xy rectangles in
// millimetres): right next to an existing footprint with a gap, or, when the
// plate is full, beside the plate. Only positions are computed; the caller
// moves the model. (0, 0) means no spot was found. GUI thread only.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class BoundingBox;
class ModelObject;

/// The footprint of a box; an empty box gives an empty rectangle at the
/// origin, which occupies nothing.
QRectF FootprintOf(const BoundingBox& box);
/// Their intersection is wider and deeper than 0.001 mm after rounding to
/// three decimals; touching rectangles do not overlap.
bool FootprintsOverlap(const QRectF& a, const QRectF& b);

/// One query: spots inside area clear of obstacles by gap.
class FreeSpaceFinder {
  public:
    FreeSpaceFinder(const QRectF& area, const QList<QRectF>* obstacles, double gap)
        : area_(area), obstacles_(obstacles), gap_(gap) {}

    /// The eight w x h spots around obstacle (right, left, above, below,
    /// then the four corners), those wholly inside the area, in that order.
    QList<QRectF> CandidatesAround(const QRectF& obstacle, const QSizeF& size) const;
    /// The centre of the first free candidate around the obstacles in list
    /// order, or (0, 0).
    QPointF FindBesideObstacles(const QRectF& footprint) const;
    /// The centre of the first free spot of a column-by-column scan around
    /// each obstacle, or (0, 0).
    QPointF FindByScan(const QRectF& footprint) const;
    /// The centre of the first spot wholly inside the area that keeps the
    /// gap to every obstacle, front row first, then from the left; none when
    /// the area has no such spot. Complete: the spots tried are those pushed
    /// against the area's near sides or an obstacle's far sides.
    std::optional<QPointF> FindAnywhere(const QRectF& footprint) const;
    /// The lower corner of the first free size-sized spot in region.
    std::optional<QPointF> ScanArea(const QSizeF& size, const QRectF& region) const;

  private:
    bool OverlapsAny(const QRectF& rect, const QRectF* skip) const;

    QRectF area_;
    const QList<QRectF>* obstacles_;
    double gap_;
};

class PlatformPlacer {
  public:
    PlatformPlacer() = default;

    double GetGap() const { return gap_; }
    /// Footprints of every visible registered object but floor blocks.
    QList<QRectF> GetOccupiedRects() const;
    /// The platform centre for an empty list, else a spot beside them.
    QPointF FindFreePosition(const QList<QRectF>& occupied, const QRectF& footprint) const;
    /// A centre for the model among the others on its floor, off the plate
    /// when the plate has no room for it.
    QPointF PlaceModel(const ModelObject* model) const;
    /// A centre for the model on the plate among the others on its floor:
    /// the plate's centre when there are none, else beside one of them, else
    /// wherever its footprint is free; none when the plate has no room.
    std::optional<QPointF> FindOnPlatform(const ModelObject* model) const;
    QList<QRectF> GetObstaclesOnFloor(const QString& modelId, int floorIndex) const;
    /// The platform first, then the visible objects parked off it.
    QList<QRectF> GetOffPlatformObstacles(const QString& modelId) const;
    /// A spot beside the plate within 1000 mm of the origin, or (0, 0).
    QPointF PlaceOffPlatform(const ModelObject* model) const;

    static QRectF PlatformRect();
    static QPointF PlatformCenter();

  private:
    double gap_ = 1.0;
};
