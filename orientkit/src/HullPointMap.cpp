#include "HullPointMap.h"

#include "Rounding.h"

namespace jov::orient {

void HullPointMap::SetHullCorners(const double* values, std::size_t valueCount) {
    const auto n = static_cast<Eigen::Index>(valueCount / 3);
    model.hullCorners.resize(3, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Vec3 p(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
        model.hullCorners.col(i) = p;
        model.tempPoint = p;
        if (pointKeys.insert(MakePointKey(p)).second) model.pointList.push_back(p);
    }
    model.uniquePoints = ListToMatrix(model.pointList);
    model.pointList.clear();
    pointKeys.clear();
}

void HullPointMap::AddTriangleCorners(const std::string& key) {
    auto& keys = cornerKeys[key];
    auto& list = model.cornerLists[key];
    for (const Vec3& corner : model.corners)
        if (keys.insert(MakePointKey(corner)).second) list.push_back(corner);
}

void HullPointMap::BuildGroupMatrices() {
    for (const auto& [key, list] : model.cornerLists)
        model.cornerMatrices[key] = ListToMatrix(list);
}

void HullPointMap::CollectOutlinePoints() {
    for (const auto& [key, matrix] : model.cornerMatrices)
        for (Eigen::Index j = 0; j < matrix.cols(); ++j) {
            const Vec3 p = matrix.col(j);
            if (pointKeys.insert(MakePointKey(p * 10.0)).second) model.pointList.push_back(p);
        }
    model.uniquePoints = ListToMatrix(model.pointList);
    model.pointList.clear();
    pointKeys.clear();
}

}  // namespace jov::orient
