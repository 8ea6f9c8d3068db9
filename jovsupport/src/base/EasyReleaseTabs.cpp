// The easy-release tabs of a cluster: designs from the tab sites, the
// tab-set search over the three highest cell-count levels, the choice among
// the best results and the tab records.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/SupportMeshsBed.h"
#include "core/DebugLog.h"

namespace JovSupport {

namespace {

constexpr double kPi = 3.141592653589793;

// Tabs by the number of base cells (more than 5 needed at all).
int TabCountFor(std::size_t cells) {
    if (cells <= 35) return 1;
    if (cells <= 70) return 2;
    if (cells <= 150) return 3;
    return 4;
}

// A candidate is a duplicate when some accepted one has every tab at one of
// its positions (a tab with an empty cell is never found).
bool IsDuplicate(const CandidateScore& candidate, const std::vector<CandidateScore>& accepted) {
    for (const CandidateScore& k : accepted) {
        bool all = true;
        for (const TabDesign& t : k.tabs) {
            bool found = false;
            if (!t.IsEmpty())
                for (const TabDesign& u : candidate.tabs)
                    if (!u.IsEmpty() && t.cell.position == u.cell.position) {
                        found = true;
                        break;
                    }
            if (!found) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

}  // namespace

// Turns the tab sites into designs, searches a tab set from each design of the up to three highest
// cell counts, and places the tabs of one of the sets with the highest total. With 5 cells or
// fewer it returns before the tab count is set.
void SupportMeshsBed::CreateEasyReleaseTabs() {
    const std::size_t n = cells.size();
    if (n <= 5) return;
    vNumOfTabDesign = TabCountFor(n);
    DebugLog("JovSupport::SupportMeshsBed::CreateEasyReleaseTabs===> vNumOfTabDesign: %d",
             vNumOfTabDesign);
    if (tabSites.empty()) return;

    std::vector<TabDesign> designs;
    designs.reserve(tabSites.size());
    for (const TabPosResources& s : tabSites) {
        TabDesign d;
        d.cell = s.cell;
        d.neighbourFlags = s.neighbourFlags;
        d.angle = s.angle;
        d.cellCount = s.cellCount;
        d.directionKey = s.directionKey;
        d.tip = s.tip;
        // The id is the index of the first equal site, so equal sites share one id.
        d.id = static_cast<int>(std::find(tabSites.begin(), tabSites.end(), s) - tabSites.begin());
        designs.push_back(std::move(d));
    }
    std::vector<TabDesign> ranked = designs;
    // Puts designs of the same cell count side by side, highest first, which the level steps below
    // rely on.
    std::stable_sort(ranked.begin(), ranked.end(), [](const TabDesign& a, const TabDesign& b) {
        return a.cellCount > b.cellCount;
    });

    // Each way out from here to the end of the search goes through finish, which drops this index
    // again.
    IndexCells();
    CandidateScore working;
    std::vector<CandidateScore> accepted;
    std::size_t searched = 0;
    char cancel = 0;
    // The lambda reads this by reference, so it must be set to the new cell count before each call
    // of searchLevel.
    int levelValue = ranked.front().cellCount;
    // Searches every design of one level; false when the callback cancels.
    const auto searchLevel = [&](int level, int bonus, int reportBase, int reportStep) {
        std::vector<TabDesign> list;
        for (const TabDesign& d : ranked)
            if (d.cellCount == levelValue) list.push_back(d);
        std::stable_sort(list.begin(), list.end(),
                         [](const TabDesign& a, const TabDesign& b) { return a.id < b.id; });
        const std::size_t m = list.size();
        for (std::size_t k = 1; k <= m; ++k) {
            working.design = list[k - 1];
            working.level = level;
            working.levelBonus = bonus;
            SearchTabSet(working, ranked);
            if (accepted.empty() || !IsDuplicate(working, accepted)) accepted.push_back(working);
            // Counts duplicates too, so that after a level ranked[searched] is the first design of
            // the next one. With cell counts 7, 7, 6, 5 it is 2 after the first level, and
            // ranked[2] has 6.
            ++searched;
            // k / m is an integer division, 0 until the last design: with 4 designs the first
            // level reports 90, 90, 90, 92.
            ReportProgress(static_cast<float>(reportBase + reportStep * static_cast<int>(k / m)),
                           &cancel);
            if (cancel == 1) return false;
        }
        return true;
    };
    const auto finish = [&] { DropCellIndex(); };

    // A cancelled search places no tabs, not even from results already accepted, and skips the
    // final report of 100.
    if (!searchLevel(1, 3, 90, 2)) return finish();
    progressBase = 92;
    bool third = true;
    if (searched < ranked.size() && ranked[searched].cellCount != levelValue) {
        levelValue = ranked[searched].cellCount;
        if (!searchLevel(2, 2, progressBase, 1)) return finish();
        progressBase = 93;
    } else {
        third = false;
    }
    if (third && searched < ranked.size() && ranked[searched].cellCount != levelValue) {
        levelValue = ranked[searched].cellCount;
        if (!searchLevel(3, 1, progressBase, 1)) return finish();
    }
    finish();

    if (!accepted.empty()) {
        int best = accepted.front().total;
        for (const CandidateScore& c : accepted) best = std::max(best, c.total);
        // The pointers stay valid because accepted no longer grows after the search.
        std::vector<const CandidateScore*> top;
        for (const CandidateScore& c : accepted)
            if (c.total == best) top.push_back(&c);
        const std::vector<TabDesign>& chosen = top[MedianChoice(top.size())]->tabs;
        if (!chosen.empty()) ApplyTabDesigns(chosen);
    }
    ReportProgress(100.0f, &cancel);
}

void SupportMeshsBed::ApplyTabDesigns(const std::vector<TabDesign>& tabs) {
    for (const TabDesign& t : tabs) {
        if (t.IsEmpty()) continue;
        // The number comes from the position in the whole list, empty entries included: a tab
        // behind one empty entry becomes number 2. Equal designs take the number of the first, and
        // positions from the fifth on are left out.
        const std::size_t k =
            static_cast<std::size_t>(std::find(tabs.begin(), tabs.end(), t) - tabs.begin());
        if (k >= 4) continue;
        CreateTabCell(t.cell, t.angle, static_cast<unsigned>(k + 1));
    }
}

// Places a tab at a distance d from the cell's centre, against the direction (sin, cos) of the
// angle, and keeps the cell's height. The angle is in degrees; only sine and cosine need radians.
void SupportMeshsBed::CreateTabCell(Cell cell, double angle, unsigned tabNumber) {
    auto r = std::make_shared<SupportData>();
    r->name = "[Tab Cell]" + std::to_string(tabNumber);
    r->type = kTabKind;
    // Multiples of 60 degrees take the shorter distance. Angle 0 moves the tab by -3.792738 in y;
    // angle 90 leaves a remainder of 30 and moves it by -4.0606872 in x.
    const double d = std::fmod(angle, 60.0) == 0.0 ? 3.792738 : 4.0606872;
    const double a = angle * kPi / 180.0;
    r->position = Vector3f(static_cast<float>(cell.position.x - std::sin(a) * d),
                           static_cast<float>(cell.position.y - std::cos(a) * d),
                           static_cast<float>(cell.position.z));
    r->scale = Vector3f(1.0f, 1.0f, newBaseZScale);
    r->rotation = Vector3f(0.0f, 0.0f, static_cast<float>(angle));
    r->UpdateTransform();
    _items2.push_back(r);
}

}  // namespace JovSupport
