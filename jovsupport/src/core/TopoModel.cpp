/*
 * Builds a welded triangle mesh from binary STL images, and writes, copies and transforms such
 * meshes and images. Corners enter one at a time, where AddCorner reads the floats and AddVertex
 * looks up their cube in vertexMap_, or all together in StlImageToTopoModel, which finds the same
 * welding on several threads and leaves the map to be rebuilt later. Both ways rest on one rule: a
 * vertex's index is its place in vertices, so a change to that list has to be matched in
 * vertexCount_ and the map. WorldTriangles and TransformStlImage leave their source alone and fill
 * separate elements on the threads.
 */
#include "core/TopoModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <omp.h>

#include "core/DebugLog.h"
#include "core/FirstTouch.h"
#include "platform/HugePages.h"

namespace JovSupport {

namespace {

// Goes through memcpy because facets are 50 bytes apart, so a float may sit at an unaligned
// address: facet 1 starts at byte 134.
float ReadFloat(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
}

void WriteFloat(std::uint8_t* p, double v) {
    const float f = static_cast<float>(v);
    std::memcpy(p, &f, sizeof(f));
}

// Bytes are written lowest first whatever the host's order, as StlFacetCount reads them: 300
// becomes 2c 01 00 00.
void WriteCount(std::uint8_t* p, std::uint32_t n) {
    p[0] = static_cast<std::uint8_t>(n & 0xff);
    p[1] = static_cast<std::uint8_t>((n >> 8) & 0xff);
    p[2] = static_cast<std::uint8_t>((n >> 16) & 0xff);
    p[3] = static_cast<std::uint8_t>((n >> 24) & 0xff);
}

// Below this many facets a pass stays on the calling thread.
constexpr long kParallelFacets = 16384;

bool SameVertex(const TopoVertex& a, const TopoVertex& b) {
    return a.position == b.position && a.index == b.index;
}

// The triangle in world coordinates, as getTriWorByMesh gives it.
TopoTriangle WorldTriangle(const TopoTriangle& t, const Matrix4& m) {
    // The normal is recomputed from the transformed corners rather than transformed itself, so it
    // stays perpendicular to the triangle under uneven scaling too.
    RHVector3 w[3];
    for (int k = 0; k < 3; ++k) w[k] = m.Apply(t.corners[static_cast<std::size_t>(k)].position);
    return TopoTriangle::FromPoints(w[0], w[1], w[2]);
}

}  // namespace

TopoTriangle::TopoTriangle(const TopoVertex& c0, const TopoVertex& c1, const TopoVertex& c2)
    : corners{c0, c1, c2} {
    // Equal to (c1 - c0) x (c2 - c0), so the direction follows the winding: (0,0,0), (1,0,0),
    // (0,1,0) gives (0,0,1).
    normal = (c1.position - c0.position).Cross(c2.position - c1.position);
    normal.Normalize();
}

TopoTriangle TopoTriangle::FromPoints(const RHVector3& p0, const RHVector3& p1,
                                      const RHVector3& p2) {
    return TopoTriangle(TopoVertex{p0, 0}, TopoVertex{p1, 1}, TopoVertex{p2, 2});
}

// The three multipliers differ, so the hash depends on corner order just as the key's equality
// does. Unsigned arithmetic lets the sums wrap, and the final shift folds high bits into the low
// ones that pick a bucket.
std::size_t TriangleKeyHash::operator()(const TriangleKey& k) const {
    const std::uint64_t h =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(k.i1)) * 1500450271ULL +
        static_cast<std::uint64_t>(static_cast<std::int64_t>(k.i0)) * 5915587277ULL +
        static_cast<std::uint64_t>(static_cast<std::int64_t>(k.i2)) * 3267000013ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void TopoModel::RebuildVertexMap() {
    // A mesh filled by CopyFrom has vertices but no map; rebuild it so that
    // further corners weld onto the copied vertices.
    vertexMap_.clear();
    vertexMapStale_ = false;
    // emplace keeps the entry already there, so the earliest vertex of a cube wins, as it does in
    // AddVertex. Vertices without a valid key stay out of the map and can't be welded onto.
    for (const TopoVertex& v : vertices) {
        const QuantisedKey k = v.position.Quantise();
        if (k.valid) vertexMap_.emplace(k, v.index);
    }
    vertexCount_ = static_cast<std::int32_t>(vertices.size());
}

TopoVertex TopoModel::AddVertex(const RHVector3& position, std::int32_t proposedIndex) {
    // Two signs that the map no longer describes the list: the flag left by the parallel import,
    // and a length that differs from the count because vertices was filled directly.
    if (vertexMapStale_ || vertexCount_ != static_cast<std::int32_t>(vertices.size()))
        RebuildVertexMap();
    const QuantisedKey key = position.Quantise();
    if (key.valid) {
        const auto found = vertexMap_.find(key);
        if (found != vertexMap_.end()) {
            const std::int32_t idx = found->second;
            // An entry pointing outside the list is not followed; the corner is then stored as new
            // and takes over the cube.
            if (idx >= 0 && idx < static_cast<std::int32_t>(vertices.size()))
                return vertices[static_cast<std::size_t>(idx)];
        }
        vertexMap_[key] = proposedIndex;
    }
    // The proposed index is stored unchecked, and later lookups use it as a position in vertices,
    // so it must equal the list's length at this point.
    TopoVertex v{position, proposedIndex};
    vertices.push_back(v);
    ++vertexCount_;
    return v;
}

void TopoModel::AddTriangle(const TopoTriangle& t) {
    const TriangleKey key{t.corners[0].index, t.corners[1].index, t.corners[2].index};
    // The map is asked before the triangle is stored, so a repeat leaves both containers
    // unchanged. Order counts: (0,1,2) and (1,2,0) are different keys and both are kept.
    const auto inserted = triangleMap_.emplace(key, static_cast<std::int32_t>(triangles.size()));
    if (!inserted.second) return;
    triangles.push_back(t);
}

// The box grows by the position as read, even if the corner is welded onto a vertex slightly
// elsewhere in the cube, so it can reach a little beyond the stored vertices.
void TopoModel::AddCorner(const std::uint8_t* corner, TopoVertex& out) {
    const RHVector3 p(static_cast<double>(ReadFloat(corner)),
                      static_cast<double>(ReadFloat(corner + 4)),
                      static_cast<double>(ReadFloat(corner + 8)));
    out = AddVertex(p, VertexCount());
    boundingBox.Add(p);
}

void TopoModel::AddStlImage(const std::uint8_t* image, std::size_t size) {
    const std::uint32_t n = StlFacetCount(image, size);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Facet 2 starts at 84 + 100 = 184; its first 12 bytes are the normal, so its corner 1 is
        // at 184 + 12 + 12 = 208.
        const std::uint8_t* facet = image + 84 + 50 * static_cast<std::size_t>(i);
        TopoVertex c[3];
        for (int k = 0; k < 3; ++k) AddCorner(facet + 12 + 12 * k, c[k]);
        TopoTriangle t;
        t.corners = {c[0], c[1], c[2]};
        // The test comes after welding, so it also drops slivers whose corners fell into one cube.
        // Their corners have by then entered the vertex list and the box, and stay there.
        if (SameVertex(c[0], c[1]) || SameVertex(c[1], c[2]) || SameVertex(c[2], c[0])) continue;
        AddTriangle(t);
    }
}

// Positions and normals are narrowed from double to float. The buffer must hold ImageSize() bytes,
// 184 for two triangles, since nothing here checks its length.
int TopoModel::ToStlImage(std::uint8_t* buffer) const {
    if (triangles.empty()) return -1;
    std::memset(buffer, 0, 80);
    WriteCount(buffer + 80, static_cast<std::uint32_t>(triangles.size()));
    std::uint8_t* p = buffer + 84;
    for (const TopoTriangle& t : triangles) {
        WriteFloat(p, t.normal.x);
        WriteFloat(p + 4, t.normal.y);
        WriteFloat(p + 8, t.normal.z);
        for (int k = 0; k < 3; ++k) {
            const RHVector3& c = t.corners[static_cast<std::size_t>(k)].position;
            WriteFloat(p + 12 + 12 * k, c.x);
            WriteFloat(p + 16 + 12 * k, c.y);
            WriteFloat(p + 20 + 12 * k, c.z);
        }
        // The two attribute bytes are set explicitly because the buffer may hold old data; the
        // memset above covers just the 80-byte header.
        p[48] = 0;
        p[49] = 0;
        p += 50;
    }
    return 0;
}

std::vector<std::uint8_t> TopoModel::ToStlBytes() const {
    std::vector<std::uint8_t> out;
    // Returning here keeps ToStlImage from meeting its -1 case, so its result needs no check
    // below.
    if (triangles.empty()) return out;
    out.resize(ImageSize());
    ToStlImage(out.data());
    return out;
}

void TopoModel::CopyFrom(const TopoModel& other) {
    if (&other == this) return;
    vertices = other.vertices;
    triangles = other.triangles;
    boundingBox.SetCorners(other.boundingBox.minPoint, other.boundingBox.maxPoint);
    // An unset source box has no extent to hand over, so the target ends up reset whatever corners
    // were just stored.
    if (!other.boundingBox.IsSet()) boundingBox.Reset();
}

// Both maps have to go with the lists. A triangle map left behind would make AddTriangle reject
// new triangles whose indices match old ones.
void TopoModel::Clear() {
    vertices.clear();
    triangles.clear();
    vertexMap_.clear();
    vertexMapStale_ = false;
    triangleMap_.clear();
    vertexCount_ = 0;
    boundingBox.Reset();
}

std::uint32_t StlFacetCount(const std::uint8_t* image, std::size_t size) {
    // The length test also keeps size - 84 below from wrapping round.
    if (image == nullptr || size < 84) return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(image[80]) |
                            (static_cast<std::uint32_t>(image[81]) << 8) |
                            (static_cast<std::uint32_t>(image[82]) << 16) |
                            (static_cast<std::uint32_t>(image[83]) << 24);
    // With size 200 there is room for (200 - 84) / 50 = 2 facets, so a stored count of 5 gives 2.
    // Trailing bytes short of a facet are ignored.
    const std::size_t fit = (size - 84) / 50;
    return static_cast<std::uint32_t>(n < fit ? n : fit);
}

// The count is taken as stored, with no length to clamp it to, so the caller must have at least 84
// readable bytes.
std::size_t StlImageLength(const std::uint8_t* image) {
    if (image == nullptr) return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(image[80]) |
                            (static_cast<std::uint32_t>(image[81]) << 8) |
                            (static_cast<std::uint32_t>(image[82]) << 16) |
                            (static_cast<std::uint32_t>(image[83]) << 24);
    return 84 + 50 * static_cast<std::size_t>(n);
}

namespace {

RHVector3 CornerPosition(const std::uint8_t* corner) {
    return RHVector3(static_cast<double>(ReadFloat(corner)),
                     static_cast<double>(ReadFloat(corner + 4)),
                     static_cast<double>(ReadFloat(corner + 8)));
}

// Corners are numbered through the whole image: corner 7 is corner 1 of facet 2, at 84 + 100 + 12
// + 12 = 208.
const std::uint8_t* Corner(const std::uint8_t* image, std::size_t c) {
    return image + 84 + 50 * (c / 3) + 12 + 12 * (c % 3);
}

}  // namespace

void StlImageToTopoModel(const std::uint8_t* image, std::size_t size, TopoModel& model) {
    if (image == nullptr) return;
    model.triangles.clear();
    const std::uint32_t n = StlFacetCount(image, size);
    ReserveTouched(model.triangles, n);
    // Any of the three being non-empty means earlier vertices or map entries may matter, so the
    // serial welding is used; the parallel way numbers vertices from 0.
    if (!model.vertices.empty() || model.vertexCount_ != 0 || !model.vertexMap_.empty()) {
        // Welded onto the vertices the model holds already: one corner at a time.
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* facet = image + 84 + 50 * static_cast<std::size_t>(i);
            TopoTriangle t;
            for (int k = 0; k < 3; ++k)
                model.AddCorner(facet + 12 + 12 * k, t.corners[static_cast<std::size_t>(k)]);
            model.triangles.push_back(t);
        }
        return;
    }
    // A model without vertices: the same welding (each corner onto the first
    // corner in its 10^-5 cube), found in parallel. Corners are dealt to one
    // shard per thread by the hash of their cube; each shard finds, in corner
    // order, the first corner of every cube (an open-addressed table of
    // corner indices), so the result is that of the corner walk whatever the
    // thread count.
    const std::size_t corners = 3 * static_cast<std::size_t>(n);
    const long facets = static_cast<long>(n);
    constexpr std::uint32_t kUnkeyed = 0xffffffffu;
    // Left uninitialised: the first loop sets every entry.
    const std::unique_ptr<std::uint32_t[]> hashOf(new std::uint32_t[corners]);
    const std::unique_ptr<std::int32_t[]> first(new std::int32_t[corners]);
    jov::platform::AdviseHugePages(hashOf.get(), corners * sizeof(std::uint32_t));
    jov::platform::AdviseHugePages(first.get(), corners * sizeof(std::int32_t));
    const long count = static_cast<long>(corners);
    const auto keyOf = [&](std::size_t c) { return CornerPosition(Corner(image, c)).Quantise(); };
#pragma omp parallel
    {
#pragma omp for schedule(static, 8192)
        for (long c = 0; c < count; ++c) {
            // Shifting by 33 leaves 31 bits, at most 0x7fffffff, so a real hash can't equal
            // kUnkeyed.
            const QuantisedKey key = keyOf(static_cast<std::size_t>(c));
            // The high bits of the mixed hash, below the unkeyed mark.
            hashOf[c] = key.valid ? static_cast<std::uint32_t>(
                                        (RHVector3::HashKey(key) * 0x9E3779B97F4A7C15ull) >> 33)
                                  : kUnkeyed;
            // Each corner starts as its own first corner. Those without a valid key are skipped by
            // the shards and keep this value, which leaves them unwelded. The loop's closing
            // barrier matters: the shards below read hashes written by other threads.
            first[c] = static_cast<std::int32_t>(c);
        }
        const std::uint32_t shards = static_cast<std::uint32_t>(omp_get_num_threads());
        const std::uint32_t shard = static_cast<std::uint32_t>(omp_get_thread_num());
        // A hash (31 bits) goes to the shard of its high bits and to the
        // slot of its low bits: a product and a mask, no division per corner.
        const auto mine = [&](std::uint32_t h) {
            return h != kUnkeyed && ((std::uint64_t{h} * shards) >> 31) == shard;
        };
        std::size_t planned = 0;
        for (std::size_t c = 0; c < corners; ++c)
            if (mine(hashOf[c])) ++planned;
        // A closed mesh has about one vertex per six corners; the table
        // doubles whenever it is half full.
        std::size_t slots = 16;
        while (slots < planned / 2) slots *= 2;
        // An entry holds a corner's hash (high half) and index (low half);
        // no stored hash is the unkeyed mark, so all ones is an empty slot.
        constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
        // slots is a power of two, as the masks below require: 600 planned corners give 512 slots.
        // Each thread has its own table, so no locking is needed.
        std::vector<std::uint64_t> table;
        jov::platform::ReserveOnHugePages(table, slots);
        table.assign(slots, kEmpty);
        std::size_t held = 0;
        const auto slotOf = [&](std::uint32_t h) { return h & (table.size() - 1); };
        const auto hashIn = [](std::uint64_t e) { return static_cast<std::uint32_t>(e >> 32); };
        for (std::size_t c = 0; c < corners && planned > 0; ++c) {
            const std::uint32_t h = hashOf[c];
            if (!mine(h)) continue;
            // Corners of the same bits share their cube; others compare keys.
            const std::uint8_t* const bits = Corner(image, c);
            bool keyed = false;
            QuantisedKey key;
            // The key of corner c is worked out at most once, and not at all while the candidates
            // met have identical bits. Corners without a key never get here, so equal bits do mean
            // an equal cube.
            const auto sameCube = [&](std::size_t other) {
                if (std::memcmp(Corner(image, other), bits, 12) == 0) return true;
                if (!keyed) {
                    key = keyOf(c);
                    keyed = true;
                }
                return keyOf(other) == key;
            };
            // Linear probing with wrap-round. It ends because the table is kept at least half
            // empty.
            for (std::size_t at = slotOf(h);; at = (at + 1) & (table.size() - 1)) {
                const std::uint64_t entry = table[at];
                if (entry == kEmpty) {
                    table[at] = (static_cast<std::uint64_t>(h) << 32) | c;
                    ++held;
                    break;
                }
                const std::uint32_t other = static_cast<std::uint32_t>(entry);
                // The hash is compared first as the cheap test; the cube must still be compared,
                // since different cubes can share 31 bits.
                if (hashIn(entry) == h && sameCube(other)) {
                    // Just corners that found no match are stored in the table, so other is itself
                    // a first corner and first needs no chain to be followed.
                    first[c] = static_cast<std::int32_t>(other);
                    break;
                }
            }
            // A table of 16 is kept at 8 entries and doubled at the ninth.
            if (2 * held <= table.size()) continue;
            std::vector<std::uint64_t> grown(2 * table.size(), kEmpty);
            table.swap(grown);
            // After the swap, grown holds the old entries and slotOf masks with the new size.
            // Stored entries are distinct cubes, so they need an empty slot and no comparison.
            for (const std::uint64_t entry : grown) {
                if (entry == kEmpty) continue;
                std::size_t at = slotOf(hashIn(entry));
                while (table[at] != kEmpty) at = (at + 1) & (table.size() - 1);
                table[at] = entry;
            }
        }
    }
    // Vertices in the order of their first corners: per block of corners
    // the heads are counted, then numbered from the block's offset. The box
    // takes corner 0 as Add does and then, block by block in order, the
    // strict minima and maxima (NaN never wins, as in Add).
    if (corners > 0) model.boundingBox.Add(CornerPosition(Corner(image, 0)));
    const int blocks = facets >= kParallelFacets ? omp_get_max_threads() : 1;
    // One element more than there are blocks: heads[b + 1] first takes block b's count, and after
    // the running sum heads[b] is the first vertex index of block b.
    std::vector<std::size_t> heads(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<RHVector3> lows(static_cast<std::size_t>(blocks)),
        highs(static_cast<std::size_t>(blocks));
    std::vector<std::int32_t> vertexOf;  // at the heads only: the vertex index
    ReserveTouched(vertexOf, corners);
    // A closed mesh has about one vertex per six corners.
    ReserveTouched(model.vertices, corners / 4);
    vertexOf.resize(corners);
    const auto isHead = [&](std::size_t c) { return first[c] == static_cast<std::int32_t>(c); };
#pragma omp parallel num_threads(blocks) if (blocks > 1)
    {
        // The team may be smaller than asked for, so ranges are cut by its real size while the
        // arrays are sized for the full request.
        const std::size_t team = static_cast<std::size_t>(omp_get_num_threads());
        const std::size_t b = static_cast<std::size_t>(omp_get_thread_num());
        // Neighbouring blocks share a bound, leaving no gap or overlap: 12 corners on 5 threads
        // split at 0, 2, 4, 7, 9, 12.
        const std::size_t from = corners * b / team, to = corners * (b + 1) / team;
        constexpr double kInf = std::numeric_limits<double>::infinity();
        // An empty block keeps these infinities, which can't widen the box.
        RHVector3 lo(kInf, kInf, kInf), hi(-kInf, -kInf, -kInf);
        std::size_t own = 0;
        for (std::size_t c = from; c < to; ++c) {
            const RHVector3 p = CornerPosition(Corner(image, c));
            if (p.x < lo.x) lo.x = p.x;
            if (p.y < lo.y) lo.y = p.y;
            if (p.z < lo.z) lo.z = p.z;
            if (p.x > hi.x) hi.x = p.x;
            if (p.y > hi.y) hi.y = p.y;
            if (p.z > hi.z) hi.z = p.z;
            if (isHead(c)) ++own;
        }
        lows[b] = lo;
        highs[b] = hi;
        heads[b + 1] = own;
#pragma omp barrier
#pragma omp single
        {
            // Counts 3, 2, 4 become heads 0, 3, 5, 9: the blocks start at 0, 3 and 5, and there
            // are 9 vertices. The barrier before this makes all counts available; the wait at the
            // end of the single block keeps threads from using the offsets or the vertex storage
            // before both are ready.
            for (std::size_t k = 0; k < team; ++k) {
                heads[k + 1] += heads[k];
                BoundingBox& box = model.boundingBox;
                if (lows[k].x < box.minPoint.x) box.minPoint.x = lows[k].x;
                if (lows[k].y < box.minPoint.y) box.minPoint.y = lows[k].y;
                if (lows[k].z < box.minPoint.z) box.minPoint.z = lows[k].z;
                if (highs[k].x > box.maxPoint.x) box.maxPoint.x = highs[k].x;
                if (highs[k].y > box.maxPoint.y) box.maxPoint.y = highs[k].y;
                if (highs[k].z > box.maxPoint.z) box.maxPoint.z = highs[k].z;
            }
            model.vertices.resize(heads[team]);
        }
        std::int32_t next = static_cast<std::int32_t>(heads[b]);
        TopoVertex* const out = model.vertices.data();
        for (std::size_t c = from; c < to; ++c) {
            if (!isHead(c)) continue;
            vertexOf[c] = next;
            // The index is the vertex's place in the list, which RebuildVertexMap and AddVertex
            // rely on later.
            out[next] = TopoVertex{CornerPosition(Corner(image, c)), next};
            ++next;
        }
    }
    // Kept equal to the list's length because VertexCount() hands it out as the next index.
    model.vertexCount_ = static_cast<std::int32_t>(model.vertices.size());
    // The cube map is made again only if a vertex is ever added.
    model.vertexMapStale_ = true;
    // Sized first, then filled on the threads.
    model.triangles.resize(n);
    TopoTriangle* const triangles = model.triangles.data();
    const TopoVertex* const vertices = model.vertices.data();
#pragma omp parallel for schedule(static, 4096) if (facets >= kParallelFacets)
    // Two facets A B C and C B D have first = 0 1 2 2 1 5. The heads 0, 1, 2, 5 become vertices 0
    // to 3, so the second triangle gets indices 2, 1, 3.
    for (long i = 0; i < facets; ++i) {
        TopoTriangle& t = triangles[i];
        for (std::size_t k = 0; k < 3; ++k)
            t.corners[k] = vertices[vertexOf[static_cast<std::size_t>(
                first[3 * static_cast<std::size_t>(i) + k])]];
    }
}

int TransformStlImage(const std::uint8_t* image, std::size_t size, const float* matrix,
                      std::vector<std::uint8_t>& out) {
    if (image == nullptr) return -2;
    const std::uint32_t n = StlFacetCount(image, size);
    // out is emptied and zeroed before the image is read, so image must not point into it. Zeroing
    // supplies the blank header and attribute bytes.
    out.clear();
    ReserveTouched(out, 84 + 50 * static_cast<std::size_t>(n));
    out.assign(84 + 50 * static_cast<std::size_t>(n), 0);
    // This is the clamped count, so the new image's count matches its length even if the source's
    // did not.
    WriteCount(out.data() + 80, n);
    const Matrix4 m = Matrix4::FromArray(matrix);
    std::uint8_t* const target = out.data();
    const long facets = static_cast<long>(n);
#pragma omp parallel for schedule(static, 4096) if (facets >= kParallelFacets)
    // Facet i is read from and written to the same offset, 50 bytes of its own, so the threads
    // need no coordination and order is kept.
    for (long i = 0; i < facets; ++i) {
        const std::uint8_t* src = image + 84 + 50 * static_cast<std::size_t>(i);
        std::uint8_t* dst = target + 84 + 50 * static_cast<std::size_t>(i);
        std::memcpy(dst, src, 12);
        for (int k = 0; k < 3; ++k) {
            float x = ReadFloat(src + 12 + 12 * k), y = ReadFloat(src + 16 + 12 * k),
                  z = ReadFloat(src + 20 + 12 * k);
            m.ApplyFloat(x, y, z);
            std::memcpy(dst + 12 + 12 * k, &x, 4);
            std::memcpy(dst + 16 + 12 * k, &y, 4);
            std::memcpy(dst + 20 + 12 * k, &z, 4);
        }
    }
    return 0;
}

TopoTriangle getTriWorByMesh(int triIdx, const TopoModel& mesh, const float* matrix) {
    if (triIdx < 0 || static_cast<std::size_t>(triIdx) >= mesh.triangles.size()) {
        DebugLog("JovSupport::getTriWorByMesh[ERROR] ===> triIdx: %d", triIdx);
        TopoTriangle zero;
        for (TopoVertex& c : zero.corners) c = TopoVertex{RHVector3(), 0};
        return zero;
    }
    // The matrix is converted anew on each call; for a whole mesh WorldTriangles does that once.
    return WorldTriangle(mesh.triangles[static_cast<std::size_t>(triIdx)],
                         Matrix4::FromArray(matrix));
}

TriangleBlock WorldTriangles(const TopoModel& mesh, const float* matrix) {
    // The block's deleter calls std::free and runs no destructors, so a member that owns memory
    // would leak; this stops such a change at compile time.
    static_assert(std::is_trivially_copyable_v<TopoTriangle> &&
                  std::is_trivially_destructible_v<TopoTriangle>);
    const Matrix4 m = Matrix4::FromArray(matrix);
    const std::size_t n = mesh.triangles.size();
    TriangleBlock world;
    if (n == 0) return world;
    void* const storage = std::malloc(n * sizeof(TopoTriangle));
    if (!storage) throw std::bad_alloc();
    // Ownership passes to the block before anything else happens, so the storage is released if a
    // later step throws.
    world.data_.reset(static_cast<TopoTriangle*>(storage));
    world.size_ = n;
    jov::platform::AdviseHugePages(storage, n * sizeof(TopoTriangle));
    const long count = static_cast<long>(n);
    const TopoTriangle* const source = mesh.triangles.data();
    TopoTriangle* const target = static_cast<TopoTriangle*>(storage);
#pragma omp parallel for schedule(static, 4096) if (count >= kParallelFacets)
    // The storage is raw, so elements are constructed in place rather than assigned, each index
    // exactly once.
    for (long i = 0; i < count; ++i) new (target + i) TopoTriangle(WorldTriangle(source[i], m));
    return world;
}

}  // namespace JovSupport
