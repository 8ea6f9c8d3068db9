#include "CandidateSet.h"

#include "Rounding.h"
#include "platform/HugePages.h"

namespace jov::orient {

void CandidateSet::ComputeNormals() {
    const auto count = static_cast<Eigen::Index>(model.triangles.size());
    model.normals.resize(3, count);
    platform::AdviseHugePages(model.normals.data(),
                              sizeof(double) * static_cast<std::size_t>(model.normals.size()));
#pragma omp parallel for schedule(static) if (count >= 65536)
    for (Eigen::Index t = 0; t < count; ++t) {
        const Triangle& tri = model.triangles[static_cast<std::size_t>(t)];
        Vec3 n = (tri.c[1] - tri.c[0]).cross(tri.c[2] - tri.c[1]);
        const double squared = n.dot(n);
        if (squared > 0) n /= std::sqrt(squared);
        model.normals.col(t) = n;
    }
    tableBuilt = count <= tableLimit;
    if (!tableBuilt) byKey_.Reserve(static_cast<std::size_t>(count) / 2);
}

double CandidateSet::Product(int j, int t) const {
    const auto a = model.normals.col(j), b = model.normals.col(t);
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CandidateSet::Classify(int t) {
    currentTriangle = t;
    if (t < 0 || t >= model.normals.cols()) return;
    if (!tableBuilt) return ClassifyByKey();
    if (triangleCandidates.size() < static_cast<std::size_t>(model.normals.cols()))
        triangleCandidates.resize(static_cast<std::size_t>(model.normals.cols()), -1);
    for (int j = 0; j < t; ++j) {
        if (RoundsToOneAtThousandths(Product(j, t))) {
            const int found = triangleCandidates[static_cast<std::size_t>(j)];
            if (found < 0) break;
            triangleCandidates[static_cast<std::size_t>(t)] = found;
            currentCandidate = found;
            currentKey = keyList[static_cast<std::size_t>(found)];
            newCandidate = false;
            return;
        }
    }
    OpenCandidate();
}

void CandidateSet::OpenCandidate() {
    const Vec3 n = model.normals.col(currentTriangle);
    currentKey = MakePointKey(n);
    currentCandidate = static_cast<int>(keyList.size());
    triangleCandidates[static_cast<std::size_t>(currentTriangle)] = currentCandidate;
    keyList.push_back(currentKey);
    model.pointList.push_back(n);
    newCandidate = true;
}

void CandidateSet::ClassifyByKey() {
    const Vec3 n = model.normals.col(currentTriangle);
    const int next = static_cast<int>(keyList.size());
    std::array<std::int64_t, 3> key;
    bool inserted = false;
    if (CompactPointKey(n, key)) {
        const auto [index, added] = byKey_.Place(key);
        if (added) keyCandidates_.push_back(next);
        inserted = added;
        currentCandidate = keyCandidates_[index];
    } else {
        const auto found = byText_.emplace(MakePointKey(n), next);
        inserted = found.second;
        currentCandidate = found.first->second;
    }
    if (inserted) {
        currentKey = MakePointKey(n);
        model.pointList.push_back(n);
        keyList.push_back(currentKey);
        ++candidateCount;
        newCandidate = true;
    } else {
        currentKey = keyList[static_cast<std::size_t>(currentCandidate)];
        newCandidate = false;
    }
}

bool CandidateSet::ClassifyAll(std::vector<std::uint32_t>& candidateOf) {
    const auto count = static_cast<std::ptrdiff_t>(model.normals.cols());
    if (tableBuilt || count == 0 || !keyList.empty() || !model.pointList.empty() ||
        byKey_.Size() != 0 || !byText_.empty())
        return false;
    bool compact = true;
#pragma omp parallel for schedule(static) reduction(&& : compact) if (count >= 65536)
    for (std::ptrdiff_t t = 0; t < count; ++t) {
        std::array<std::int64_t, 3> key;
        if (!CompactPointKey(model.normals.col(t), key)) compact = false;
    }
    if (!compact) return false;
    const std::vector<std::uint32_t> first =
        FirstOccurrences<3>(static_cast<std::size_t>(count), [this](std::uint32_t t) {
            std::array<std::int64_t, 3> key;
            CompactPointKey(model.normals.col(t), key);
            return key;
        });
    // Candidates open in triangle order.
    platform::ReserveOnHugePages(candidateOf, static_cast<std::size_t>(count));
    candidateOf.resize(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> openers;
    for (std::size_t t = 0; t < static_cast<std::size_t>(count); ++t) {
        if (first[t] == t) {
            candidateOf[t] = static_cast<std::uint32_t>(openers.size());
            openers.push_back(static_cast<std::uint32_t>(t));
        } else {
            candidateOf[t] = candidateOf[first[t]];
        }
    }
    const auto opened = static_cast<std::ptrdiff_t>(openers.size());
    keyList.resize(openers.size());
    model.pointList.resize(openers.size());
#pragma omp parallel for schedule(static) if (opened >= 4096)
    for (std::ptrdiff_t c = 0; c < opened; ++c) {
        const Vec3 n = model.normals.col(openers[static_cast<std::size_t>(c)]);
        keyList[static_cast<std::size_t>(c)] = MakePointKey(n);
        model.pointList[static_cast<std::size_t>(c)] = n;
    }
    candidateCount += static_cast<int>(opened);
    currentTriangle = static_cast<int>(count - 1);
    currentCandidate = static_cast<int>(candidateOf.back());
    currentKey = keyList[candidateOf.back()];
    newCandidate = openers.back() == static_cast<std::uint32_t>(count - 1);
    return true;
}

void CandidateSet::ResetClassification() {
    byKey_.Clear();
    ReleaseStorage(keyCandidates_);
    ReleaseStorage(byText_);
    ReleaseStorage(keyList);
    ReleaseStorage(model.pointList);
    ReleaseStorage(triangleCandidates);
    currentKey.clear();
    currentCandidate = -1;
    currentTriangle = 0;
    candidateCount = 0;
    newCandidate = false;
    if (!tableBuilt) byKey_.Reserve(static_cast<std::size_t>(model.normals.cols()) / 2);
}

void CandidateSet::BuildCandidateMatrix() {
    model.normals = ListToMatrix(model.pointList);
    model.pointList.clear();
    model.pointList.shrink_to_fit();
}

}  // namespace jov::orient
