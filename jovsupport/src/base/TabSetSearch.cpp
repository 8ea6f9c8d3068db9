// The tab-set search: for one seed design the partners that complete a set of
// one to four tabs, scored by their angles and their spread over the grid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "base/SupportMeshsBed.h"

namespace JovSupport {

namespace {

// Minimum row and column distances between two tabs, set once per search in SearchTabSet. Crowded
// holds when either distance falls short, Stacked when both do, so every stacked pair is also
// crowded. With thresholds of 6 rows and 6 columns, designs 2 rows and 9 columns apart are crowded
// but not stacked. A threshold of 0 rejects nothing, because no absolute distance is below 0.
struct Spacing {
    int rows = 0, columns = 0;
    bool Crowded(const TabDesign& a, const TabDesign& b) const {
        return std::abs(a.cell.y - b.cell.y) < rows || std::abs(a.cell.x - b.cell.x) < columns;
    }
    bool Stacked(const TabDesign& a, const TabDesign& b) const {
        return std::abs(a.cell.y - b.cell.y) < rows && std::abs(a.cell.x - b.cell.x) < columns;
    }
};

// The plain difference of the two angles, not folded at 180: 0 and 330 give 330, not 30. That is
// why the gap tables below list values above 180 as well.
int AngleGap(const TabDesign& a, const TabDesign& b) {
    return static_cast<int>(std::fabs(a.angle - b.angle));
}

int TwoTabGapScore(int g) {
    if (g == 180) return 5;
    if (g == 120 || g == 150 || g == 210 || g == 240) return 3;
    if (g == 90 || g == 270) return 1;
    return 0;
}

// The value for one pair; SearchThree adds it up over the pairs of a triple. Because the gap is
// not folded, 120 earns 5 while 240 earns 3.
int ThreeTabGapScore(int g) {
    if (g == 120 || g == 150) return 5;
    if (g == 90 || g == 180 || g == 210 || g == 240 || g == 270) return 3;
    if (g == 60 || g == 300) return 1;
    return 0;
}

// Turn from angle a to angle b in one fixed sense, 0 .. 330.
int Turn(double a, double b) {
    // Equal angles need their own case, since the wrapped formula below would give 360. Otherwise
    // a turn from 330 to 30 is 30 + 360 - 330 = 60, while from 30 to 330 it is 300.
    if (a == b) return 0;
    return static_cast<int>(b > a ? b - a : b + 360.0 - a);
}

// Points for a turn as computed by Turn, so the order of the two angles matters: from 0 to 90
// earns 5, from 90 to 0 is a turn of 270 and earns nothing.
int FirstPartnerPoints(int t) {
    switch (t) {
        case 90:
            return 5;
        case 60:
            return 4;
        case 120:
            return 3;
        case 150:
            return 3;
        case 30:
            return 1;
        default:
            return 0;
    }
}

int SeedAgainPoints(int t) {
    switch (t) {
        case 90:
            return 3;
        case 60:
            return 3;
        case 150:
            return 4;
        case 180:
            return 5;
        case 30:
            return 1;
        default:
            return 0;
    }
}

// Removes the first design (in id order) standing at p's position.
void RemoveAtPosition(std::vector<TabDesign>& s, const TabDesign& p) {
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->cell.position == p.cell.position) {
            // The erase invalidates the iterator, so the loop has to end here. Other designs at
            // the same position stay in the list.
            s.erase(it);
            return;
        }
}

// Membership goes by the equality of TabDesign, while RemoveAtPosition compares positions alone.
bool Holds(const std::vector<TabDesign>& s, const TabDesign& d) {
    return std::find(s.begin(), s.end(), d) != s.end();
}

// Best-score set: keeps only the records of the highest score offered.
template <typename Record, typename Less, typename ScoreOf>
void Offer(std::set<Record, Less>& set, const Record& r, ScoreOf score) {
    // All records in the set share one score, so the first stands for the rest. A lower offer is
    // dropped, a higher one empties the set before it goes in, and an equal one joins. An empty
    // set accepts any score, 0 included.
    if (!set.empty()) {
        const int m = score(*set.begin());
        if (score(r) < m) return;
        if (score(r) > m) set.clear();
    }
    set.insert(r);
}

// The records of the set with its largest score, in the set's order.
template <typename Record, typename Less, typename ScoreOf>
std::vector<Record> BestRecords(const std::set<Record, Less>& set, ScoreOf score) {
    std::vector<Record> best;
    if (set.empty()) return best;
    // The set's order need not follow the score, so one pass finds the maximum and a second
    // collects the records that have it.
    int m = score(*set.begin());
    for (const Record& r : set) m = std::max(m, score(r));
    for (const Record& r : set)
        if (score(r) == m) best.push_back(r);
    return best;
}

// A single tab is rated by its own angle: 90 and 270 earn 5, 0 and 180 earn 3, and the rest earn
// 1.
void SearchOne(CandidateScore& c) {
    const int a = static_cast<int>(c.design.angle);
    c.score = (a == 90 || a == 270) ? 5 : (a == 0 || a == 180) ? 3 : 1;
    c.tabs = {c.design};
}

// Rates every other design as the one partner of the seed and takes the middle one among equals. A
// crowded partner stays in the running with score 0, so a seed with at least one other design
// still gets a partner.
void SearchTwo(CandidateScore& c, const std::vector<TabDesign>& s, const Spacing& sp) {
    const TabDesign& seed = c.design;
    std::set<ScoredTab, ScoredTabLess> t;
    for (const TabDesign& i : s) {
        const int score = sp.Crowded(seed, i) ? 0 : TwoTabGapScore(AngleGap(seed, i));
        t.insert({i, score});
    }
    const auto scoreOf = [](const ScoredTab& r) { return r.second; };
    const std::vector<ScoredTab> b = BestRecords(t, scoreOf);
    if (b.empty()) {
        c.score = 0;
        c.tabs = {seed};
    } else if (b.size() == 1) {
        c.score = b.front().second;
        c.tabs = {seed, b.front().first};
    } else {
        std::vector<TabDesign> v;
        for (const ScoredTab& r : b) v.push_back(r.first);
        // The call sorts v in place and returns an index into the sorted order, so v must be read
        // after it and no longer runs parallel to b. The score may still come from b, whose
        // records all share it.
        const int k = SupportMeshsBed::PickMedianDesign(v);
        c.score = b.front().second;
        c.tabs = {seed, v[static_cast<std::size_t>(k)]};
    }
}

// Builds triples of the seed, a first partner i and a second partner j, and adds up the gap scores
// of the pairs. With angles 0, 120 and 240 and enough distance that is 5 for seed and i, 5 for i
// and j, and 3 for seed and j, 13 in all. Each i contributes one record to q, and the best of q
// wins. An empty design in the result marks a place that could not be filled.
void SearchThree(CandidateScore& c, const std::vector<TabDesign>& s, const Spacing& sp) {
    const TabDesign& seed = c.design;
    const TabDesign empty;
    const auto scoreOf = [](const ScoredPair& r) { return r.third; };
    // T gathers the triples of every first partner; its best records are kept
    // alongside so that each step reads them without a pass over T.
    std::set<ScoredPair, ScoredPairLess> t, tBest, q;
    for (const TabDesign& i : s) {
        const bool crowded = sp.Crowded(seed, i);
        // A first partner too close to the seed is replaced by the empty design with no points,
        // but the inner loop still runs, so j can form a pair with the seed alone.
        const TabDesign a = crowded ? empty : i;
        const int base = crowded ? 0 : ThreeTabGapScore(AngleGap(seed, i));
        std::vector<TabDesign> s2 = s;
        if (!a.IsEmpty()) RemoveAtPosition(s2, a);
        for (const TabDesign& j : s2) {
            ScoredPair r{a, empty, base};
            if (!a.IsEmpty()) {
                // When i and j stand on top of each other, i gives way and its points are lost; j
                // may still score against the seed below.
                if (sp.Stacked(a, j)) {
                    r.first = empty;
                    r.third = 0;
                } else {
                    r.third = base + ThreeTabGapScore(AngleGap(a, j));
                }
            }
            if (!sp.Crowded(seed, j)) {
                r.second = j;
                r.third += ThreeTabGapScore(AngleGap(seed, j));
            }
            if (t.insert(r).second) Offer(tBest, r, scoreOf);
        }
        // tBest carries over from the earlier first partners, so l holds the best triples found so
        // far, not just those of the current i.
        const std::vector<ScoredPair> l(tBest.begin(), tBest.end());
        std::size_t k = 0;
        std::vector<TabDesign> v;
        for (const ScoredPair& r : l)
            if (!r.second.IsEmpty()) v.push_back(r.second);
        // Among equal triples the one whose second partner is in the middle by column is chosen.
        // If no record has a second partner, k stays 0 and the first record is used.
        if (!v.empty()) {
            const TabDesign& middle =
                v[static_cast<std::size_t>(SupportMeshsBed::PickMedianDesign(v))];
            // PickMedianDesign has reordered and renumbered v, so the record is looked up in l by
            // position. The position was copied from a record of l, so the search finds one and x
            // can be dereferenced.
            const auto x = std::find_if(l.begin(), l.end(), [&](const ScoredPair& r) {
                return !r.second.IsEmpty() && r.second.cell.position == middle.cell.position;
            });
            k = static_cast<std::size_t>(std::find(l.begin(), l.end(), *x) - l.begin());
        }
        if (!l.empty())
            q.insert(l[k]);
        else
            q.insert({a, empty, base});
    }
    // This happens when there are no designs besides the seed.
    if (q.empty()) {
        c.score = 0;
        c.tabs = {seed};
        return;
    }
    const std::vector<ScoredPair> b = BestRecords(q, scoreOf);
    c.score = b.front().third;
    c.tabs = {seed, b.front().first, b.front().second};
}

// Works in three stages, each of which extends the best records of the one before, so a weaker
// first partner is not reconsidered even if it would lead to a better set. The result has four
// tabs when stage 3 finds any, otherwise three entries, of which the last may be empty.
void SearchFour(CandidateScore& c, const std::vector<TabDesign>& s, const Spacing& sp) {
    const TabDesign& seed = c.design;
    const TabDesign empty;
    const auto clear = [&](const TabDesign& a, const TabDesign& b) { return !sp.Crowded(a, b); };

    // Stage 1: first partners.
    std::set<ScoredTab, ScoredTabLess> t1;
    const auto tabScore = [](const ScoredTab& r) { return r.second; };
    for (const TabDesign& i : s) {
        if (sp.Stacked(seed, i)) continue;
        // Being clear of the seed is worth 20 and the turn at most 5, so any clear partner beats
        // any crowded one. A clear design at 90 with the seed at 0 gets 25. Designs with the
        // seed's own angle are passed over.
        int e = clear(seed, i) ? 20 : 0;
        if (i.angle == seed.angle) continue;
        e += FirstPartnerPoints(Turn(seed.angle, i.angle));
        if (e != 0) Offer(t1, ScoredTab{i, e}, tabScore);
    }
    int (*points)(int) = FirstPartnerPoints;
    if (t1.empty()) {
        t1.insert({seed, 0});
        points = SeedAgainPoints;
    }

    // Stage 2: second partners.
    std::set<ScoredPair, ScoredPairLess> t2;
    const auto pairScore = [](const ScoredPair& r) { return r.third; };
    // The list shrinks across the first partners and is not restored: one that has had its turn is
    // no longer offered as a second partner to those after it, which avoids trying the same two in
    // both orders.
    std::vector<TabDesign> s2 = s;
    for (const ScoredTab& p : t1) {
        if (Holds(s2, p.first)) RemoveAtPosition(s2, p.first);
        for (const TabDesign& j : s2) {
            TabDesign d = empty;
            // The score continues from the first partner. With seed 0, first partner 90 at 25
            // points and j at 180 clear of both, it becomes 25 + 20 + 5 = 50. A j with the first
            // partner's angle or crowding the seed leaves d empty and is not offered.
            int e = p.second;
            if (!sp.Stacked(p.first, j)) {
                if (clear(p.first, j)) e += 20;
                d = j;
                e += points(Turn(p.first.angle, j.angle));
                if (p.first.angle == j.angle) d = empty;
            }
            if (sp.Crowded(seed, j)) {
                d = empty;
                e = p.second;
            }
            if (!d.IsEmpty() && e != 0) Offer(t2, ScoredPair{p.first, d, e}, pairScore);
        }
    }
    // Keeps t2 non-empty, which the final choice relies on when it indexes the best records.
    if (t2.empty()) t2.insert({seed, empty, 0});

    // Stage 3: third partners; a quadruple keeps the score of its triple.
    std::set<ScoredTriple, ScoredTripleLess> t3;
    const auto tripleScore = [](const ScoredTriple& r) { return r.fourth; };
    // Starts from what stage 2 left over, so the first partners are already gone, and then loses
    // the members of each pair in turn.
    std::vector<TabDesign> s3 = s2;
    for (const ScoredPair& q : t2) {
        if (Holds(s3, q.first)) RemoveAtPosition(s3, q.first);
        if (!q.second.IsEmpty() && Holds(s3, q.second)) RemoveAtPosition(s3, q.second);
        for (const TabDesign& k : s3) {
            TabDesign e = empty;
            // A third partner must not be stacked with the second, must be clear of both the seed
            // and the first, and must differ in angle from the seed and the second.
            if (!q.second.IsEmpty() && !sp.Stacked(q.second, k)) {
                if (!sp.Crowded(seed, k)) {
                    e = k;
                    if (k.angle == seed.angle) e = empty;
                }
                if (sp.Crowded(q.first, k)) e = empty;
            }
            if (!e.IsEmpty() && q.third != 0 && q.second.angle != k.angle)
                Offer(t3, ScoredTriple{q.first, q.second, e, q.third}, tripleScore);
        }
    }

    if (!t3.empty()) {
        const std::vector<ScoredTriple> b = BestRecords(t3, tripleScore);
        const ScoredTriple& r = b[SupportMeshsBed::MedianChoice(b.size())];
        c.score = r.fourth;
        c.tabs = {seed, r.first, r.second, r.third};
    } else {
        const std::vector<ScoredPair> b = BestRecords(t2, pairScore);
        const ScoredPair& r = b[SupportMeshsBed::MedianChoice(b.size())];
        c.score = r.third;
        c.tabs = {seed, r.first, r.second};
    }
}

}  // namespace

void SupportMeshsBed::SearchTabSet(CandidateScore& candidate,
                                   const std::vector<TabDesign>& designs) const {
    // Results are reset before anything can return, so a reused candidate does not keep an old
    // set.
    candidate.tabs.clear();
    candidate.score = 0;
    candidate.total = candidate.levelBonus;
    if (cells.empty()) return;  // never through the driver: no set, score 0
    const Bounds b = CellBounds();
    const int rowSpan = b.maxRow - b.minRow, columnSpan = b.maxColumn - b.minColumn;
    // The minimum distances scale with the size of the base: three eighths of the span for four
    // tabs, a third otherwise. The product is formed before the integer division, so a span of 20
    // gives 60 / 8 = 7 for four tabs and 20 / 3 = 6 for the others.
    const Spacing spacing = vNumOfTabDesign == 4 ? Spacing{3 * rowSpan / 8, 3 * columnSpan / 8}
                                                 : Spacing{rowSpan / 3, columnSpan / 3};

    // The design set: one design per id, the first passed, in id order.
    std::vector<TabDesign> s;
    {
        std::set<int> ids;
        for (const TabDesign& d : designs)
            if (ids.insert(d.id).second) s.push_back(d);
        std::stable_sort(s.begin(), s.end());
    }
    // Takes the seed out of its own list of partners. The match goes by position, not by id.
    if (vNumOfTabDesign >= 2) RemoveAtPosition(s, candidate.design);

    switch (vNumOfTabDesign) {
        case 2:
            SearchTwo(candidate, s, spacing);
            break;
        case 3:
            SearchThree(candidate, s, spacing);
            break;
        case 4:
            SearchFour(candidate, s, spacing);
            break;
        // Any count other than 2, 3 or 4 is handled as a single tab.
        default:
            SearchOne(candidate);
            break;
    }
    candidate.total = candidate.levelBonus + candidate.score;
}

// Returns an index into the list as this function leaves it, sorted by column and with each id
// overwritten by its new place, so callers pass a copy. An odd count gives the middle element,
// index 2 of 5; for an even count the cell counts of the two middle designs decide. An empty list
// also returns 0, so the caller must rule that out before indexing.
int SupportMeshsBed::PickMedianDesign(std::vector<TabDesign>& designs) {
    const std::size_t n = designs.size();
    if (n < 2) return 0;
    std::stable_sort(designs.begin(), designs.end(),
                     [](const TabDesign& a, const TabDesign& b) { return a.cell.x < b.cell.x; });
    for (std::size_t i = 0; i < n; ++i) designs[i].id = static_cast<int>(i);
    if (n % 2) return static_cast<int>((n - 1) / 2);
    const std::size_t a = n / 2 - 1, b = n / 2;
    const int ca = designs[a].cellCount, cb = designs[b].cellCount;
    const int ref = ca + cb / 2;
    const int da = std::abs(ref - ca), db = std::abs(ref - cb);
    if (db > da) return static_cast<int>(a);
    if (da == db) return static_cast<int>(ca > cb ? a : b);
    return static_cast<int>(b);
}

}  // namespace JovSupport
