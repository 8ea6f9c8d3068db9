#include "HullPointMap.h"

#include <algorithm>
#include <vector>

#include "Rounding.h"

namespace jov::orient {

void HullPointMap::SetHullCorners(const double* values, std::size_t valueCount) {
    const auto n = static_cast<Eigen::Index>(valueCount / 3);
    model.hullCorners.resize(3, n);
    pointKeys.Reserve(static_cast<std::size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i) {
        const Vec3 p(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
        model.hullCorners.col(i) = p;
        model.tempPoint = p;
        if (pointKeys.Insert(p)) model.pointList.push_back(p);
    }
    model.uniquePoints = ListToMatrix(model.pointList);
    model.pointList.clear();
    pointKeys.Clear();
}

void HullPointMap::AddTriangleCorners(const std::string& key) {
    auto& keys = cornerKeys[key];
    auto& list = model.cornerLists[key];
    for (const Vec3& corner : model.corners)
        if (keys.Insert(corner)) list.push_back(corner);
}

void HullPointMap::BuildGroupMatrices() {
    for (const auto& [key, list] : model.cornerLists)
        model.cornerMatrices[key] = ListToMatrix(list);
}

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
            if (pointKeys.Insert(p * 10.0)) model.pointList.push_back(p);
        }
    model.uniquePoints = ListToMatrix(model.pointList);
    model.pointList.clear();
    pointKeys.Clear();
}

}  // namespace jov::orient
