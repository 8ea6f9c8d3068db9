#pragma once
// Candidate base planes: hull triangles grouped by a common outward normal.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrientModel.h"
#include "PointKeySet.h"

namespace jov::orient {

class CandidateSet {
  public:
    static constexpr int kTableLimit = 10000;

    /// Unit normal per hull triangle ((c1 - c0) x (c2 - c1), zero for a
    /// degenerate triangle) into model.normals. Up to kTableLimit triangles the
    /// normals are compared by dot product; only those of neighbouring cells
    /// are, with the same decisions as a T x T table.
    void ComputeNormals();
    /// Assigns hull triangle t (ascending, each once); currentKey,
    /// currentCandidate and newCandidate tell the outcome.
    void Classify(int t);
    /// Classify for every triangle at once, for the key path with nothing
    /// classified yet and every normal of a key fixed by its integers: the
    /// candidate position per triangle into candidateOf, the same state
    /// afterwards as classifying them one by one. False (nothing changed)
    /// otherwise. Shared among the threads of the OpenMP runtime.
    bool ClassifyAll(std::vector<std::uint32_t>& candidateOf);
    /// Forgets every classification (the normals stay).
    void ResetClassification();
    /// normals := the candidate normals in opening order; the list is emptied.
    void BuildCandidateMatrix();
    /// Frees the lookups of the classification once every triangle is in.
    void ReleaseKeyIndex() {
        byKey_.Clear();
        ReleaseStorage(keyCandidates_);
        ReleaseStorage(byText_);
    }

    OrientModel model;  // triangles: hull triangles; pointList: candidate normals
    std::string currentKey;
    /// Position in keyList of the candidate that the last triangle joined.
    int currentCandidate = -1;
    std::vector<std::string> keyList;
    /// Per classified triangle (table path): its candidate's position, or -1.
    std::vector<int> triangleCandidates;
    int currentTriangle = 0;
    int candidateCount = 0;
    int tableLimit = kTableLimit;
    bool newCandidate = false;
    bool tableBuilt = false;

  private:
    void OpenCandidate();
    void ClassifyByKey();
    double Product(int j, int t) const;
    /// Per triangle, the first earlier one whose normal's product with its
    /// own rounds to one at thousandths (-1 for none): what the table path
    /// scans for, found among the normals of neighbouring cells.
    void FindFirstMatches();

    // Table path: the first matching earlier triangle per triangle.
    std::vector<int> firstMatch_;
    bool firstMatchReady_ = false;

    // Key path: candidate position by the normal's key (integers, or the text
    // for keys that the integers do not fix), the same identity as the texts.
    FlatKeySet<3> byKey_;
    std::vector<int> keyCandidates_;  // candidate position per key of byKey_
    std::unordered_map<std::string, int> byText_;
};

}  // namespace jov::orient
