/*
 * Gathers the model's corner matrices into one matrix of unique points, sorting the candidates by
 * key first so that the column order does not depend on the map's own order.
 */
#include "HullPointMap.h"

#include <algorithm>
#include <vector>

#include "Rounding.h"

namespace jov::orient {

void HullPointMap::CollectOutlinePoints() {
    // Candidates in byte-wise key order.
    std::vector<const std::pair<const std::string, Points>*> groups;
    groups.reserve(model.cornerMatrices.size());
    std::size_t columns = 0;
    for (const auto& entry : model.cornerMatrices) {
        groups.push_back(&entry);
        columns += static_cast<std::size_t>(entry.second.cols());
    }
    pointKeys.Reserve(columns);
    std::sort(groups.begin(), groups.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* group : groups)
        for (Eigen::Index j = 0; j < group->second.cols(); ++j) {
            const Points& matrix = group->second;
            const Vec3 p = matrix.col(j);
            // The key is made from the scaled point but the unscaled one is stored, and of several
            // points with one key the first is kept.
            if (pointKeys.Insert(p * 10.0)) model.pointList.push_back(p);
        }
    model.uniquePoints = ListToMatrix(model.pointList);
    model.pointList.clear();
    pointKeys.Clear();
}

}  // namespace jov::orient
