#pragma once
// Whether a small convex path (a coverage hexagon) overlaps a contour:
// IntersectPathTree with positive fill on both, but without Clipper when the
// path lies clearly on one side of the contour or a point of it lies clearly
// inside both, and with Clipper on only the stretch of the contour around the
// path otherwise.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "autopoints/PathBounds.h"

namespace JovSupport {

class ContourProximity {
  public:
    /// With indexed, the contour's edges are filed in a grid first, so that
    /// many calls of Meets each look at the edges near their path only; the
    /// answers are the same.
    explicit ContourProximity(const ClipperLib::Path& contour, bool indexed = false);

    /// True when the intersection of the contour and path has an outer
    /// contour after cleaning.
    bool Meets(const ClipperLib::Path& path) const;

  private:
    // Distance from (x, y) to the nearest contour edge exceeds limit.
    bool FartherThan(double x, double y, double limit) const;
    // Whether edge i (from vertex i to the next) comes within limit.
    bool EdgeWithin(std::size_t i, double x, double y, double limit, double limit2) const;
    // The contour's winding number about p, which lies on none of its edges.
    long WindingAbout(const ClipperLib::IntPoint& p) const;
    // PointInPolygon(p, contour) == 1 for p on none of the edges.
    bool InsideAwayFromEdges(const ClipperLib::IntPoint& p) const;
    void BuildGrid();
    // The grid cell of a coordinate along one axis, clamped to the grid.
    int Cell(double v, double origin, int cells) const;

    const ClipperLib::Path& contour_;
    PathBounds bounds_;
    bool counterClockwise_;
    // The edges by grid cell (row-major), each edge in every cell its box
    // covers: cellStart_[c] to cellStart_[c + 1] in cellEdges_. Empty when
    // not indexed.
    double cellSize_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellEdges_;
};

/// The indexed ContourProximity of every contour of some layers, each made
/// once, when asked for or ahead, on whichever thread does it.
class ContourGrids {
  public:
    explicit ContourGrids(std::size_t layers);

    /// Files a layer's contours, which must stay in place while the grids
    /// live: each layer once, before its grids are asked for; layers may
    /// be filed side by side.
    void Set(std::size_t layer, const ClipperLib::Paths& contours);
    /// Makes the layer's grids now; those that fail are left to At.
    void Make(std::size_t layer) const;
    const ContourProximity& At(std::size_t layer, std::size_t j) const;

  private:
    struct Entry {
        std::once_flag made;
        std::optional<ContourProximity> proximity;
    };
    std::vector<const ClipperLib::Paths*> layers_;
    std::vector<std::unique_ptr<Entry[]>> entries_;
};

}  // namespace JovSupport
