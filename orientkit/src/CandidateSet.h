#pragma once
// Candidate base planes: hull triangles grouped by a common outward normal.
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "OrientModel.h"

namespace jov::orient {

class CandidateSet {
  public:
    static constexpr int kTableLimit = 10000;

    /// Unit normal per hull triangle ((c1 - c0) x (c2 - c1), zero for a
    /// degenerate triangle) into model.normals. Up to kTableLimit triangles the
    /// normals are compared by dot product; the products are computed when
    /// needed rather than stored as a T x T table, with the same decisions.
    void ComputeNormals();
    /// Assigns hull triangle t (ascending, each once); currentKey and
    /// newCandidate tell the outcome.
    void Classify(int t);
    /// normals := the candidate normals in opening order; the list is emptied.
    void BuildCandidateMatrix();

    OrientModel model;  // triangles: hull triangles; pointList: candidate normals
    std::string currentKey;
    std::unordered_set<std::string> keySet;
    std::vector<std::string> keyList;
    std::map<int, int> triangleCandidates;
    int currentTriangle = 0;
    int candidateCount = 0;
    int tableLimit = kTableLimit;
    bool newCandidate = false;
    bool tableBuilt = false;

  private:
    void OpenCandidate();
    void ClassifyByKey();
    double Product(int j, int t) const;
};

}  // namespace jov::orient
