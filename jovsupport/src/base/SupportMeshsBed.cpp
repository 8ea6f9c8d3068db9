/*
 * Builds the base under a cylinder run's feet as a list of records and hands them back to the run.
 * GenerateBed copies the run's records and box into a temporary generator, lets BuildBed work and
 * then swaps the feet for the result. BuildBed takes the feet cluster by cluster through grid,
 * links, cuboids, cells and tabs; the steps pass data through shared members such as supPoints,
 * rows, links and cells, so their order matters. The lookups at the end answer from an index while
 * one is built and scan the cells otherwise.
 */
#include "base/SupportMeshsBed.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DebugLog.h"
#include "core/Stopwatch.h"
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

struct CellTypeOverlap {
    float x, y;
};
// Overlaps of neighbouring cells by cell type 1 to 4.
constexpr CellTypeOverlap kOverlaps[4] = {
    {0.7f, 1.6f}, {0.87f, 1.74f}, {0.49f, 1.4f}, {0.49f, 1.4f}};

// Direction key to degrees: each half step adds 30, and 6.5 wraps to 0. Halves are exact in
// binary, so the keys can be looked up by equality.
constexpr std::pair<double, double> kAngles[12] = {{1.0, 30},  {1.5, 60},  {2.0, 90},  {2.5, 120},
                                                   {3.0, 150}, {3.5, 180}, {4.0, 210}, {4.5, 240},
                                                   {5.0, 270}, {5.5, 300}, {6.0, 330}, {6.5, 0}};

// Row in the high 32 bits, column in the low: row 2, column 5 gives 0x200000005. The unsigned cast
// keeps a negative column from spreading its sign into the row bits.
std::int64_t CellKey(int row, int column) {
    return (static_cast<std::int64_t>(row) << 32) ^
           static_cast<std::int64_t>(static_cast<std::uint32_t>(column));
}

float LinkLength(const Vector2& a, const Vector2& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(std::sqrt(dx * dx + dy * dy));
}

// The first point of the list equal to p is removed.
void RemoveFirst(std::vector<Vector2>& list, const Vector2& p) {
    // Exact comparison, and one match at most, so of two feet at the same place the other stays in
    // the list.
    const auto found = std::find(list.begin(), list.end(), p);
    if (found != list.end()) list.erase(found);
}

}  // namespace

SupportMeshsBed::SupportMeshsBed(float plateWidth_, float plateDepth_, float newBaseZScale_,
                                 bool enableEasyReleaseTab_) {
    editMode = 8;
    plateWidth = plateWidth_;
    plateDepth = plateDepth_;
    newBaseZScale = newBaseZScale_;
    enableEasyReleaseTab = enableEasyReleaseTab_;
    for (std::size_t i = 0; i < 12; ++i) {
        angleTable[i] = kAngles[i];
        angleMap.emplace(kAngles[i].first, kAngles[i].second);
    }
}

SupportMeshsBed::~SupportMeshsBed() = default;

double SupportMeshsBed::AngleOfKey(double key) const {
    const auto found = angleMap.find(key);
    // 0 is also the angle of key 6.5, so the result alone does not reveal an unknown key.
    return found == angleMap.end() ? 0.0 : found->second;
}

std::size_t SupportMeshsBed::MedianChoice(std::size_t n) {
    if (n <= 1) return 0;
    const std::size_t half = n / 2;
    // Even counts lean above the middle: 4 gives 2 + 0 = 2, 6 gives 3 + 1 = 4, 8 gives 4 + 1 = 5.
    // The added part stays below half, so the index stays in range.
    return (n % 2) ? half : half + (half - 1) / 2;
}

std::string SupportMeshsBed::CellRecordName(const Cell& cell) {
    return "xCell [" + std::to_string(cell.x) + "] [" + std::to_string(cell.y) + "]";
}

void SupportMeshsBed::GenMesh(const SupportDataPtr& record) {
    if (!record) return;
    const TopoModel* source = nullptr;
    if (record->type == kCellKind) {
        if (cellType == 1) source = &templates.hexRingThin;
        if (cellType == 2) source = &templates.hexRingThick;
        if (cellType == 3) source = &templates.hexCellClosed;
        if (cellType == 4) source = &templates.spareTemplate;
    } else if (record->type == kCuboidKind) {
        source = &templates.post;
    } else if (record->type == kTabKind) {
        source = &templates.tab;
    }
    // A cellType outside 1 to 4 finds no template either, and the record then keeps the mesh it
    // had.
    if (source) record->mesh.CopyFrom(*source);
}

void SupportMeshsBed::GenerateBed(SupportMeshsCylinder& cylinder) {
    SupportMeshsBed bed(cylinder.plateWidth, cylinder.plateDepth, cylinder.newBaseZScale,
                        cylinder.enableEasyReleaseTab != 0);
    bed.progress = cylinder.progress;
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed[IN]");
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> newBaseZScale: %f",
             static_cast<double>(bed.newBaseZScale));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> enableEasyReleaseTab: %s",
             bed.enableEasyReleaseTab ? "true" : "false");
    Stopwatch watch;
    watch.Start();
    // A copy of the list, so BuildBed can clear its own without emptying the run's.
    bed.inputRecords = cylinder._items2;
    const BoundingBox& box = cylinder.modelBox;
    bed.modelBox = {box.minPoint.x, box.minPoint.y, box.minPoint.z,
                    box.maxPoint.x, box.maxPoint.y, box.maxPoint.z};
    bed.BuildBed();
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> Total SupportData (_items2.size()): %d",
             static_cast<int>(bed._items2.size()));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> GenerateBed() time: %ld (ms)",
             static_cast<long>(watch.Stop()));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed[OUT]");
    // The feet go before the base is appended, and this happens whatever BuildBed made; an empty
    // result just adds nothing.
    cylinder.removeBaseAnchors();
    cylinder._items2.insert(cylinder._items2.end(), bed._items2.begin(), bed._items2.end());
}

void SupportMeshsBed::BuildBed() {
    status = 1;
    supPoints.clear();
    for (const SupportDataPtr& r : inputRecords)
        // A foot without a finite place could not be ordered or linked.
        if (r && r->type == kFootKind && std::isfinite(r->position.x) &&
            std::isfinite(r->position.y))
            supPoints.emplace_back(r->position.x, r->position.y);
    // Orders mainly by x, with y as a small weight: (10, 5) gives 10005 and precedes (10.01, 0) at
    // 10010, but (10, 20) at 10020 follows it.
    std::sort(supPoints.begin(), supPoints.end(), [](const Vector2& a, const Vector2& b) {
        return a.x * 1000.0f + a.y < b.x * 1000.0f + b.y;
    });
    if (supPoints.empty()) {
        status = 2;
        return;
    }
    clusters.clear();
    // Both sides must exceed 149 for all feet to share one base; a 149 by 200 plate still goes
    // through the clustering.
    if (plateWidth > 149.0f && plateDepth > 149.0f)
        clusters.push_back(supPoints);
    else
        setSupIntoClusters();

    for (const std::vector<Vector2>& feet : clusters) {
        progressBase = 0;
        // BuildLinks reads supPoints, so it is narrowed to this cluster. The working lists are
        // emptied with it, while _items2 keeps growing across clusters.
        supPoints = feet;
        links.clear();
        cells.clear();
        rows.clear();
        tabSites.clear();
        if (!LayOutGrid()) continue;
        BuildCellRows();
        BuildLinks();
        AddCuboidCells();
        // AddBaseCells sits under this flag too, so turning tabs off also leaves out the honeycomb
        // cell records.
        if (tabsEnabled) {
            SelectBaseCells();
            AddBaseCells();
            FindTabSites();
            CreateEasyReleaseTabs();
        }
    }
    supPoints.clear();
    inputRecords.clear();
    links.clear();
    cells.clear();
    rows.clear();
    status = 2;
}

// Holds for the current cell type only once LayOutGrid has set sizes and overlaps.
float SupportMeshsBed::ColumnPitch() const {
    return cellWidth - overlapX;
}
float SupportMeshsBed::RowPitch() const {
    return cellHeight - overlapY;
}

bool SupportMeshsBed::LayOutGrid() {
    // Types outside 1 to 4 are never produced; they lay out as type 1.
    const CellTypeOverlap& o = kOverlaps[(cellType >= 1 && cellType <= 4) ? cellType - 1 : 0];
    overlapX = o.x;
    overlapY = o.y;
    cellWidth = 3.47f;
    cellHeight = 4.0f;
    const float px = ColumnPitch(), py = RowPitch();
    const double dx = modelBox[3] - modelBox[0];
    const double dy = modelBox[4] - modelBox[1];
    // Rounds to the nearest whole number of pitches, so the grid may end up slightly larger or
    // smaller than the box.
    const double rowsD = std::round(dy / static_cast<double>(py));
    const double columnsD = std::round(dx / static_cast<double>(px));
    // Checked in double before the casts to int, which are undefined for values that do not fit.
    // The added ones match the increments further down.
    if (!std::isfinite(rowsD) || !std::isfinite(columnsD) || rowsD < 0.0 || columnsD < 0.0 ||
        (rowsD + 1.0) * (columnsD + 1.0) > static_cast<double>(kMaxGridCells)) {
        DebugLog("JovSupport::SupportMeshsBed::BuildBed===> no base: model box %f by %f", dx, dy);
        rowCount = columnCount = 0;
        return false;
    }
    rowCount = static_cast<int>(rowsD);
    columnCount = static_cast<int>(columnsD);
    // The surplus is split evenly to centre the grid. A box 10 wide at pitch 2.77 rounds to 4
    // pitches, 11.08 in all, so the origin moves 0.54 to the left.
    const double extraX = static_cast<double>(px * static_cast<float>(columnCount)) - dx;
    const double extraY = static_cast<double>(py * static_cast<float>(rowCount)) - dy;
    // Pitches become centres, 4 pitches needing 5 columns. This must follow the surplus, which is
    // measured in pitches.
    ++rowCount;
    ++columnCount;
    originX = modelBox[0] - extraX * 0.5;
    originY = modelBox[1] - extraY * 0.5;
    return true;
}

void SupportMeshsBed::BuildCellRows() {
    rows.clear();
    const float px = ColumnPitch(), py = RowPitch();
    for (int r = 0; r < rowCount; ++r) {
        BedCellPtsInfo info;
        info.row = r;
        const bool odd = (r % 2) != 0;
        // Odd rows sit half a pitch to the right and hold one cell fewer, which keeps them within
        // the even rows' ends.
        const int count = odd ? columnCount - 1 : columnCount;
        const double y = static_cast<double>(py * static_cast<float>(r)) + originY;
        for (int j = 0; j < count; ++j) {
            double x = static_cast<double>(px * static_cast<float>(j)) + originX;
            if (odd) x += static_cast<double>(px * 0.5f);
            info.centres.emplace_back(x, y, baseZ);
            // The code counts half pitches from originX: in an odd row j = 1 gives code 3, at 1.5
            // pitches. Neighbours differ by 2 within a row and by 1 between adjacent rows.
            info.columns.push_back(odd ? 2 * j + 1 : 2 * j);
        }
        // Pushed even when a single column leaves an odd row empty, so rows[r] is always row r.
        rows.push_back(std::move(info));
    }
}

void SupportMeshsBed::BuildLinks() {
    std::vector<Vector2> w = supPoints;
    if (w.size() < 2) return;
    std::vector<Line> made;
    // The chain starts with the first two feet in list order, however far apart they are.
    made.emplace_back(w[0], w[1]);
    // The points are passed from the link's own copies, because erasing from w shifts the elements
    // a reference into w would name.
    RemoveFirst(w, made.back().start);
    RemoveFirst(w, made.back().end);
    while (!w.empty()) {
        // The nearest remaining foot to the chain's end (first of equals).
        const Vector2 e = made.back().end;
        std::size_t best = 0;
        float bestLength = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < w.size(); ++i) {
            const float l = LinkLength(e, w[i]);
            if (l < bestLength) bestLength = l, best = i;
        }
        Line chosen(e, w[best]);
        // The cast drops the fraction: with radius 10 a distance of 10.9 still continues the
        // chain, while 11 does not.
        if (static_cast<long long>(bestLength) > clusterRadius) {
            // Too far: attach the foot to the nearest end of any link made.
            const Vector2 p = w[best];
            float nearest = std::numeric_limits<float>::infinity();
            // The last link is among those tried, so the chain's end can still win. No limit
            // applies here, so a distant foot is linked all the same.
            for (const Line& m : made) {
                const float l = LinkLength(m.end, p);
                if (l < nearest) nearest = l, chosen = Line(m.end, p);
            }
        }
        made.push_back(chosen);
        // Either way chosen.end is the foot just picked, so each pass removes one foot and the
        // loop ends with one link fewer than there were feet.
        RemoveFirst(w, chosen.end);
    }
    for (const Line& m : made) {
        BedLink link;
        link.start = RHVector3(m.start.x, m.start.y, 0.0);
        link.end = RHVector3(m.end.x, m.end.y, 0.0);
        link.midX = static_cast<double>(m.start.x + m.end.x) * 0.5;
        link.midY = static_cast<double>(m.start.y + m.end.y) * 0.5;
        links.push_back(link);
    }
}

void SupportMeshsBed::AddCuboidCells() {
    for (const BedLink& link : links) {
        const double dx = link.end.x - link.start.x;
        // The y difference is reversed, so a link from (0, 0) to (3, 3) gets -45 degrees rather
        // than 45.
        const double angle = std::atan2(link.start.y - link.end.y, dx) * kRadToDeg;
        const double dy = link.end.y - link.start.y;
        // The extra 2 is added to the distance between the feet: for (0, 0) to (3, 4) the x scale
        // becomes 5 + 2 = 7.
        const double length = std::fabs(std::sqrt(dx * dx + dy * dy)) + 2.0;
        auto r = std::make_shared<SupportData>();
        r->type = kCuboidKind;
        r->name = "[Cuboid Cell]";
        r->position = Vector3f(static_cast<float>(link.midX), static_cast<float>(link.midY),
                               static_cast<float>(baseZ));
        r->scale = Vector3f(static_cast<float>(length), 1.8f, newBaseZScale);
        r->rotation = Vector3f(0.0f, 0.0f, static_cast<float>(angle));
        r->UpdateTransform();
        _items2.push_back(r);
    }
}

void SupportMeshsBed::AddBaseCells() {
    for (const Cell& cell : cells) {
        auto r = std::make_shared<SupportData>();
        r->type = kCellKind;
        r->name = CellRecordName(cell);
        r->position =
            Vector3f(static_cast<float>(cell.position.x), static_cast<float>(cell.position.y),
                     static_cast<float>(cell.position.z));
        r->scale = Vector3f(1.0f, 1.0f, newBaseZScale);
        r->UpdateTransform();
        _items2.push_back(r);
    }
}

// ---- Lookups over the cells of the cluster.

void SupportMeshsBed::IndexCells() {
    // The index holds positions in cells, so after cells are added, removed or reordered it must
    // be rebuilt or dropped.
    cellIndex_.clear();
    rowRanges_.clear();
    cellIndex_.reserve(cells.size() * 2);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        cellIndex_.emplace(CellKey(c.y, c.x), i);  // the first of equals, as a pass finds it
        auto range = rowRanges_.emplace(c.y, std::make_pair(c.x, c.x));
        if (!range.second) {
            range.first->second.first = std::min(range.first->second.first, c.x);
            range.first->second.second = std::max(range.first->second.second, c.x);
        }
    }
    // Switched off so that CellBounds scans the cells instead of returning the old bounds_.
    indexed_ = false;
    bounds_ = CellBounds();
    indexed_ = true;
}

void SupportMeshsBed::DropCellIndex() {
    // bounds_ may stay stale, since it is read only while this flag is set.
    indexed_ = false;
    cellIndex_.clear();
    rowRanges_.clear();
}

// Both paths give the first of equal cells. The pointer leads into cells and does not survive a
// change of that vector.
const Cell* SupportMeshsBed::FindCell(int row, int column) const {
    if (indexed_) {
        const auto found = cellIndex_.find(CellKey(row, column));
        return found == cellIndex_.end() ? nullptr : &cells[found->second];
    }
    for (const Cell& c : cells)
        if (c.y == row && c.x == column) return &c;
    return nullptr;
}

bool SupportMeshsBed::HasCell(int row, int column) const {
    return FindCell(row, column) != nullptr;
}

bool SupportMeshsBed::RowColumnRange(int row, int& minColumn, int& maxColumn) const {
    if (indexed_) {
        const auto found = rowRanges_.find(row);
        // For a row without cells both outputs keep the caller's values, here and in the scan.
        if (found == rowRanges_.end()) return false;
        minColumn = found->second.first;
        maxColumn = found->second.second;
        return true;
    }
    bool any = false;
    for (const Cell& c : cells) {
        if (c.y != row) continue;
        if (!any || c.x < minColumn) minColumn = c.x;
        if (!any || c.x > maxColumn) maxColumn = c.x;
        // Set after both comparisons, so the first cell of the row seeds minimum and maximum
        // alike.
        any = true;
    }
    return any;
}

SupportMeshsBed::Bounds SupportMeshsBed::CellBounds() const {
    if (indexed_) return bounds_;
    // Without cells the maxima stay at -1, below the minima, so a loop from minimum to maximum
    // does not run.
    Bounds b;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // The first cell replaces the defaults; otherwise cells starting at row 5 would still
        // report a minimum row of 0.
        if (i == 0) {
            b = {c.y, c.y, c.x, c.x};
            continue;
        }
        b.minRow = std::min(b.minRow, c.y);
        b.maxRow = std::max(b.maxRow, c.y);
        b.minColumn = std::min(b.minColumn, c.x);
        b.maxColumn = std::max(b.maxColumn, c.x);
    }
    return b;
}

}  // namespace JovSupport
