#include "CandidateSet.h"

#include "Rounding.h"

namespace jov::orient {

void CandidateSet::ComputeNormals() {
    const auto count = static_cast<Eigen::Index>(model.triangles.size());
    model.normals.resize(3, count);
    for (Eigen::Index t = 0; t < count; ++t) {
        const Triangle& tri = model.triangles[static_cast<std::size_t>(t)];
        Vec3 n = (tri.c[1] - tri.c[0]).cross(tri.c[2] - tri.c[1]);
        const double squared = n.dot(n);
        if (squared > 0) n /= std::sqrt(squared);
        model.normals.col(t) = n;
    }
    tableBuilt = count <= tableLimit;
}

double CandidateSet::Product(int j, int t) const {
    const auto a = model.normals.col(j), b = model.normals.col(t);
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CandidateSet::Classify(int t) {
    currentTriangle = t;
    if (t < 0 || t >= model.normals.cols()) return;
    if (!tableBuilt) return ClassifyByKey();
    for (int j = 0; j < t; ++j) {
        if (RoundTo(Product(j, t), 1000.0) == 1.0) {
            const auto found = triangleCandidates.find(j);
            if (found == triangleCandidates.end()) break;
            triangleCandidates[t] = found->second;
            currentKey = keyList[static_cast<std::size_t>(found->second)];
            newCandidate = false;
            return;
        }
    }
    OpenCandidate();
}

void CandidateSet::OpenCandidate() {
    const Vec3 n = model.normals.col(currentTriangle);
    currentKey = MakePointKey(n);
    triangleCandidates[currentTriangle] = static_cast<int>(keyList.size());
    keyList.push_back(currentKey);
    model.pointList.push_back(n);
    newCandidate = true;
}

void CandidateSet::ClassifyByKey() {
    const Vec3 n = model.normals.col(currentTriangle);
    currentKey = MakePointKey(n);
    if (keySet.insert(currentKey).second) {
        model.pointList.push_back(n);
        keyList.push_back(currentKey);
        ++candidateCount;
        newCandidate = true;
    } else {
        newCandidate = false;
    }
}

void CandidateSet::BuildCandidateMatrix() {
    model.normals = ListToMatrix(model.pointList);
    model.pointList.clear();
}

}  // namespace jov::orient
