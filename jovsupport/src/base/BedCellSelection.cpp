// The base cells of a cluster: grid cells touched by the link bands and point
// boxes, the row spans between them, and the notch cells.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/SupportMeshsBed.h"

namespace JovSupport {

namespace {

constexpr float kBandHalfWidth = 0.75f;
constexpr float kPointBoxHalf = 1.05f;
// Slack of the extent rejection: far above the rounding of the exact tests.
constexpr float kExtentMargin = 0.01f;

// Packs row and column into one key. The column passes through 32 unsigned bits, so that a
// negative one, as in a lookup at c - 2, does not spread its sign into the row half.
std::int64_t Key(int row, int column) {
    return (static_cast<std::int64_t>(row) << 32) ^
           static_cast<std::int64_t>(static_cast<std::uint32_t>(column));
}

// A grid index clamped to 0 .. count - 1 before it is converted.
long long GridIndex(double v, std::size_t count) {
    // Clamping comes first because converting an out-of-range double to an integer is undefined.
    // With count 5, 7.0 gives 4 and -2.0 gives 0; NaN and an empty count give 0, so the caller
    // must rule out an empty list itself.
    const double last = static_cast<double>(count) - 1.0;
    return static_cast<long long>(std::isnan(v) ? 0.0
                                                : std::clamp(v, 0.0, last < 0.0 ? 0.0 : last));
}

// Four sides and both diagonals of a square around q. The diagonals let a cell be hit in the
// middle of the box, not only along its border.
std::vector<Line> PointBox(const Vector2& q) {
    const float d = kPointBoxHalf;
    return {{{q.x + d, q.y + d}, {q.x - d, q.y - d}}, {{q.x + d, q.y + d}, {q.x - d, q.y + d}},
            {{q.x + d, q.y + d}, {q.x + d, q.y - d}}, {{q.x - d, q.y - d}, {q.x - d, q.y + d}},
            {{q.x - d, q.y - d}, {q.x + d, q.y - d}}, {{q.x - d, q.y + d}, {q.x + d, q.y - d}}};
}

// The points must differ, since the normal is divided by the length. For (0,0) to (4,0) the normal
// is (0, 0.75), so the corners are a (0, 0.75), b (0, -0.75), c (4, 0.75) and d (4, -0.75). The
// segments are the centre line, both long sides, both diagonals and the two ends.
std::vector<Line> LinkBand(const Vector2& p1, const Vector2& p2) {
    const float ddx = p2.x - p1.x, ddy = p2.y - p1.y;
    const float length = std::sqrt(ddx * ddx + ddy * ddy);
    const Vector2 n(-kBandHalfWidth * ddy / length, kBandHalfWidth * ddx / length);
    const Vector2 a(p1.x + n.x, p1.y + n.y), b(p1.x - n.x, p1.y - n.y);
    const Vector2 c(p2.x + n.x, p2.y + n.y), d(p2.x - n.x, p2.y - n.y);
    return {{p1, p2}, {a, c}, {a, d}, {b, c}, {b, d}, {a, b}, {c, d}};
}

// The test segments of every link in order (a zero-length link tests the box
// around the cluster's first foot); with no link, the box of a lone foot.
std::vector<std::vector<Line>> TestShapes(const std::vector<BedLink>& links,
                                          const std::vector<Vector2>& feet) {
    std::vector<std::vector<Line>> shapes;
    for (const BedLink& link : links) {
        if (link.skip) continue;
        const Vector2 p1(static_cast<float>(link.start.x), static_cast<float>(link.start.y));
        const Vector2 p2(static_cast<float>(link.end.x), static_cast<float>(link.end.y));
        // Compared after narrowing to float, so ends that differ only beyond float precision also
        // take the box and never reach the division in LinkBand.
        if (p1 == p2) {
            if (!feet.empty()) shapes.push_back(PointBox(feet.front()));
        } else {
            shapes.push_back(LinkBand(p1, p2));
        }
    }
    // This looks at the whole list, skipped links included: a list of skipped links only gives no
    // shape.
    if (links.empty() && feet.size() == 1) shapes.push_back(PointBox(feet.front()));
    return shapes;
}

bool ShapeTouches(const std::vector<Line>& shape, const std::vector<Vector2>& outline) {
    for (const Line& s : shape)
        if (SegmentCrossesPolygon(s, outline) == kPlanarCross) return true;
    return false;
}

}  // namespace

// Works in three passes: cells touched by a shape, then the gaps between them row by row, then the
// notches. In a Cell, x is the grid column and y the grid row.
void SupportMeshsBed::SelectBaseCells() {
    const float w = cellWidth, h = cellHeight;
    const std::vector<std::vector<Line>> shapes = TestShapes(links, supPoints);

    // Touched cells. Whether a cell is touched does not depend on the order of
    // the shapes, so each shape visits only the grid cells near its extent.
    std::unordered_set<std::int64_t> touchedKeys;
    std::vector<Cell> touched;
    const float px = ColumnPitch(), py = RowPitch();
    for (const std::vector<Line>& shape : shapes) {
        // GridIndex returns 0 even for an empty grid, and rows[0] would then be read out of range.
        if (rows.empty()) break;
        Extent2 ext = ExtentOf(shape.front());
        for (const Line& s : shape) {
            const Extent2 e = ExtentOf(s);
            ext = {std::min(ext.minX, e.minX), std::min(ext.minY, e.minY),
                   std::max(ext.maxX, e.maxX), std::max(ext.maxY, e.maxY)};
        }
        // The reach is wider than half a cell, so the index range is only a first cut and the
        // tests below decide. A shape beside the grid is clamped to the edge cells, which those
        // tests can still reject.
        const double reachY = h / 2.0 + 1.0, reachX = w / 2.0 + px;
        const long long r0 = GridIndex(std::floor((ext.minY - reachY - originY) / py), rows.size());
        const long long r1 = GridIndex(std::ceil((ext.maxY + reachY - originY) / py), rows.size());
        for (long long ri = r0; ri <= r1; ++ri) {
            const BedCellPtsInfo& row = rows[static_cast<std::size_t>(ri)];
            const std::size_t n = row.centres.size();
            if (n == 0) continue;  // an odd row of a one-column grid
            const long long j0 = GridIndex(std::floor((ext.minX - reachX - originX) / px), n);
            const long long j1 = GridIndex(std::ceil((ext.maxX + reachX - originX) / px), n);
            for (long long j = j0; j <= j1; ++j) {
                const std::size_t k = static_cast<std::size_t>(j);
                const std::int64_t key = Key(row.row, row.columns[k]);
                // A cell that an earlier shape touched is not tested again, which also keeps
                // touched free of duplicates.
                if (touchedKeys.count(key)) continue;
                const RHVector3& c = row.centres[k];
                const std::vector<Vector2> outline =
                    CellOutline(static_cast<float>(c.x), static_cast<float>(c.y), w, h);
                // Comparing extents is cheap and spares most far cells the segment tests.
                if (!ext.Overlaps(ExtentOf(outline), kExtentMargin)) continue;
                if (!ShapeTouches(shape, outline)) continue;
                touchedKeys.insert(key);
                Cell cell(c, row.columns[k], row.row);
                cell.mark = 1;
                touched.push_back(cell);
            }
        }
    }

    // Row spans: between the smallest and largest touched column of a row,
    // touched cells and the gap cells beside a touched one.
    std::unordered_map<int, std::pair<int, int>> spans;
    for (const Cell& t : touched) {
        // emplace leaves an existing entry alone and reports false, and the span is then widened.
        // Touched columns 5, 3, 9 give (5,5), (3,5), (3,9).
        auto s = spans.emplace(t.y, std::make_pair(t.x, t.x));
        if (!s.second) {
            s.first->second.first = std::min(s.first->second.first, t.x);
            s.first->second.second = std::max(s.first->second.second, t.x);
        }
    }
    const auto isTouched = [&](int r, int c) { return touchedKeys.count(Key(r, c)) != 0; };
    for (const BedCellPtsInfo& row : rows) {
        const auto span = spans.find(row.row);
        if (span == spans.end()) continue;
        for (std::size_t k = 0; k < row.columns.size(); ++k) {
            const int c = row.columns[k];
            if (c < span->second.first || c > span->second.second) continue;
            Cell cell(row.centres[k], c, row.row);
            cell.mark = 1;
            if (isTouched(row.row, c)) {
                cells.push_back(cell);
                continue;
            }
            const int r = row.row;
            // Neighbours in the same row are two columns apart, those in the rows above and below
            // one column. Only touched cells count, not gap cells just added, so the filling does
            // not spread: with columns 2 and 10 touched in a row, 4 and 8 join, but 6 needs a
            // touched cell in a row beside it.
            if (isTouched(r - 1, c - 1) || isTouched(r - 1, c + 1) || isTouched(r, c - 2) ||
                isTouched(r, c + 2) || isTouched(r + 1, c - 1) || isTouched(r + 1, c + 1))
                cells.push_back(cell);
        }
    }
    FillNotchCells();
}

void SupportMeshsBed::AddGapCell(const Cell& cell, const std::vector<Cell>& touched) {
    const int r = cell.y, c = cell.x;
    const int around[6][2] = {{r - 1, c - 1}, {r - 1, c + 1}, {r, c - 2},
                              {r, c + 2},     {r + 1, c - 1}, {r + 1, c + 1}};
    for (const auto& n : around)
        for (const Cell& t : touched)
            if (t.y == n[0] && t.x == n[1]) {
                cells.push_back(cell);
                return;
            }
}

// Adds a cell where two cells of one column, two rows apart, leave the place between them on the
// smaller-column side open. With (row 4, column 6) and (row 6, column 6) present and (5, 5)
// absent, (5, 5) is added. Leaves cells sorted by column, then row.
void SupportMeshsBed::FillNotchCells() {
    if (cells.empty()) return;
    const auto byColumn = [](const Cell& a, const Cell& b) {
        // Column 2, row 5 gives 2005 and column 3, row 1 gives 3001. The order is by column first
        // as long as rows stay within 0 to 999.
        return static_cast<std::int64_t>(a.x) * 1000 + a.y <
               static_cast<std::int64_t>(b.x) * 1000 + b.y;
    };
    std::sort(cells.begin(), cells.end(), byColumn);
    std::unordered_set<std::int64_t> present;
    for (const Cell& c : cells) present.insert(Key(c.y, c.x));
    std::unordered_map<int, const BedCellPtsInfo*> gridRows;
    for (const BedCellPtsInfo& row : rows) gridRows.emplace(row.row, &row);

    // The cell on the side of the smaller column between (r, c) and (r + 2, c).
    std::vector<Cell> notches;
    std::unordered_set<std::int64_t> collected;
    for (const Cell& p : cells) {
        const int r = p.y, c = p.x;
        // present is not updated with new notches, so one notch never gives rise to another.
        if (!present.count(Key(r + 2, c)) || present.count(Key(r + 1, c - 1))) continue;
        if (collected.count(Key(r + 1, c - 1))) continue;
        const auto grid = gridRows.find(r + 1);
        if (grid == gridRows.end()) continue;
        const std::vector<int>& columns = grid->second->columns;
        const auto at = std::find(columns.begin(), columns.end(), c - 1);
        // The grid may have no such column, for example -1 beside column 0; no cell is made up for
        // it.
        if (at == columns.end()) continue;
        Cell notch(grid->second->centres[static_cast<std::size_t>(at - columns.begin())], c - 1,
                   r + 1);
        // Mark 0 tells a notch from the cells selected above, which carry 1.
        notch.mark = 0;
        notches.push_back(notch);
        collected.insert(Key(r + 1, c - 1));
    }
    if (notches.empty()) return;
    // Appended only after the loop, because growing cells while it is being walked would
    // invalidate the iteration.
    cells.insert(cells.end(), notches.begin(), notches.end());
    std::sort(cells.begin(), cells.end(), byColumn);
}

}  // namespace JovSupport
