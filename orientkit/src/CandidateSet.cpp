/*
 * Groups triangles by their normals and opens one candidate per group, in triangle order.
 * ComputeNormals comes first and chooses the path by triangle count: small sets join through the
 * earliest matching triangle, larger ones through a rounded key, either one at a time or all at
 * once. Both paths append to keyList and model.pointList in step, so one position names the same
 * candidate in both. BuildCandidateMatrix comes last, because it replaces the triangle normals
 * that classification reads.
 */
#include "CandidateSet.h"

#include <algorithm>
#include <cmath>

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
        // A degenerate triangle keeps its zero normal; dividing by its length would turn it into
        // NaN.
        if (squared > 0) n /= std::sqrt(squared);
        model.normals.col(t) = n;
    }
    // The limit itself still belongs to the table path: by default 10000 triangles use it and
    // 10001 use keys.
    tableBuilt = count <= tableLimit;
    firstMatchReady_ = false;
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
    if (!firstMatchReady_ || firstMatch_.size() != static_cast<std::size_t>(model.normals.cols()))
        FindFirstMatches();
    // The triangle joins whatever candidate its first match joined, not necessarily one whose own
    // normal matches. With normals at 0, 1.5 and 3 degrees in one plane, the third misses the
    // first (cosine 0.9986) but matches the second (0.9997), so all three share candidate 0. This
    // is why triangles must come in ascending order: an unclassified match still reads -1 and a
    // new candidate is opened.
    const int j = firstMatch_[static_cast<std::size_t>(t)];
    const int found = j >= 0 ? triangleCandidates[static_cast<std::size_t>(j)] : -1;
    if (found < 0) return OpenCandidate();
    triangleCandidates[static_cast<std::size_t>(t)] = found;
    currentCandidate = found;
    currentKey = keyList[static_cast<std::size_t>(found)];
    newCandidate = false;
}

void CandidateSet::FindFirstMatches() {
    const auto count = static_cast<int>(model.normals.cols());
    firstMatch_.assign(static_cast<std::size_t>(count), -1);
    firstMatchReady_ = true;
    // Normals of squared length 1 +- 1e-6 whose product rounds to one differ
    // by less than 0.032 in each coordinate: they lie in the same or in
    // neighbouring cells of width 1/16. A zero normal's products are zero or
    // not numbers, it matches nothing. Any other normal is compared with all.
    constexpr int kCells = 34;
    // Maps -1 to cell 1, 0 to cell 17 and 1 to cell 33. Cell 0 takes values just below -1, which
    // the tolerance on the length permits.
    const auto cellCoordinate = [](double v) {
        return std::clamp(static_cast<int>(std::floor((v + 1.0) * 16.0)) + 1, 0, kCells - 1);
    };
    std::vector<int> cellOf(static_cast<std::size_t>(count), -1), others;
    for (int t = 0; t < count; ++t) {
        const Vec3 n = model.normals.col(t);
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) continue;
        const double squared = n.dot(n);
        // Written as a negated comparison so that a NaN length also lands among the others.
        if (!n.allFinite() || !(std::abs(squared - 1.0) <= 1e-6)) {
            others.push_back(t);
            continue;
        }
        cellOf[static_cast<std::size_t>(t)] =
            (cellCoordinate(n[0]) * kCells + cellCoordinate(n[1])) * kCells + cellCoordinate(n[2]);
    }
    // The triangles of each cell in ascending order.
    std::vector<int> cellStart(kCells * kCells * kCells + 1, 0), inCell;
    for (int c : cellOf)
        if (c >= 0) ++cellStart[static_cast<std::size_t>(c) + 1];
    // Counts were stored one slot up, so the running sum turns them into start offsets: cells
    // holding 2, 0 and 3 triangles give 0, 2, 2, 5, and cell c spans cellStart[c] to cellStart[c +
    // 1].
    for (std::size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
    inCell.resize(static_cast<std::size_t>(cellStart.back()));
    // A separate write position per cell, since the scans below still need cellStart unchanged.
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (int t = 0; t < count; ++t)
        if (const int c = cellOf[static_cast<std::size_t>(t)]; c >= 0)
            inCell[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = t;
    // The first match among ascending candidates below t and below best.
    const auto scan = [this](const int* begin, const int* end, int t, int& best) {
        // Relies on ascending lists: once an entry reaches t or best, no later one can improve the
        // result. As best is shared by all the scans of a triangle, the order of the cells does
        // not matter and the smallest match wins.
        for (const int* j = begin; j != end && *j < t && *j < best; ++j)
            if (RoundsToOneAtThousandths(Product(*j, t))) {
                best = *j;
                return;
            }
    };
    for (int t = 0; t < count; ++t) {
        const int c = cellOf[static_cast<std::size_t>(t)];
        // Starting at t stands for no match, as only smaller indices are accepted.
        int best = t;
        if (c < 0) {
            const Vec3 n = model.normals.col(t);
            if (n[0] == 0 && n[1] == 0 && n[2] == 0) continue;
            for (int j = 0; j < t; ++j)
                if (RoundsToOneAtThousandths(Product(j, t))) {
                    best = j;
                    break;
                }
        } else {
            // Undoes the packing (x * 34 + y) * 34 + z. The normal (0, 0, 1) has cell 20263, which
            // gives back 17, 17 and 33.
            const int x = c / (kCells * kCells), y = c / kCells % kCells, z = c % kCells;
            for (int i = std::max(x - 1, 0); i <= std::min(x + 1, kCells - 1); ++i)
                for (int k = std::max(y - 1, 0); k <= std::min(y + 1, kCells - 1); ++k)
                    for (int m = std::max(z - 1, 0); m <= std::min(z + 1, kCells - 1); ++m) {
                        const auto cell = static_cast<std::size_t>((i * kCells + k) * kCells + m);
                        scan(inCell.data() + cellStart[cell], inCell.data() + cellStart[cell + 1],
                             t, best);
                    }
            // Normals of unusual length are in no cell, so neighbouring cells alone would miss
            // them.
            scan(others.data(), others.data() + others.size(), t, best);
        }
        if (best < t) firstMatch_[static_cast<std::size_t>(t)] = best;
    }
}

void CandidateSet::OpenCandidate() {
    const Vec3 n = model.normals.col(currentTriangle);
    currentKey = MakePointKey(n);
    // Taken before the push, so it is the position the new key is about to get.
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
        // The index counts compact keys only, while text keys use up candidate positions too. For
        // compact, text, compact the candidates are 0, 1, 2 but the second compact key has index
        // 1, so keyCandidates_ translates it to 2.
        const auto [index, added] = byKey_.Place(key);
        if (added) keyCandidates_.push_back(next);
        inserted = added;
        currentCandidate = keyCandidates_[index];
    } else {
        // An existing text keeps its stored position, as emplace does not overwrite.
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
    // Every key is tried before anything is written, so a single one that does not fit leaves the
    // state untouched for classifying one by one.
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
        // A triangle that is its own first occurrence opens a candidate; another copies from an
        // earlier triangle, whose entry is already filled. Keys A, B, A, C give first = 0, 1, 0,
        // 3, candidateOf = 0, 1, 0, 2 and openers 0, 1, 3.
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
    // Both lists already have their full size, so each thread writes only its own slots.
    for (std::ptrdiff_t c = 0; c < opened; ++c) {
        const Vec3 n = model.normals.col(openers[static_cast<std::size_t>(c)]);
        keyList[static_cast<std::size_t>(c)] = MakePointKey(n);
        model.pointList[static_cast<std::size_t>(c)] = n;
    }
    candidateCount += static_cast<int>(opened);
    // Leaves the current fields as the last triangle would have. The early return for no triangles
    // keeps the calls of back() valid.
    currentTriangle = static_cast<int>(count - 1);
    currentCandidate = static_cast<int>(candidateOf.back());
    currentKey = keyList[candidateOf.back()];
    newCandidate = openers.back() == static_cast<std::uint32_t>(count - 1);
    return true;
}

// The first matches stay as well: they depend only on the normals, so the table path can classify
// again without a new search.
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
    // The matches refer to triangle columns, which the next assignment replaces with one column
    // per candidate.
    ReleaseStorage(firstMatch_);
    firstMatchReady_ = false;
    model.normals = ListToMatrix(model.pointList);
    model.pointList.clear();
    model.pointList.shrink_to_fit();
}

}  // namespace jov::orient
