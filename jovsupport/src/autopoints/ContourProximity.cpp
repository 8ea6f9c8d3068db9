#include "autopoints/ContourProximity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autopoints/PolygonOperations.h"

namespace JovSupport {
namespace {

// Clips a closed contour to the half-plane of one window side
// (Sutherland-Hodgman); axis 0 is x, 1 is y; keep >= limit when upper is
// false, <= limit when it is true. Crossing points are rounded onto the side.
void ClipSide(const ClipperLib::Path& in, int axis, ClipperLib::cInt limit, bool upper,
              ClipperLib::Path& out) {
    out.clear();
    const std::size_t n = in.size();
    if (n == 0) return;
    const auto coord = [axis](const ClipperLib::IntPoint& p) { return axis == 0 ? p.X : p.Y; };
    const auto inside = [&](const ClipperLib::IntPoint& p) {
        return upper ? coord(p) <= limit : coord(p) >= limit;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = in[(i + n - 1) % n];
        const ClipperLib::IntPoint& b = in[i];
        const bool ia = inside(a), ib = inside(b);
        if (ia != ib) {
            const double t =
                static_cast<double>(limit - coord(a)) / static_cast<double>(coord(b) - coord(a));
            const double other =
                axis == 0 ? static_cast<double>(a.Y) + t * static_cast<double>(b.Y - a.Y)
                          : static_cast<double>(a.X) + t * static_cast<double>(b.X - a.X);
            const auto rounded = static_cast<ClipperLib::cInt>(std::llround(other));
            out.push_back(axis == 0 ? ClipperLib::IntPoint{limit, rounded}
                                    : ClipperLib::IntPoint{rounded, limit});
        }
        if (ib) out.push_back(b);
    }
}

// Least distance from (x, y) to the lines of the path's edges, positive when
// the point lies left of every edge of non-zero length and at least three
// edges have length; otherwise 0. Every point of the disk of that radius then
// has a positive winding number about the path.
double LeftClearance(const ClipperLib::Path& path, double x, double y) {
    const std::size_t n = path.size();
    double least = std::numeric_limits<double>::infinity();
    std::size_t edges = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = path[i];
        const ClipperLib::IntPoint& b = path[(i + 1) % n];
        const double ex = static_cast<double>(b.X - a.X), ey = static_cast<double>(b.Y - a.Y);
        const double length = std::hypot(ex, ey);
        if (!(length > 0)) continue;
        ++edges;
        const double left =
            (ex * (y - static_cast<double>(a.Y)) - ey * (x - static_cast<double>(a.X))) / length;
        if (!(left > 0)) return 0;
        least = std::min(least, left);
    }
    return edges >= 3 ? least : 0;
}

// What edge a-b adds to the winding number about p: +1 or -1 when it
// crosses the horizontal ray from p to the right, else 0.
int Crossing(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
             const ClipperLib::IntPoint& p) {
    if ((a.Y <= p.Y) == (b.Y <= p.Y)) return 0;
    using Wide = __int128;
    const Wide side = (Wide{b.X} - a.X) * (Wide{p.Y} - a.Y) - (Wide{p.X} - a.X) * (Wide{b.Y} - a.Y);
    if (b.Y > a.Y) return side > 0 ? 1 : 0;
    return side < 0 ? -1 : 0;
}

}  // namespace

ContourProximity::ContourProximity(const ClipperLib::Path& contour, bool indexed)
    : contour_(contour), bounds_(contour), counterClockwise_(ClipperLib::Area(contour) > 0) {
    if (indexed) BuildGrid();
}

bool ContourProximity::EdgeWithin(std::size_t i, double x, double y, double limit,
                                  double limit2) const {
    const std::size_t n = contour_.size();
    const ClipperLib::IntPoint& a = contour_[i];
    const ClipperLib::IntPoint& b = contour_[(i + 1) % n];
    const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
    const double ex = static_cast<double>(b.X) - ax, ey = static_cast<double>(b.Y) - ay;
    // Edges whose box is farther than the limit cannot come closer.
    if (std::min(ax, ax + ex) - x > limit || x - std::max(ax, ax + ex) > limit ||
        std::min(ay, ay + ey) - y > limit || y - std::max(ay, ay + ey) > limit)
        return false;
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((x - ax) * ex + (y - ay) * ey) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = ax + t * ex - x, dy = ay + t * ey - y;
    return dx * dx + dy * dy <= limit2;
}

int ContourProximity::Cell(double v, double origin, int cells) const {
    const double c = std::floor((v - origin) / cellSize_);
    if (!(c > 0)) return 0;
    return c >= cells - 1 ? cells - 1 : static_cast<int>(c);
}

void ContourProximity::BuildGrid() {
    const std::size_t n = contour_.size();
    if (n < 16 || bounds_.Empty()) return;
    // About one cell per edge over the contour's box, at most 1024 a side.
    const double width = static_cast<double>(bounds_.maxX - bounds_.minX) + 1.0;
    const double height = static_cast<double>(bounds_.maxY - bounds_.minY) + 1.0;
    cellSize_ = std::max(
        {std::sqrt(width * height / static_cast<double>(n)), width / 1024.0, height / 1024.0, 1.0});
    columns_ = static_cast<int>(std::ceil(width / cellSize_));
    rows_ = static_cast<int>(std::ceil(height / cellSize_));
    const double ox = static_cast<double>(bounds_.minX), oy = static_cast<double>(bounds_.minY);
    const auto cells = [&](std::size_t i, int& x0, int& x1, int& y0, int& y1) {
        const ClipperLib::IntPoint& a = contour_[i];
        const ClipperLib::IntPoint& b = contour_[(i + 1) % n];
        x0 = Cell(static_cast<double>(std::min(a.X, b.X)), ox, columns_);
        x1 = Cell(static_cast<double>(std::max(a.X, b.X)), ox, columns_);
        y0 = Cell(static_cast<double>(std::min(a.Y, b.Y)), oy, rows_);
        y1 = Cell(static_cast<double>(std::max(a.Y, b.Y)), oy, rows_);
    };
    // Long slanted edges would fill many cells: such a contour is walked
    // whole instead.
    const std::size_t most = 8 * n + 4096;
    std::size_t filed = 0;
    cellStart_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        int x0, x1, y0, y1;
        cells(i, x0, x1, y0, y1);
        filed += static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1);
        if (filed > most) {
            cellStart_.clear();
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++cellStart_[static_cast<std::size_t>(y) * columns_ + static_cast<std::size_t>(x)];
    }
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellEdges_.resize(filed);
    for (std::size_t i = n; i-- > 0;) {
        int x0, x1, y0, y1;
        cells(i, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cellEdges_[--cellStart_[static_cast<std::size_t>(y) * columns_ +
                                        static_cast<std::size_t>(x)]] =
                    static_cast<std::uint32_t>(i);
    }
}

bool ContourProximity::FartherThan(double x, double y, double limit) const {
    const double limit2 = limit * limit;
    if (cellStart_.empty()) {
        for (std::size_t i = 0; i < contour_.size(); ++i)
            if (EdgeWithin(i, x, y, limit, limit2)) return false;
        return true;
    }
    // Every edge that the box test lets through lies in a cell of the square
    // around (x, y); one unit more on each side covers the rounding of the
    // sums.
    const double ox = static_cast<double>(bounds_.minX), oy = static_cast<double>(bounds_.minY);
    const double reach = limit + 1.0;
    if (x + reach < ox || y + reach < oy || x - reach > static_cast<double>(bounds_.maxX) ||
        y - reach > static_cast<double>(bounds_.maxY))
        return true;
    const int x0 = Cell(x - reach, ox, columns_), x1 = Cell(x + reach, ox, columns_);
    const int y0 = Cell(y - reach, oy, rows_), y1 = Cell(y + reach, oy, rows_);
    for (int cy = y0; cy <= y1; ++cy) {
        // The cells of a row follow one another: a row's stretch without
        // edges is passed at once.
        const std::size_t row = static_cast<std::size_t>(cy) * columns_;
        const std::size_t from = row + static_cast<std::size_t>(x0);
        const std::size_t to = row + static_cast<std::size_t>(x1) + 1;
        for (std::uint32_t k = cellStart_[from]; k < cellStart_[to]; ++k)
            if (EdgeWithin(cellEdges_[k], x, y, limit, limit2)) return false;
    }
    return true;
}

long ContourProximity::WindingAbout(const ClipperLib::IntPoint& p) const {
    const std::size_t n = contour_.size();
    long winding = 0;
    if (cellStart_.empty()) {
        for (std::size_t i = 0; i < n; ++i)
            winding += Crossing(contour_[i], contour_[(i + 1) % n], p);
        return winding;
    }
    if (p.Y < bounds_.minY || p.Y > bounds_.maxY || p.X > bounds_.maxX) return 0;
    // Only edges that reach the ray's row and, right of p, its cells can
    // cross it; each is counted in the first such cell of its box.
    const double ox = static_cast<double>(bounds_.minX), oy = static_cast<double>(bounds_.minY);
    const int row = Cell(static_cast<double>(p.Y), oy, rows_);
    const int from = Cell(static_cast<double>(p.X), ox, columns_);
    for (int cx = from; cx < columns_; ++cx) {
        const std::size_t c =
            static_cast<std::size_t>(row) * columns_ + static_cast<std::size_t>(cx);
        for (std::uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const std::size_t i = cellEdges_[k];
            const ClipperLib::IntPoint& a = contour_[i];
            const ClipperLib::IntPoint& b = contour_[(i + 1) % n];
            if ((a.Y <= p.Y) == (b.Y <= p.Y)) continue;
            if (std::max(Cell(static_cast<double>(std::min(a.X, b.X)), ox, columns_), from) != cx)
                continue;
            winding += Crossing(a, b, p);
        }
    }
    return winding;
}

bool ContourProximity::InsideAwayFromEdges(const ClipperLib::IntPoint& p) const {
    // Off the edges the parity of the winding number is PointInPolygon's
    // even-odd answer; within this range the latter's products of
    // differences are exact doubles too.
    constexpr ClipperLib::cInt kExact = ClipperLib::cInt{1} << 24;
    const auto near = [&](ClipperLib::cInt v) { return v > -kExact && v < kExact; };
    if (cellStart_.empty() || !near(bounds_.minX) || !near(bounds_.maxX) || !near(bounds_.minY) ||
        !near(bounds_.maxY) || !near(p.X) || !near(p.Y))
        return ClipperLib::PointInPolygon(p, contour_) == 1;
    return WindingAbout(p) % 2 != 0;
}

bool ContourProximity::Meets(const ClipperLib::Path& path) const {
    const PathBounds box(path);
    if (!bounds_.Meets(box)) return false;
    if (counterClockwise_ && path.size() >= 3) {
        // A circle around the path that no contour edge enters puts the whole
        // path on one side: inside, the intersection is the path itself.
        const double cx = (static_cast<double>(box.minX) + static_cast<double>(box.maxX)) / 2;
        const double cy = (static_cast<double>(box.minY) + static_cast<double>(box.maxY)) / 2;
        double radius = 0;
        for (const ClipperLib::IntPoint& p : path)
            radius = std::max(
                radius, std::hypot(static_cast<double>(p.X) - cx, static_cast<double>(p.Y) - cy));
        if (FartherThan(cx, cy, radius + 4.0)) {
            const ClipperLib::IntPoint centre{static_cast<ClipperLib::cInt>(std::llround(cx)),
                                              static_cast<ClipperLib::cInt>(std::llround(cy))};
            if (!InsideAwayFromEdges(centre)) return false;
            ClipperLib::Path cleaned;
            ClipperLib::CleanPolygon(path, cleaned, kCleanDistance);
            return ClipperLib::Area(path) > 0 && !cleaned.empty();
        }
        // A disk clear of the contour's edges, inside the path and inside
        // the contour: the intersection holds the disk, far wider than what
        // cleaning removes. Paths whose window Clipper would
        // refuse go on to it.
        constexpr double kDisk = 64.0;
        constexpr ClipperLib::cInt kRange = 0x3FFFFFFFFFFFFFFFLL - 128;
        const bool inRange =
            box.minX >= -kRange && box.minY >= -kRange && box.maxX <= kRange && box.maxY <= kRange;
        if (inRange) {
            // The centre, then points towards each corner; with the edges in
            // a grid each try is short, without it the centre only.
            const bool cheap = !cellStart_.empty() || contour_.size() < 64;
            const std::size_t tries = cheap ? 1 + 2 * path.size() : 1;
            for (std::size_t t = 0; t < tries; ++t) {
                double x = cx, y = cy;
                if (t > 0) {
                    const ClipperLib::IntPoint& v = path[(t - 1) / 2];
                    const double f = (t - 1) % 2 == 0 ? 0.5 : 0.9;
                    x = cx + f * (static_cast<double>(v.X) - cx);
                    y = cy + f * (static_cast<double>(v.Y) - cy);
                }
                if (!(LeftClearance(path, x, y) > kDisk + 1.0) || !FartherThan(x, y, kDisk + 1.0))
                    continue;
                const ClipperLib::IntPoint q{static_cast<ClipperLib::cInt>(std::llround(x)),
                                             static_cast<ClipperLib::cInt>(std::llround(y))};
                if (WindingAbout(q) > 0) return true;
            }
        }
    }
    // Only the contour near the path matters: clip it to a window around the
    // path first. Inside the window the contour keeps its vertices; edges cut
    // by the window move by under half a unit, far outside the path.
    constexpr ClipperLib::cInt kMargin = 64;
    thread_local ClipperLib::Path near, half;
    ClipSide(contour_, 0, box.minX - kMargin, false, half);
    ClipSide(half, 0, box.maxX + kMargin, true, near);
    ClipSide(near, 1, box.minY - kMargin, false, half);
    ClipSide(half, 1, box.maxY + kMargin, true, near);
    if (near.size() < 3) return false;
    return !IntersectPathTree(near, path, ClipperLib::pftPositive, ClipperLib::pftPositive)
                .outers.empty();
}

ContourGrids::ContourGrids(std::size_t layers) : layers_(layers, nullptr), entries_(layers) {}

void ContourGrids::Set(std::size_t layer, const ClipperLib::Paths& contours) {
    layers_[layer] = &contours;
    entries_[layer].reset(new Entry[contours.size()]);
}

void ContourGrids::Make(std::size_t layer) const {
    for (std::size_t j = 0; j < layers_[layer]->size(); ++j) {
        try {
            At(layer, j);
        } catch (...) {
        }
    }
}

const ContourProximity& ContourGrids::At(std::size_t layer, std::size_t j) const {
    Entry& entry = entries_[layer][j];
    std::call_once(entry.made, [&] { entry.proximity.emplace((*layers_[layer])[j], true); });
    return *entry.proximity;
}

}  // namespace JovSupport
