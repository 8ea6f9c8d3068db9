// Tab sites: for every marked base cell the free directions, the base behind
// each candidate direction, the tab tip and the blocking tests.
#include <algorithm>
#include <cmath>

#include "base/SupportMeshsBed.h"

namespace JovSupport {

namespace {

// Marks a site without a usable direction. It is assigned and compared but not calculated with, so
// the exact comparison in FindTabSites holds.
constexpr double kNoDirection = 999.0;
constexpr double kPi = 3.141592653589793;

// Row and column steps of the neighbour directions 1 to 6.
constexpr int kStep[7][2] = {{0, 0}, {-1, -1}, {0, -2}, {1, -1}, {1, 1}, {0, 2}, {-1, 1}};

double Fold(double m) {
    return m > 6.5 ? m - 6.0 : m;
}

}  // namespace

// Rebuilds tabSites from scratch, with at most one site per marked cell. The cell index is built
// before the first lookup and dropped after the last.
void SupportMeshsBed::FindTabSites() {
    tabSites.clear();
    IndexCells();
    // On a base of up to 150 cells ChooseTabDirection looks at the middles of free runs; on a
    // larger one it also tries every free direction and the halves between neighbours.
    const bool smallBase = cells.size() <= 150;
    for (const Cell& cell : cells) {
        if (!cell.mark) continue;
        const std::vector<int> flags = GetNeighbourFlags(cell);
        TabPosResources site = ChooseTabDirection(flags, cell, smallBase);
        if (site.angle != kNoDirection) tabSites.push_back(std::move(site));
    }
    DropCellIndex();
}

std::vector<int> SupportMeshsBed::GetNeighbourFlags(const Cell& cell) const {
    // Entry 0 is a filler, so that a flag's index equals its direction number; 1 means occupied.
    std::vector<int> flags{1};
    for (int d = 1; d <= 6; ++d)
        flags.push_back(HasCell(cell.y + kStep[d][0], cell.x + kStep[d][1]) ? 1 : 0);
    return flags;
}

// Turns the free neighbour directions into candidate keys, lets PlaceTabTips drop those whose tab
// does not fit, and keeps the one with the most cells behind it. Keys are whole numbers for a
// neighbour direction and halves for the middle between two. Each early exit returns the
// kNoDirection record, which the caller skips.
TabPosResources SupportMeshsBed::ChooseTabDirection(const std::vector<int>& flags, const Cell& cell,
                                                    bool smallBase) const {
    TabPosResources none;
    none.angle = kNoDirection;
    std::vector<int> free;
    for (int d = 1; d <= 6 && d < static_cast<int>(flags.size()); ++d)
        if (flags[static_cast<std::size_t>(d)] == 0) free.push_back(d);
    // A cell enclosed on all six sides has no room for a tab.
    if (free.empty()) return none;
    // A run of free directions across 6 and 1 becomes one ascending run.
    if (std::find(free.begin(), free.end(), 6) != free.end() && free.front() == 1) {
        // The leading entries 1, 2, ... move up by 6 as long as they are consecutive. Free
        // directions 1, 2, 5, 6 become 7, 8, 5, 6 and, once sorted, 5, 6, 7, 8, so the loop below
        // sees one run.
        for (std::size_t i = 0; i < free.size() && free[i] == static_cast<int>(i) + 1; ++i)
            free[i] += 6;
        std::sort(free.begin(), free.end());
    }

    std::vector<Triple<double, int, double>> candidates;
    // Adds a key once, and only if there are cells behind it to hold the tab. Keys are multiples
    // of one half, which a double stores exactly, so comparing with == is reliable.
    const auto evaluate = [&](double key) {
        const Triple<double, int, double> t = CountCellsBehind(key, cell);
        if (t.second <= 0) return;
        for (const auto& c : candidates)
            if (c.first == key) return;
        candidates.push_back(t);
    };
    // Walks the free directions and evaluates the middles of consecutive stretches. runStart is
    // where the run began, segStart where the current segment did, and phase goes from 1 (at least
    // two in a row) to 2 (run complete). For 5, 6, 7, 8 a small base yields the single key 6.5; a
    // large one yields 5, 5.5, 6, 6.5, 1, 1.5 and 2.
    std::vector<int> run;
    double runStart = 0.0, segStart = 0.0, runEnd = 0.0, lastStep = 0.0;
    int phase = 0;
    bool pending = false;
    for (std::size_t p = 0; p < free.size(); ++p) {
        const double v = free[p];
        const bool last = p + 1 == free.size();
        if (!smallBase) evaluate(v > 6.0 ? v - 6.0 : v);
        run.push_back(free[p]);
        if (run.size() == 1) {
            runStart = segStart = runEnd = v;
        } else if (v - runEnd == 1.0) {
            runEnd = lastStep = v;
            phase = 1;
            if (!smallBase) pending = true;
        } else if (phase == 1) {
            phase = 2;
        } else if (!smallBase) {
            pending = true;
        }
        // No gap follows the last direction, so an open run has to be closed here.
        if (last && free.size() > 1 && phase > 0) phase = 2;
        if (phase == 2 || last || pending) {
            evaluate(Fold((runEnd + segStart) / 2.0));
            if (phase == 2) {
                // The middle of the whole run. On a small base it equals the segment's middle just
                // evaluated, and evaluate drops the repeat.
                evaluate(Fold((lastStep + runStart) / 2.0));
                run.clear();
                phase = 0;
            } else if (pending) {
                // The next segment starts where this one ended, so a large base gets the half
                // direction between each two neighbours.
                segStart = runEnd;
            }
            pending = false;
        }
    }
    if (candidates.empty()) return none;

    std::vector<double> angles;
    for (const auto& c : candidates) angles.push_back(c.third);
    const std::vector<TabTip> tips = PlaceTabTips(cell, angles);
    if (tips.empty()) return none;
    // The first of the surviving directions with the most base behind it.
    bool chosenSet = false;
    Quadruple<double, int, double, RHVector3> chosen;
    for (const TabTip& t : tips) {
        for (const auto& c : candidates) {
            // PlaceTabTips hands the angles back unchanged, so an exact comparison finds the
            // candidate. Each tip therefore has one, and chosen is set whenever tips is not empty.
            if (c.third != t.angle) continue;
            if (!chosenSet || c.second > chosen.second) {
                chosen = {c.first, c.second, c.third, t.tip};
                chosenSet = true;
            }
            break;
        }
    }
    TabPosResources site;
    site.cell = cell;
    site.neighbourFlags = flags;
    site.directionKey = chosen.first;
    site.cellCount = chosen.second;
    site.angle = chosen.third;
    site.tip = chosen.fourth;
    return site;
}

// Counts the cells on the side facing away from the tab, in unbroken lines that start next to the
// site; the site itself is not counted. A whole direction adds up three neighbouring lines, a half
// direction the two beside it. The key 5.5 looks along 2.5, that is directions 2 and 3.
Triple<double, int, double> SupportMeshsBed::CountCellsBehind(double key, const Cell& site) const {
    // The opposite direction is three steps round: 1 gives 4, 5 gives 2, and 3.5 gives 6.5.
    const double h = key > 3.5 ? key - 3.0 : key + 3.0;
    const Bounds b = CellBounds();
    const int r = site.y, c = site.x;

    const auto along = [&](int step) {  // directions 2 (-2) and 5 (+2) within the row
        int lo = 0, hi = -1;
        if (!RowColumnRange(r, lo, hi)) return 0;
        int n = 0;
        // Cells of one row are two columns apart, hence the step of 2.
        for (int col = c + step; col >= lo && col <= hi; col += step) {
            if (!HasCell(r, col)) break;
            ++n;
        }
        return n;
    };
    const auto diagonal = [&](int dr, int dc) {
        int n = 0;
        for (int k = 1;; ++k) {
            const int row = r + dr * k;
            if (row < b.minRow || row > b.maxRow || !HasCell(row, c + dc * k)) break;
            ++n;
        }
        return n;
    };
    const auto walk = [&](int d) {
        if (d == 2) return along(-2);
        if (d == 5) return along(2);
        return diagonal(kStep[d][0], kStep[d][1]);
    };
    // Alternating pair rows (c - 1 or c + 1, counted once) and centre rows (c).
    const auto columnWalk = [&](int dr) {
        int n = 0;
        // The adjacent row has its cells at c - 1 and c + 1, and the row after that has one at c,
        // so the walk starts with a pair.
        bool pairStep = true;
        for (int row = r + dr; row >= b.minRow && row <= b.maxRow; row += dr) {
            const bool found =
                pairStep ? (HasCell(row, c - 1) || HasCell(row, c + 1)) : HasCell(row, c);
            if (!found) break;
            ++n;
            pairStep = !pairStep;
        }
        return n;
    };

    int count = 0;
    if (h == std::floor(h) && h >= 1.0 && h <= 6.0) {
        const int d = static_cast<int>(h);
        // Directions form a ring, so the neighbours of 1 are 6 and 2, and those of 6 are 5 and 1.
        const int before = d == 1 ? 6 : d - 1, after = d == 6 ? 1 : d + 1;
        count = walk(before) + walk(d) + walk(after);
    } else if (h == 1.5 || h == 2.5 || h == 4.5 || h == 5.5) {
        const int d = static_cast<int>(h);
        // No neighbour direction runs straight along a column, so 3.5 and 6.5 add a walk over
        // alternating rows to the two diagonals.
        count = walk(d) + walk(d + 1);
    } else if (h == 3.5) {
        count = walk(3) + walk(4) + columnWalk(1);
    } else if (h == 6.5) {
        count = walk(6) + walk(1) + columnWalk(-1);
    }
    return {key, count, AngleOfKey(key)};
}

// Returns the tips that lie on the plate and collide with no cell, in the order of the given
// angles.
std::vector<TabTip> SupportMeshsBed::PlaceTabTips(const Cell& site,
                                                  const std::vector<double>& angles) const {
    std::vector<TabTip> out;
    const double cx = site.position.x, cy = site.position.y;
    for (double theta : angles) {
        // The distance from the cell centre to the tip depends on whether the angle is a multiple
        // of 60.
        const double d = (static_cast<long long>(theta) % 60 == 0) ? 9.5854761 : 9.8534271;
        const double a = theta * kPi / 180.0;
        // Angle 0 points towards smaller y and 90 towards smaller x. From a centre at (100, 100),
        // 90 degrees puts the tip at about (90.15, 100).
        const RHVector3 tip(cx - std::sin(a) * d, cy - std::cos(a) * d, 1.0);
        // The tip must lie strictly inside the plate; one exactly on the border is dropped.
        if (!(tip.x > 0.0 && tip.x < static_cast<double>(plateWidth) && tip.y > 0.0 &&
              tip.y < static_cast<double>(plateDepth)))
            continue;
        if (TabEndCrossesCells(site.position, tip) || TabBlockedByCells(site, theta)) continue;
        out.push_back({theta, tip});
    }
    return out;
}

bool SupportMeshsBed::TabEndCrossesCells(const RHVector3& c, const RHVector3& t) const {
    // The chord where a circle of 38.772922 about the centre meets one of
    // 37.5 about the tip: a line about 75 long across the tab, near the tip.
    const double dx = t.x - c.x, dy = t.y - c.y, dz = t.z - c.z;
    const double h = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Beyond the sum of the radii, or with the tip's circle wholly inside the other, the circles
    // do not meet. Returning here also keeps h away from 0 and the root below from a negative
    // argument.
    if (h > 76.272922 || h + 37.5 < 38.772922) return false;
    // m is the distance from the centre to the chord and l half the chord's length; the constants
    // are the difference of the squared radii and the square of the larger one. For h = 10, m =
    // 197.09 / 20 = 9.85 and l is about 37.5.
    const double m = (h * h + 97.08948041808412) / (2.0 * h);
    const double l = std::sqrt(1503.3394804180841 - m * m);
    const double mx = c.x + dx * m / h, my = c.y + dy * m / h;
    const Line end(
        Vector2(static_cast<float>(mx + dy * l / h), static_cast<float>(my - dx * l / h)),
        Vector2(static_cast<float>(mx - dy * l / h), static_cast<float>(my + dx * l / h)));
    const Extent2 ext = ExtentOf(end);
    for (const Cell& cell : cells) {
        const std::vector<Vector2> outline =
            CellOutline(static_cast<float>(cell.position.x), static_cast<float>(cell.position.y),
                        cellWidth, cellHeight);
        // The cheap box test spares most distant cells the polygon test.
        if (!ext.Overlaps(ExtentOf(outline), 0.01f)) continue;
        if (SegmentCrossesPolygon(end, outline) != kPlanarNone) return true;
    }
    return false;
}

// Tests the rows and columns a tab at this angle would sweep over, relative to the site's own row
// and column. Opposite angles use mirrored tests: 60 and 240 check the same rows and limits, but
// for columns below and above them.
bool SupportMeshsBed::TabBlockedByCells(const Cell& site, double angle) const {
    const Bounds b = CellBounds();
    const int r = site.y, c = site.x;
    // Any cell of the row with a column below (or above) the limit.
    const auto rowBelow = [&](int row, int limit) {
        int lo = 0, hi = -1;
        // lo is the row's smallest column, so this one comparison covers all its cells.
        return RowColumnRange(row, lo, hi) && lo < limit;
    };
    const auto rowAbove = [&](int row, int limit) {
        int lo = 0, hi = -1;
        return RowColumnRange(row, lo, hi) && hi > limit;
    };
    // Rows r + dr, r + 2dr, r + 3dr within the bounds, with columns beyond c + sign*n.
    const auto fan = [&](int dr, int sign, bool below) {
        for (int n = 1; n <= 3; ++n) {
            const int row = r + dr * n;
            // Later rows lie even further out in the same direction, so the loop can stop.
            if (row < b.minRow || row > b.maxRow) break;
            const int limit = c + sign * n;
            if (below ? rowBelow(row, limit) : rowAbove(row, limit)) return true;
        }
        return false;
    };
    // Row r at columns c + 4s, c + 6s, c + 8s, c + 10s within the column bounds.
    const auto alongRow = [&](int s) {
        for (int k = 4; k <= 10; k += 2) {
            const int col = c + s * k;
            if (col < b.minColumn || col > b.maxColumn) break;
            if (HasCell(r, col)) return true;
        }
        return false;
    };
    // Rows r + 2dr ... r + 5dr at columns c + 2s ... c + 5s within the row bounds.
    const auto slant = [&](int dr, int s) {
        for (int k = 2; k <= 5; ++k) {
            const int row = r + dr * k;
            if (row < b.minRow || row > b.maxRow) break;
            if (HasCell(row, c + s * k)) return true;
        }
        return false;
    };
    // Rows r + dr and r + 2dr at c + k, then at c - k, for k = 3 ... 6.
    const auto beside = [&](int dr) {
        for (int k = 3; k <= 6; ++k)
            for (int s : {1, -1})
                if (HasCell(r + dr, c + s * k) || HasCell(r + 2 * dr, c + s * k)) return true;
        return false;
    };
    // Rows r - k and r + k, k = 2 ... 4, with a column below or above the limit.
    const auto flanks = [&](bool below) {
        for (int k = 2; k <= 4; ++k) {
            // Odd rows are shifted by one column against the site's row. With c = 10 the limits
            // below are 10, 11 and 10 for k = 2, 3 and 4, and above they are 10, 9 and 10.
            const int limit = below ? c + (k % 2) : c - (k % 2);
            for (int row : {r - k, r + k})
                if (below ? rowBelow(row, limit) : rowAbove(row, limit)) return true;
        }
        return false;
    };
    // The angle is cut to a whole number to select the case; a value not listed counts as not
    // blocked.
    switch (static_cast<long long>(angle)) {
        case 0:
            return beside(-1);
        case 30:
            return alongRow(-1) || slant(-1, -1);
        case 60:
            return fan(1, -1, true) || fan(-1, 1, true);
        case 90:
            return flanks(true);
        case 120:
            return fan(1, 1, true) || fan(-1, -1, true);
        case 150:
            return alongRow(-1) || slant(1, 1);
        case 180:
            return beside(1);
        case 210:
            return alongRow(1) || slant(1, -1);
        case 240:
            return fan(1, -1, false) || fan(-1, 1, false);
        case 270:
            return flanks(false);
        case 300:
            return fan(1, 1, false) || fan(-1, -1, false);
        case 330:
            return alongRow(1) || slant(-1, -1);
        default:
            return false;
    }
}

}  // namespace JovSupport
