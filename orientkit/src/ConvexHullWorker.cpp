/*
 * Takes a triangle soup to the outlined facets of its convex hull. The hull triangles are
 * classified into candidate planes, each candidate is given a slot of the corner store, and facets
 * of more than one triangle are outlined in a flat frame; the support triangles and distinct
 * points go to the stage model. candidateSlots_ leads from candidate to slot, and faceCounts_ is
 * indexed by slot. The steps must run in order (hull and normals, grouping, tail, export), because
 * the soup, hull triangles and corner records are freed along the way.
 */
#include "ConvexHullWorker.h"

#include <malloc.h>

#include "HullLibrary.h"
#include "PlanarOutline.h"
#include "SoupCorners.h"
#include "platform/HugePages.h"

namespace jov::orient {

// A null pointer or a count below one leaves the worker empty. The soup is referenced, not copied,
// and floats past the last full corner are not counted: 10 floats make 3 corners.
ConvexHullWorker::ConvexHullWorker(const float* points, int floatCount) {
    if (!points || floatCount <= 0) return;
    soup_ = points;
    soupCorners_ = static_cast<std::size_t>(floatCount) / 3;
    // The hull library keeps only the first of equal points: each corner is
    // handed to it once.
    pointBuffer_ = DistinctSoupCorners(points, soupCorners_);
}

ConvexHullWorker::ConvexHullWorker(const float* points, int floatCount, const std::string& mode,
                                   OrientProgressCallback progress)
    : ConvexHullWorker(points, floatCount) {
    // For other modes progress_ stays null. Only the callback gets the address of cancel_, so such
    // a run always reaches the tail.
    if (mode == "AutoOrientation") progress_ = progress;
    RunHullAndNormals();
    GroupAllTriangles();
    if (!cancel_) FinishTail();
}

void ConvexHullWorker::RunHullAndNormals() {
    ComputeHull();
    candidates_.ComputeNormals();
    candidates_.model.pointList.clear();
}

void ConvexHullWorker::ComputeHull() {
    HullLibrary library;
    candidates_.model.triangles.clear();
    const auto collect = [this](const double* values, std::size_t size) {
        // The library's result dies with it: the hull triangles are copied
        // out of it at once.
        CollectHullTriangles(values, size);
    };
    if (library.Load()) {
        const std::size_t distinct = pointBuffer_.size() / 3;
        library.ComputeHull(pointBuffer_.data(), static_cast<int>(distinct), collect);
        // A hull of the distinct points is that of the soup, but for the
        // library's stand-in tetrahedra of degenerate clouds (fewer than four
        // points, one point, one line), which it takes from the points by
        // position: those come from the soup itself.
        if (candidates_.model.triangles.size() == 4 && distinct < soupCorners_) {
            // The second run replaces the first one's triangles. A true tetrahedron comes here as
            // well: its soup of 4 triangles has 12 corners but 4 distinct ones, and 4 < 12.
            std::vector<double>(soup_, soup_ + 3 * soupCorners_).swap(pointBuffer_);
            library.ComputeHull(pointBuffer_.data(), static_cast<int>(soupCorners_), collect);
        }
    }
    library.Release();
    // Swapping with an empty vector gives the capacity back, which clear() would keep. From here
    // on the soup is no longer read.
    std::vector<double>().swap(pointBuffer_);
    soup_ = nullptr;
    soupCorners_ = 0;
    malloc_trim(0);
}

// Nine doubles make a triangle, so 36 values give 4. The list is replaced, not extended, which
// lets ComputeHull collect twice.
void ConvexHullWorker::CollectHullTriangles(const double* values, std::size_t valueCount) {
    auto& triangles = candidates_.model.triangles;
    const auto count = static_cast<std::ptrdiff_t>(valueCount / 9);
    platform::ReserveOnHugePages(triangles, static_cast<std::size_t>(count));
    triangles.resize(static_cast<std::size_t>(count));
    Triangle* out = triangles.data();
#pragma omp parallel for schedule(static) if (count >= 65536)
    for (std::ptrdiff_t t = 0; t < count; ++t) {
        const double* v = values + 9 * t;
        out[t] = Triangle{{Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]), Vec3(v[6], v[7], v[8])}};
    }
}

// Lists corners in the order first met, so the hull triangles must still be there. One key per
// triangle is ample room for a closed hull: T triangles have T / 2 + 2 corners, 8 for 12.
Points ConvexHullWorker::UniqueHullCorners() const {
    PointKeySet keys;
    const auto& triangles = candidates_.model.triangles;
    keys.Reserve(triangles.size());
    std::vector<Vec3> list;
    for (const Triangle& t : triangles)
        for (const Vec3& c : t.c)
            if (keys.Insert(c)) list.push_back(c);
    return ListToMatrix(list);
}

// Opens a slot at a candidate's first use; -1 marks a candidate without one. Each AddSlot is
// paired with a push to faceCounts_, which keeps the two indexed alike.
int ConvexHullWorker::SlotOf(int candidate) {
    const auto c = static_cast<std::size_t>(candidate);
    if (c < candidateSlots_.size() && candidateSlots_[c] >= 0) return candidateSlots_[c];
    if (c >= candidateSlots_.size()) candidateSlots_.resize(c + 1, -1);
    int slot = -1;
    if (candidates_.tableBuilt) {
        // Candidates of the table path can share a key, and with it the slot.
        const auto [it, made] = slotByKey_.try_emplace(candidates_.keyList[c], -1);
        if (made) {
            it->second = corners_.AddSlot(candidate);
            faceCounts_.push_back(0);
        }
        slot = it->second;
    } else {
        slot = corners_.AddSlot(candidate);
        faceCounts_.push_back(0);
    }
    candidateSlots_[c] = slot;
    return slot;
}

// An index out of range gives null. The result points into a deque, whose elements stay put when
// more are pushed at the end, so a caller can hold it while grouping goes on.
int* ConvexHullWorker::GroupTriangle(int t) {
    if (t < 0 || t >= static_cast<int>(candidates_.model.triangles.size())) return nullptr;
    candidates_.Classify(t);
    const Triangle& tri = candidates_.model.triangles[static_cast<std::size_t>(t)];
    currentKey_ = candidates_.currentKey;
    const int slot = SlotOf(candidates_.currentCandidate);
    int& count = faceCounts_[static_cast<std::size_t>(slot)];
    // On the table path a new candidate can land in a slot that its key already opened; the count
    // then starts over, while the corners gathered so far remain.
    if (candidates_.newCandidate) count = 0;
    for (const Vec3& corner : tri.c) corners_.AddCorner(slot, corner);
    ++count;
    return &count;
}

// Needs a blank state, because Fill discards what the corner store holds and numbers the slots by
// candidate.
bool ConvexHullWorker::GroupAllAtOnce() {
    const auto& triangles = candidates_.model.triangles;
    if (corners_.SlotCount() != 0 || !candidateSlots_.empty() ||
        triangles.size() != static_cast<std::size_t>(TriangleCount()))
        return false;
    std::vector<std::uint32_t> candidateOf;
    if (!candidates_.ClassifyAll(candidateOf)) return false;
    currentKey_ = candidates_.currentKey;
    // On the key path each candidate has a slot of its own, opened with it.
    const std::size_t slots = candidates_.keyList.size();
    corners_.Fill(slots, candidateOf, triangles);
    candidateSlots_.resize(slots);
    for (std::size_t c = 0; c < slots; ++c) candidateSlots_[c] = static_cast<int>(c);
    faceCounts_.assign(slots, 0);
    for (std::uint32_t c : candidateOf) ++faceCounts_[c];
    return true;
}

// These parts refer to each other by slot and candidate number, so they are cleared together; an
// old entry in candidateSlots_ would lead to a slot that is gone.
void ConvexHullWorker::ResetGrouping() {
    candidates_.ResetClassification();
    corners_.Release();
    candidateSlots_.clear();
    slotByKey_.clear();
    faceCounts_.clear();
    currentKey_.clear();
}

void ConvexHullWorker::GroupAllTriangles() {
    const int count = TriangleCount();
    if (GroupAllAtOnce()) {
        // The progress as triangle after triangle; a stop asked for leaves
        // the triangles up to that one grouped, as one by one would.
        for (int t = 0; t < count && progress_; ++t) {
            progress_(25.0f / static_cast<float>(count) * static_cast<float>(t), &cancel_);
            if (!cancel_) continue;
            ResetGrouping();
            // The bulk result covers all triangles, so it is dropped first. A stop at t = 3 leaves
            // four grouped, as in the loop below, which reports after grouping.
            for (int u = 0; u <= t; ++u) GroupTriangle(u);
            break;
        }
    } else {
        for (int t = 0; t < count && !cancel_; ++t) {
            GroupTriangle(t);
            if (progress_)
                progress_(25.0f / static_cast<float>(count) * static_cast<float>(t), &cancel_);
        }
    }
    // This last call can still set cancel_; the tail is then skipped although all triangles are
    // grouped.
    if (progress_) progress_(25.0f, &cancel_);
    // Without the tail the unique points stay the unique hull corners.
    if (cancel_) {
        // Has to come before the release below, which takes away the triangles it reads.
        uniquePoints_ = UniqueHullCorners();
        outlinesCollected_ = true;
    }
    ReleaseStorage(candidates_.model.triangles);
}

// The candidate matrix comes before the outlines, which read column i of the normals as the normal
// of candidate i. The points come last, since they are taken from the outlines where a slot has
// one.
void ConvexHullWorker::FinishTail() {
    ReleaseStorage(candidates_.model.triangles);
    candidates_.BuildCandidateMatrix();
    candidates_.ReleaseKeyIndex();
    OutlineFacets();
    uniquePoints_ = corners_.CollectOutlinePoints(candidates_.keyList);
    outlinesCollected_ = true;
}

// Works in three passes: sizes, a parallel run into reserved room, and a serial move that closes
// the gaps. A facet of one triangle is left out; it keeps its corners and adds no support
// triangle.
void ConvexHullWorker::OutlineFacets() {
    const auto count = std::min<std::size_t>(
        static_cast<std::size_t>(candidates_.model.normals.cols()), candidates_.keyList.size());
    // The facets of more than one triangle, in candidate order.
    std::vector<int> facets;
    for (std::size_t i = 0; i < count && i < candidateSlots_.size(); ++i) {
        const int slot = candidateSlots_[i];
        if (slot < 0 || faceCounts_[static_cast<std::size_t>(slot)] <= 1) continue;
        facets.push_back(static_cast<int>(i));
    }
    // An outline has at most the facet's corners as vertices and two fewer
    // support triangles: each facet writes into room of that size, and the
    // facets are then moved together in order.
    std::vector<std::size_t> room(facets.size() + 1, 0), triangleRoomAt(facets.size() + 1, 0);
    // Running sums give each facet its start: facets of 4 and 6 corners get vertex room at 0 and 4
    // of 10, triangle room at 0 and 2 of 6.
    for (std::size_t k = 0; k < facets.size(); ++k) {
        const std::size_t corners =
            corners_.CornerCount(candidateSlots_[static_cast<std::size_t>(facets[k])]);
        room[k + 1] = room[k] + corners;
        triangleRoomAt[k + 1] = triangleRoomAt[k] + (corners >= 2 ? corners - 2 : 0);
    }
    std::vector<Vec3> outlines;
    platform::ReserveOnHugePages(outlines, room.back());
    outlines.resize(room.back());  // left uninitialised
    std::vector<Triangle> triangles;
    platform::ReserveOnHugePages(triangles, triangleRoomAt.back());
    triangles.resize(triangleRoomAt.back());
    std::vector<std::uint32_t> outlineCount(facets.size(), 0), triangleCount(facets.size(), 0);
    // Facets differ in corner count, so work is handed out dynamically. Results go to places fixed
    // by f, whichever thread computes them.
    const auto total = static_cast<std::ptrdiff_t>(facets.size());
#pragma omp parallel if (total >= 4096)
    {
        FacetScratch scratch;
#pragma omp for schedule(dynamic, 256)
        for (std::ptrdiff_t k = 0; k < total; ++k) {
            const auto f = static_cast<std::size_t>(k);
            const int i = facets[f];
            const int slot = candidateSlots_[static_cast<std::size_t>(i)];
            if (!ToFacetFrame(slot, i, scratch)) continue;
            PlanarOutline::Compute(scratch.localPoints, scratch.outlineVertices,
                                   scratch.localTriangles);
            FromFacetFrame(scratch, outlines.data() + room[f], room[f + 1] - room[f],
                           triangles.data() + triangleRoomAt[f],
                           triangleRoomAt[f + 1] - triangleRoomAt[f], outlineCount[f],
                           triangleCount[f]);
        }
    }
    // Writing never overtakes reading, because no facet fills more than its room: if the first
    // uses 4 of 6 places, the second's vertices move from 6 to 4.
    std::size_t vertexAt = 0, triangleAt = 0;
    std::vector<std::pair<int, std::uint32_t>> outlined;
    outlined.reserve(facets.size());
    for (std::size_t f = 0; f < facets.size(); ++f) {
        const int slot = candidateSlots_[static_cast<std::size_t>(facets[f])];
        if (corners_.CornerCount(slot) < 2) continue;  // no frame, no outline
        // A facet with a frame but an empty outline is listed too, with count 0; its matrix then
        // has no columns instead of the corners.
        outlined.emplace_back(slot, outlineCount[f]);
        for (std::uint32_t j = 0; j < outlineCount[f]; ++j)
            outlines[vertexAt++] = outlines[room[f] + j];
        for (std::uint32_t j = 0; j < triangleCount[f]; ++j)
            triangles[triangleAt++] = triangles[triangleRoomAt[f] + j];
    }
    outlines.resize(vertexAt);
    triangles.resize(triangleAt);
    // Room left over from facets with points inside or on their edges.
    if (triangles.capacity() > 2 * triangles.size() + 4096) triangles.shrink_to_fit();
    corners_.AppendOutlines(outlined, std::move(outlines));
    if (supportTriangles_.empty())
        supportTriangles_ = std::move(triangles);
    else
        supportTriangles_.insert(supportTriangles_.end(), triangles.begin(), triangles.end());
}

// The frame's rows are n x u, u and n, with u running from the first corner to the second and the
// first two normalized. For n = (0, 0, 1) and u = (2, 0, 0) the first two rows are (0, 1, 0) and
// (1, 0, 0), and point (3, 5, 7) becomes (5, 3, 7).
bool ConvexHullWorker::ToFacetFrame(int slot, int candidate, FacetScratch& scratch) const {
    // A facet whose triangles all collapse to one point has no frame.
    if (corners_.CornerCount(slot) < 2) return false;
    Vec3 first, second;
    corners_.FirstTwoCorners(slot, first, second);
    const Vec3 n = candidates_.model.normals.col(candidate);
    const Vec3 u = second - first;
    Vec3 r1 = u, r0 = n.cross(u);
    if (r1.squaredNorm() > 0) r1.normalize();
    if (r0.squaredNorm() > 0) r0.normalize();
    scratch.frame.row(0) = r0.transpose();
    scratch.frame.row(1) = r1.transpose();
    scratch.frame.row(2) = n.transpose();
    corners_.Matrix(slot, scratch.facetCorners);
    scratch.localPoints = scratch.frame * scratch.facetCorners;
    return true;
}

void ConvexHullWorker::FromFacetFrame(FacetScratch& scratch, Vec3* vertices, std::size_t room,
                                      Triangle* triangles, std::size_t triangleRoom,
                                      std::uint32_t& vertexCount, std::uint32_t& triangleCount) {
    // The transpose undoes the turn when the rows are orthonormal: (5, 3, 7) in the example of
    // ToFacetFrame goes back to (3, 5, 7), up to rounding.
    const Mat3 back = scratch.frame.transpose();
    scratch.localVertices = ListToMatrix(scratch.outlineVertices);
    const Points turned = back * scratch.localVertices;
    // Never more than the room (see OutlineFacets).
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(turned.cols()), room);
    for (std::size_t j = 0; j < n; ++j) vertices[j] = turned.col(static_cast<Eigen::Index>(j));
    const std::size_t m = std::min(scratch.localTriangles.size(), triangleRoom);
    for (std::size_t j = 0; j < m; ++j) {
        const Triangle& local = scratch.localTriangles[j];
        triangles[j] = Triangle{{back * local.c[0], back * local.c[1], back * local.c[2]}};
    }
    vertexCount = static_cast<std::uint32_t>(n);
    triangleCount = static_cast<std::uint32_t>(m);
}

void ConvexHullWorker::ExportHullModel(OrientModel& stageModel) const {
    stageModel.triangles = supportTriangles_;
    stageModel.uniquePoints = outlinesCollected_ ? uniquePoints_ : UniqueHullCorners();
}

void ConvexHullWorker::TakeHullModel(OrientModel& stageModel) {
    stageModel.triangles = std::move(supportTriangles_);
    stageModel.uniquePoints =
        outlinesCollected_ ? Points(std::move(uniquePoints_)) : UniqueHullCorners();
    ReleaseStorage(supportTriangles_);
    uniquePoints_.resize(3, 0);
    // Keeps a later export from gathering hull corners again; it gets the emptied matrix.
    outlinesCollected_ = true;
    corners_.Release();
    ReleaseStorage(candidateSlots_);
    ReleaseStorage(slotByKey_);
    ReleaseStorage(candidates_.keyList);
    ReleaseStorage(candidates_.triangleCandidates);
    // The records freed here lie in many blocks amid the heap; give their
    // pages back before the orientation methods allocate theirs.
    malloc_trim(0);
}

// The corner lists hold each slot's distinct hull corners, the matrices its outline where there is
// one. hullCorners has no columns once the triangles are released.
HullPointMap ConvexHullWorker::PointMap() const {
    HullPointMap map;
    map.model.uniquePoints = outlinesCollected_ ? uniquePoints_ : UniqueHullCorners();
    map.model.triangles = supportTriangles_;
    const auto& triangles = candidates_.model.triangles;
    map.model.hullCorners.resize(3, static_cast<Eigen::Index>(3 * triangles.size()));
    platform::AdviseHugePages(
        map.model.hullCorners.data(),
        sizeof(double) * static_cast<std::size_t>(map.model.hullCorners.size()));
    // Corner k of triangle t is column 3t + k: corner 1 of triangle 2 is column 7.
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            map.model.hullCorners.col(static_cast<Eigen::Index>(3 * t + k)) = triangles[t].c[k];
    for (int slot = 0; slot < corners_.SlotCount(); ++slot) {
        const std::string& key =
            candidates_.keyList[static_cast<std::size_t>(corners_.KeyIndex(slot))];
        map.model.cornerLists[key] = corners_.Corners(slot);
        corners_.Matrix(slot, map.model.cornerMatrices[key]);
    }
    return map;
}

std::unordered_map<std::string, int> ConvexHullWorker::FaceCounts() const {
    std::unordered_map<std::string, int> counts;
    for (int slot = 0; slot < corners_.SlotCount(); ++slot)
        counts[candidates_.keyList[static_cast<std::size_t>(corners_.KeyIndex(slot))]] =
            faceCounts_[static_cast<std::size_t>(slot)];
    return counts;
}

}  // namespace jov::orient
