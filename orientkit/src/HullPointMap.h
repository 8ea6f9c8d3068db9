#pragma once
// Point bookkeeping of the hull worker: hull corners, unique points and the
// corners of every candidate base plane, made comparable by point keys.
#include <string>
#include <unordered_map>

#include "OrientModel.h"
#include "PointKeySet.h"

namespace jov::orient {

class HullPointMap {
  public:
    /// hullCorners := every corner (3 per triangle); uniquePoints := the
    /// unique ones in order of first appearance.
    void SetHullCorners(const double* values, std::size_t valueCount);
    /// Adds the three corners in model.corners to the corner list of key.
    void AddTriangleCorners(const std::string& key);
    /// cornerMatrices[key] := the corner list of key as a matrix.
    void BuildGroupMatrices();
    /// uniquePoints := the unique points (keys of ten times the point) of all
    /// corner matrices, in key order.
    void CollectOutlinePoints();

    OrientModel model;
    std::unordered_map<std::string, PointKeySet> cornerKeys;
    PointKeySet pointKeys;
};

}  // namespace jov::orient
