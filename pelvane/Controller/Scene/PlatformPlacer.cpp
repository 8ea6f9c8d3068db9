/*
 * Finds a centre point for a model by treating all footprints as flat rectangles. PlatformPlacer
 * collects the obstacles from the object registry and picks the strategy; a short-lived
 * FreeSpaceFinder does the search over them. On the plate the cheap try beside each obstacle comes
 * first and the complete row search second; PlaceModel falls back to a scan around the plate when
 * both fail. Nothing is cached, so each query sees the scene as it is at the call.
 */
#include "Controller/Scene/PlatformPlacer.h"

#include <QtGlobal>

#include <algorithm>

#include "Common/FloatHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/ModelData.h"

QRectF FootprintOf(const BoundingBox& box) {
    if (box.IsEmpty()) return QRectF(0.0, 0.0, 0.0, 0.0);
    return box.ToRectF();
}

// Both sides of the intersection must pass the limit, so a long sliver of contact thinner than
// that is no overlap. Rectangles that lie apart give an intersection of size 0 and fail as well.
bool FootprintsOverlap(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return RoundToDecimals(float(i.width()), 3) > 0.001f &&
           RoundToDecimals(float(i.height()), 3) > 0.001f;
}

namespace {
// Fuzzy because an intersection recomputes its size from the edges, which can change the last
// bits. The comparison is relative: next to an exact 0 only another 0 counts as equal.
bool SameRect(const QRectF& a, const QRectF& b) {
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) &&
           qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

// Registered mesh objects that stand on the plate: visible, not floor blocks.
template <typename Keep>
QList<QRectF> Footprints(Keep keep) {
    QList<QRectF> rects;
    for (const ModelData* data : ObjectIdList::Objects(ModelDataRegistry())) {
        const ModelObject* object = data ? data->GetModel() : nullptr;
        if (!object || !object->IsVisible() || object->GetType() == OBJECTTYPE::FLOOR) continue;
        // keep runs only on objects that passed the checks above, so the callers' filters need no
        // null test.
        if (!keep(object)) continue;
        const BoundingBox box = object->GetBoundingBox();
        if (box.IsEmpty()) continue;
        rects.append(box.ToRectF());
    }
    return rects;
}
}  // namespace

// With an obstacle from 10 to 30 in x, a gap of 1 and a width of 8, the right spot starts at 31
// and the left one at 1. The four side spots are centred on the obstacle. Their order matters:
// FindBesideObstacles takes the first free one.
QList<QRectF> FreeSpaceFinder::CandidatesAround(const QRectF& r, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    const double g = gap_;
    const QPointF c = r.center();
    const QRectF all[8] = {
        QRectF(r.right() + g, c.y() - h / 2, w, h),
        QRectF(r.left() - g - w, c.y() - h / 2, w, h),
        QRectF(c.x() - w / 2, r.top() - g - h, w, h),
        QRectF(c.x() - w / 2, r.bottom() + g, w, h),
        QRectF(r.right() + g, r.top() - g - h, w, h),
        QRectF(r.right() + g, r.bottom() + g, w, h),
        QRectF(r.left() - g - w, r.top() - g - h, w, h),
        QRectF(r.left() - g - w, r.bottom() + g, w, h),
    };
    QList<QRectF> kept;
    for (const QRectF& candidate : all) {
        // A candidate that the area cuts comes back smaller or moved and is dropped.
        const QRectF inside = candidate.intersected(area_);
        if (!inside.isNull() && SameRect(inside, candidate)) kept.append(candidate);
    }
    return kept;
}

// Tests plain overlap without the gap; a caller that wants distance must bring it in the rectangle
// it passes. skip is matched by value, so obstacles with the same rectangle as the skipped one are
// passed over too.
bool FreeSpaceFinder::OverlapsAny(const QRectF& rect, const QRectF* skip) const {
    for (const QRectF& obstacle : *obstacles_) {
        if (skip && SameRect(obstacle, *skip)) continue;
        if (FootprintsOverlap(rect, obstacle)) return true;
    }
    return false;
}

QPointF FreeSpaceFinder::FindBesideObstacles(const QRectF& footprint) const {
    if (!obstacles_) return QPointF();
    for (const QRectF& obstacle : *obstacles_) {
        for (const QRectF& candidate : CandidatesAround(obstacle, footprint.size())) {
            // The candidate already keeps the gap to its own obstacle, so that one is left out of
            // the test.
            if (!OverlapsAny(candidate, &obstacle)) return candidate.center();
        }
    }
    return QPointF();
}

QPointF FreeSpaceFinder::FindByScan(const QRectF& footprint) const {
    if (!obstacles_) return QPointF();
    // The gap is built into the searched size: a 20 x 10 footprint with a gap of 1 is scanned as
    // 22 x 12. Growing is even on all sides, so the centre of the grown spot is also the
    // footprint's centre.
    const QRectF grown = footprint.adjusted(-gap_, -gap_, gap_, gap_);
    const QSizeF s = grown.size();
    for (const QRectF& obstacle : *obstacles_) {
        // Widened by one grown footprint on each side, so that spots just touching the obstacle
        // are in reach. Around a plate that starts at the origin, the 22 x 12 spot is first tried
        // at (-22, -12), which gives the centre (-11, -6).
        const QRectF region = obstacle.adjusted(-s.width(), -s.height(), s.width(), s.height());
        if (const auto corner = ScanArea(s, region)) {
            return *corner + QPointF(grown.width() / 2, grown.height() / 2);
        }
    }
    return QPointF();
}

std::optional<QPointF> FreeSpaceFinder::FindAnywhere(const QRectF& footprint) const {
    const double w = footprint.width(), h = footprint.height();
    if (!obstacles_ || w > area_.width() || h > area_.height()) return std::nullopt;
    // A free spot stays free when pushed towards the area's near sides until
    // it meets one of them or the gap around an obstacle: trying those
    // positions finds a spot whenever there is one. Only the obstacles
    // across a row can stop a spot in it, so each row tries and checks
    // those alone.
    QList<QRectF> kept;
    QList<double> ys{area_.top()};
    for (const QRectF& obstacle : *obstacles_) {
        // Growing the obstacles instead of the footprint lets the spot lie right against the
        // area's edge while it keeps the gap to each obstacle.
        kept.append(obstacle.adjusted(-gap_, -gap_, gap_, gap_));
        ys.append(obstacle.bottom() + gap_);
    }
    std::sort(ys.begin(), ys.end());
    // Within the overlap rule's tolerance of the far sides counts as inside.
    const double right = area_.right() + 0.0005, bottom = area_.bottom() + 0.0005;
    QList<QRectF> row;
    QList<double> xs;
    for (const double y : ys) {
        // Obstacles may lie partly or wholly outside the area, so rows before it are skipped. As
        // ys is sorted, the first row that reaches past the far side ends the search.
        if (y < area_.top()) continue;
        if (y + h > bottom) break;
        const QRectF band(area_.left(), y, area_.width(), h);
        row.clear();
        xs = {area_.left()};
        for (const QRectF& k : kept) {
            if (!FootprintsOverlap(band, k)) continue;
            row.append(k);
            // The right edge of a grown obstacle includes the gap: one that ends at 150 with a gap
            // of 1 offers x = 151.
            xs.append(k.right());
        }
        std::sort(xs.begin(), xs.end());
        for (const double x : xs) {
            if (x < area_.left()) continue;
            if (x + w > right) break;
            const QRectF spot(x, y, w, h);
            if (std::none_of(row.begin(), row.end(),
                             [&](const QRectF& k) { return FootprintsOverlap(spot, k); })) {
                return spot.center();
            }
        }
    }
    return std::nullopt;
}

std::optional<QPointF> FreeSpaceFinder::ScanArea(const QSizeF& s, const QRectF& region) const {
    // The grown footprint is at least twice the gap wide; a step of at least
    // 1 mm keeps a degenerate size from stalling the scan.
    const double stepX = std::max(s.width() - 1.0, 1.0);
    const double stepY = std::max(s.height() - 1.0, 1.0);
    // The rows before the area are stepped over once, not once a column:
    // every column walks the same y values, so its walk starts at the first
    // one inside. Past the far side of the area nothing fits any more.
    double firstY = region.top();
    while (firstY < region.bottom() && firstY < area_.top()) firstY += stepY;
    for (double x = region.left(); x < region.right(); x += stepX) {
        if (x < area_.left()) continue;
        // Up to a millimetre may stick out past the far side. With PlatformPlacer's gap of 1 that
        // part is gap only, and the footprint itself still ends inside.
        if (x + s.width() - 1.0 >= area_.right()) break;
        for (double y = firstY; y < region.bottom(); y += stepY) {
            if (y + s.height() - 1.0 >= area_.bottom()) break;
            if (!OverlapsAny(QRectF(x, y, s.width(), s.height()), nullptr)) return QPointF(x, y);
        }
    }
    return std::nullopt;
}

QRectF PlatformPlacer::PlatformRect() {
    const PlatformRecord* platform = SceneSetting::Instance()->GetPlatform();
    return QRectF(0.0, 0.0, float(platform->width), float(platform->depth));
}

QPointF PlatformPlacer::PlatformCenter() {
    const QVector3D c = SceneSetting::Instance()->GetPlatform()->center;
    return QPointF(c.x(), c.y());
}

QList<QRectF> PlatformPlacer::GetOccupiedRects() const {
    return Footprints([](const ModelObject*) { return true; });
}

QPointF PlatformPlacer::FindFreePosition(const QList<QRectF>& occupied,
                                         const QRectF& footprint) const {
    // The finder goes around obstacles and would return (0, 0) for an empty list, so this case is
    // settled first.
    if (occupied.isEmpty()) return PlatformCenter();
    return FreeSpaceFinder(PlatformRect(), &occupied, gap_).FindBesideObstacles(footprint);
}

QList<QRectF> PlatformPlacer::GetObstaclesOnFloor(const QString& modelId, int floorIndex) const {
    return Footprints([&](const ModelObject* object) {
        // The model itself is left out, or its present footprint would block the spots around it.
        return object->GetId() != modelId && object->GetFloorIndex() == floorIndex;
    });
}

QList<QRectF> PlatformPlacer::GetOffPlatformObstacles(const QString& modelId) const {
    // The plate as an obstacle keeps the spot off it. Being first, it also makes the scan start
    // around the plate, and the list is never empty.
    QList<QRectF> rects{PlatformRect()};
    rects += Footprints([&](const ModelObject* object) {
        return object->GetId() != modelId && object->IsOutOfBoundary();
    });
    return rects;
}

QPointF PlatformPlacer::PlaceModel(const ModelObject* model) const {
    if (!model) return QPointF();
    if (const auto point = FindOnPlatform(model)) return *point;
    return PlaceOffPlatform(model);
}

std::optional<QPointF> PlatformPlacer::FindOnPlatform(const ModelObject* model) const {
    if (!model) return std::nullopt;
    const QList<QRectF> obstacles = GetObstaclesOnFloor(model->GetId(), model->GetFloorIndex());
    // No size is compared here: a model alone on its floor gets the centre even when it is larger
    // than the plate.
    if (obstacles.isEmpty()) return PlatformCenter();
    const QRectF footprint = FootprintOf(model->GetBoundingBox());
    // The finder keeps only a pointer to obstacles, so the list must outlive it.
    const FreeSpaceFinder finder(PlatformRect(), &obstacles, gap_);
    const QPointF beside = finder.FindBesideObstacles(footprint);
    // (0, 0) can stand for "none" because the plate starts at the origin: a spot of real size
    // inside it has its centre further in.
    if (!beside.isNull()) return beside;
    // The spots beside the others can all be taken while the plate still has
    // room elsewhere.
    return finder.FindAnywhere(footprint);
}

QPointF PlatformPlacer::PlaceOffPlatform(const ModelObject* model) const {
    if (!model) return QPointF();
    const QList<QRectF> obstacles = GetOffPlatformObstacles(model->GetId());
    return FreeSpaceFinder(QRectF(-1000.0, -1000.0, 2000.0, 2000.0), &obstacles, gap_)
        .FindByScan(FootprintOf(model->GetModelBoundingBox()));
}
