#pragma once
// The hull worker's point bookkeeping as text-keyed maps: hull corners, unique
// points and the corners of every candidate base plane. The worker keeps its
// records in a CornerStore and hands out this form for inspection
// (ConvexHullWorker::PointMap); its outline-point collection is the
// reference the store's is checked against.
#include <string>
#include <unordered_map>

#include "OrientModel.h"
#include "PointKeySet.h"

namespace jov::orient {

class HullPointMap {
  public:
    /// uniquePoints := the unique points (keys of ten times the point) of all
    /// corner matrices, in key order.
    void CollectOutlinePoints();

    OrientModel model;
    PointKeySet pointKeys;
};

}  // namespace jov::orient
