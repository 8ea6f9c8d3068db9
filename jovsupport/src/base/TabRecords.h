#pragma once
// The records that the easy-release tab steps pass between them: the tab
// site, the tab design, the generic aggregates and the scored candidate, with
// the equalities and orderings the tab-set search relies on.
#include <vector>

#include "core/Cell.h"
#include "core/RHVector3.h"

namespace JovSupport {

template <typename A, typename B>
struct Tuple {
    A first{};
    B second{};
};

template <typename A, typename B, typename C>
struct Triple {
    A first{};
    B second{};
    C third{};
};

template <typename A, typename B, typename C, typename D>
struct Quadruple {
    A first{};
    B second{};
    C third{};
    D fourth{};
};

/// One usable place for a tab at a marked base cell.
struct TabPosResources {
    Cell cell;
    std::vector<int> neighbourFlags;
    double directionKey = 0.0;
    int cellCount = 0;
    double angle = 0.0;  ///< degrees; 999 marks a cell without a usable direction
    RHVector3 tip;
};

/// Cells, flags, key and count; angle and tip take no part.
bool operator==(const TabPosResources& a, const TabPosResources& b);

/// A tab site with the index of the first equal site; the default value is the
/// empty design (empty cell, id 0, no flags, angle 0, zero tip).
struct TabDesign {
    Cell cell;
    int id = 0;
    std::vector<int> neighbourFlags;
    double angle = 0.0;
    int cellCount = 0;
    double directionKey = 0.0;
    RHVector3 tip;

    bool IsEmpty() const { return cell.empty; }
};

/// Same id and equal cells.
bool operator==(const TabDesign& a, const TabDesign& b);
inline bool operator!=(const TabDesign& a, const TabDesign& b) {
    return !(a == b);
}
/// By id alone: an ordered set of designs holds one design per id.
inline bool operator<(const TabDesign& a, const TabDesign& b) {
    return a.id < b.id;
}

/// The order of a design inside the scored aggregates: the empty design
/// before every real one, real designs by id. Comparing this key member by
/// member makes the aggregate orderings strict weak orderings (the empty
/// design and the design of site 0 share id 0 and would otherwise be
/// unordered against each other).
inline bool DesignKeyLess(const TabDesign& a, const TabDesign& b) {
    if (a.IsEmpty() != b.IsEmpty()) return a.IsEmpty();
    return a.id < b.id;
}

using ScoredTab = Tuple<TabDesign, int>;
using ScoredPair = Triple<TabDesign, TabDesign, int>;
using ScoredTriple = Quadruple<TabDesign, TabDesign, TabDesign, int>;

/// First design, then score.
struct ScoredTabLess {
    bool operator()(const ScoredTab& a, const ScoredTab& b) const {
        if (DesignKeyLess(a.first, b.first)) return true;
        if (DesignKeyLess(b.first, a.first)) return false;
        return a.second < b.second;
    }
};

/// First design, second design, then score.
struct ScoredPairLess {
    bool operator()(const ScoredPair& a, const ScoredPair& b) const {
        if (DesignKeyLess(a.first, b.first)) return true;
        if (DesignKeyLess(b.first, a.first)) return false;
        if (DesignKeyLess(a.second, b.second)) return true;
        if (DesignKeyLess(b.second, a.second)) return false;
        return a.third < b.third;
    }
};

/// First design alone: one triple of partners per first design.
struct ScoredTripleLess {
    bool operator()(const ScoredTriple& a, const ScoredTriple& b) const {
        return DesignKeyLess(a.first, b.first);
    }
};

/// All three members equal, designs by design equality.
inline bool operator==(const ScoredPair& a, const ScoredPair& b) {
    return a.first == b.first && a.second == b.second && a.third == b.third;
}

/// One seed design with the tab set found for it.
struct CandidateScore {
    TabDesign design;
    std::vector<TabDesign> tabs;
    int level = 0;
    int levelBonus = 0;
    int score = 0;
    int total = 0;
};

}  // namespace JovSupport
