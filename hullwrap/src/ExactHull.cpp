#include "ExactHull.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "Predicates.h"
#include "platform/HugePages.h"

namespace jov::hull {
namespace {

// Below this many points a pass runs on the calling thread alone.
constexpr std::size_t kParallelPoints = 8192;
// The same for handing on the points of a cone, which happens once per corner:
// a parallel region costs little on an idle machine and a time slice on a busy
// one, so only the large early cones share their points out.
constexpr std::size_t kParallelCone = 65536;
// Horizons of up to this many edges are closed by a scan of their edges.
constexpr std::size_t kShortHorizon = 24;
// How far ahead in the queue a face is fetched into the cache.
constexpr std::size_t kPrefetch = 8;

struct Face {
    int v[3];
    int nb[3];  // neighbour across the edge v[i] -> v[(i + 1) % 3]
    double n[3];
    double off;
    int furthest;  // the outside point farthest from the plane, -1 for none
    double furthestDist;
    std::size_t begin;  // its outside points in the pool
    int count;
    int stamp;
    bool alive;
    bool visible;
};

// A point outside a face, with its coordinates: the points of a face lie one
// after the other in a pool, so handing them on reads one run of memory.
struct OutsidePoint {
    double x, y, z;
    int index;
};

struct HorizonEdge {
    int a, b;     // the edge as the visible face runs it
    int face;     // the face beyond it, which stays
    int slot;     // the edge index of that face pointing back
    int newFace;  // the face built on it
};

// The index of the largest value of f(i) over [0, n); ties go to the lowest
// index, so the answer does not depend on how the range is split.
template <class F>
std::size_t ArgMax(std::size_t n, F f) {
    std::size_t best = 0;
    double bestValue = -std::numeric_limits<double>::infinity();
#pragma omp parallel if (n >= kParallelPoints)
    {
        std::size_t local = 0;
        double localValue = -std::numeric_limits<double>::infinity();
#pragma omp for schedule(static) nowait
        for (std::size_t i = 0; i < n; ++i) {
            const double v = f(i);
            if (v > localValue) localValue = v, local = i;
        }
#pragma omp critical
        if (localValue > bestValue || (localValue == bestValue && local < best))
            bestValue = localValue, best = local;
    }
    return best;
}

// A growable array that leaves new room uninitialised. Its room is mapped
// pages of its own, which grow by remapping: nothing is copied, and only the
// added pages are new.
class Pool {
  public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { Release(); }
    std::size_t Size() const { return size_; }
    OutsidePoint* Data() { return data_; }
    OutsidePoint& operator[](std::size_t i) { return data_[i]; }
    void Resize(std::size_t n) {
        if (n > capacity_) Reserve(std::max(n, capacity_ + capacity_ / 2));
        size_ = n;
    }
    void Reserve(std::size_t n) {
        if (n <= capacity_) return;
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (n * sizeof(OutsidePoint) + page - 1) / page * page;
        void* room = data_ ? mremap(data_, bytes_, bytes, MREMAP_MAYMOVE)
                           : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<OutsidePoint*>(room);
        bytes_ = bytes;
        capacity_ = bytes / sizeof(OutsidePoint);
        // On the whole mapping: advice on some of it would split it in two, and
        // a mapping is remapped whole only.
        if (bytes_ >= platform::kHugePageMinimum) AdviseWhole();
    }
    void Clear() { size_ = 0; }
    void Release() {
        if (data_) munmap(data_, bytes_);
        data_ = nullptr;
        size_ = capacity_ = bytes_ = 0;
    }
    void Swap(Pool& other) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(bytes_, other.bytes_);
    }

  private:
    void AdviseWhole() {
#ifdef MADV_HUGEPAGE
        madvise(data_, bytes_, MADV_HUGEPAGE);
#endif
    }
    OutsidePoint* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, bytes_ = 0;
};

class Builder {
  public:
    Builder(double* points, std::size_t count, double tolerance) : count_(count), p_(points) {
        // Scaled in place by a power of two to a largest coordinate near 1:
        // exact, and it keeps the products of the exact tests inside the
        // range of double.
        double largest = 0;
        const std::size_t values = 3 * count;
#pragma omp parallel for schedule(static) reduction(max : largest) if (count >= kParallelPoints)
        for (std::size_t i = 0; i < values; ++i) largest = std::max(largest, std::fabs(points[i]));
        const double scale = largest > 0 ? std::ldexp(1.0, -std::ilogb(largest)) : 1.0;
#pragma omp parallel for schedule(static) if (count >= kParallelPoints)
        for (std::size_t i = 0; i < values; ++i) p_[i] *= scale;
        tolerance_ = tolerance * scale;
    }

    bool Run(std::vector<std::array<std::size_t, 3>>& triples) {
        if (count_ < 4) return false;
        // A hull of n corners has 2 n - 4 triangles; the faces of one cone
        // come on top before the visible ones are recycled.
        platform::ReserveOnHugePages(faces_, 2 * count_ + 64);
        if (!Simplex()) return false;
        while (queueAt_ < queue_.size()) {
            // The faces a few steps ahead lie anywhere in the face array.
            if (queueAt_ + kPrefetch < queue_.size()) {
                const char* ahead = reinterpret_cast<const char*>(
                    &faces_[static_cast<std::size_t>(queue_[queueAt_ + kPrefetch])]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(Face) - 1);
            }
            const int f = queue_[queueAt_++];
            Face& face = faces_[static_cast<std::size_t>(f)];
            if (!face.alive || face.furthest < 0) continue;
            if (!AddPoint(f, face.furthest)) return false;
        }
        return Emit(triples);
    }

  private:
    const double* P(int i) const {
        return p_ + 3 * static_cast<std::size_t>(i);
    }

    static double Distance(const Face& f, const OutsidePoint& q) {
        return f.n[0] * q.x + f.n[1] * q.y + f.n[2] * q.z - f.off;
    }

    int Orient(const Face& f, int i) const {
        return Orient3d(P(f.v[0]), P(f.v[1]), P(f.v[2]), P(i));
    }

    int NewFace(int a, int b, int c) {
        int id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = static_cast<int>(faces_.size());
            faces_.emplace_back();
        }
        Face& f = faces_[static_cast<std::size_t>(id)];
        f.v[0] = a, f.v[1] = b, f.v[2] = c;
        f.nb[0] = f.nb[1] = f.nb[2] = -1;
        f.furthest = -1;
        f.furthestDist = -std::numeric_limits<double>::infinity();
        f.begin = 0;
        f.count = 0;
        f.stamp = 0;
        f.alive = true;
        f.visible = false;
        const double *pa = P(a), *pb = P(b), *pc = P(c);
        const double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const double w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0)
            for (double& x : n) x /= len;
        f.n[0] = n[0], f.n[1] = n[1], f.n[2] = n[2];
        f.off = n[0] * pa[0] + n[1] * pa[1] + n[2] * pa[2];
        return id;
    }

    bool Simplex() {
        const double* p = p_;
        std::size_t ext[6];
        for (int axis = 0; axis < 3; ++axis) {
            ext[2 * axis] = ArgMax(count_, [p, axis](std::size_t i) { return -p[3 * i + axis]; });
            ext[2 * axis + 1] =
                ArgMax(count_, [p, axis](std::size_t i) { return p[3 * i + axis]; });
        }
        std::size_t a = ext[0], b = ext[0];
        double span = -1;
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j) {
                const double* x = p + 3 * ext[i];
                const double* y = p + 3 * ext[j];
                const double d = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
                if (d > span) span = d, a = ext[i], b = ext[j];
            }
        const double* pa = p + 3 * a;
        const double axisDir[3] = {p[3 * b] - pa[0], p[3 * b + 1] - pa[1], p[3 * b + 2] - pa[2]};
        const std::size_t c = ArgMax(count_, [&](std::size_t i) {
            const double r[3] = {p[3 * i] - pa[0], p[3 * i + 1] - pa[1], p[3 * i + 2] - pa[2]};
            return std::hypot(axisDir[1] * r[2] - axisDir[2] * r[1],
                              axisDir[2] * r[0] - axisDir[0] * r[2],
                              axisDir[0] * r[1] - axisDir[1] * r[0]);
        });
        const double* pc = p + 3 * c;
        const double w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        const double n[3] = {axisDir[1] * w[2] - axisDir[2] * w[1],
                             axisDir[2] * w[0] - axisDir[0] * w[2],
                             axisDir[0] * w[1] - axisDir[1] * w[0]};
        const std::size_t d = ArgMax(count_, [&](std::size_t i) {
            return std::fabs(n[0] * (p[3 * i] - pa[0]) + n[1] * (p[3 * i + 1] - pa[1]) +
                             n[2] * (p[3 * i + 2] - pa[2]));
        });
        int ia = static_cast<int>(a), ib = static_cast<int>(b), ic = static_cast<int>(c),
            id = static_cast<int>(d);
        const int o = Orient3d(P(ia), P(ib), P(ic), P(id));
        if (o == 0) return false;
        if (o > 0) std::swap(ib, ic);
        const int corner[4] = {ia, ib, ic, id};
        const int tri[4][3] = {{ia, ib, ic}, {ia, id, ib}, {ib, id, ic}, {ic, id, ia}};
        int ids[4];
        for (int k = 0; k < 4; ++k) {
            ids[k] = NewFace(tri[k][0], tri[k][1], tri[k][2]);
            // The corner left out must lie below.
            int other = 0;
            for (int m = 0; m < 4; ++m)
                if (corner[m] != tri[k][0] && corner[m] != tri[k][1] && corner[m] != tri[k][2])
                    other = corner[m];
            if (Orient(faces_[static_cast<std::size_t>(ids[k])], other) >= 0) return false;
        }
        for (int k = 0; k < 4; ++k) {
            Face& f = faces_[static_cast<std::size_t>(ids[k])];
            for (int e = 0; e < 3; ++e)
                for (int m = 0; m < 4; ++m) {
                    const Face& g = faces_[static_cast<std::size_t>(ids[m])];
                    for (int j = 0; j < 3; ++j)
                        if (g.v[j] == f.v[(e + 1) % 3] && g.v[(j + 1) % 3] == f.v[e])
                            f.nb[e] = ids[m];
                }
        }
        // Every other point goes to the face it lies farthest outside of.
        Distribute(
            count_,
            [p](std::size_t i) {
                return OutsidePoint{p[3 * i], p[3 * i + 1], p[3 * i + 2], static_cast<int>(i)};
            },
            [ia, ib, ic, id](std::size_t i) {
                const int k = static_cast<int>(i);
                return k != ia && k != ib && k != ic && k != id;
            },
            ids, 4);
        for (int f : ids)
            if (faces_[static_cast<std::size_t>(f)].furthest >= 0) queue_.push_back(f);
        return true;
    }

    // Hands every point of the list to the face among faces[0..n) that it lies
    // farthest outside of, beyond the tolerance; the others are inside. Each
    // face's points are appended to the pool in list order.
    void Distribute(const std::vector<OutsidePoint>& list, const int* faces, int n) {
        Distribute(
            list.size(), [&list](std::size_t j) { return list[j]; },
            [](std::size_t) { return true; }, faces, n);
    }
    // The same for the m points at(0..m) of which those where take(j) holds.
    template <class At, class Take>
    void Distribute(std::size_t m, const At& at, const Take& take, const int* faces, int n) {
        if (bestFace_.capacity() < m) {
            platform::ReserveOnHugePages(bestFace_, m);
            platform::ReserveOnHugePages(bestDist_, m);
        }
        bestFace_.resize(m);
        bestDist_.resize(m);
        const auto classify = [&](std::size_t j) {
            int best = -1;
            double bestDist = tolerance_;
            if (take(j)) {
                const OutsidePoint q = at(j);
                for (int k = 0; k < n; ++k) {
                    const double d = Distance(faces_[static_cast<std::size_t>(faces[k])], q);
                    if (d > bestDist) bestDist = d, best = k;
                }
            }
            bestFace_[j] = best;
            bestDist_[j] = bestDist;
        };
        if (m < kParallelCone) {
            for (std::size_t j = 0; j < m; ++j) classify(j);
        } else {
#pragma omp parallel for schedule(static)
            for (std::size_t j = 0; j < m; ++j) classify(j);
        }
        slotOf_.assign(static_cast<std::size_t>(n) + 1, 0);
        for (std::size_t j = 0; j < m; ++j)
            if (bestFace_[j] >= 0) ++slotOf_[static_cast<std::size_t>(bestFace_[j]) + 1];
        std::size_t end = pool_.Size();
        for (int k = 0; k < n; ++k) {
            Face& f = faces_[static_cast<std::size_t>(faces[k])];
            const std::size_t c = slotOf_[static_cast<std::size_t>(k) + 1];
            f.begin = end;
            f.count = static_cast<int>(c);
            slotOf_[static_cast<std::size_t>(k) + 1] = end;
            end += c;
            live_ += c;
        }
        pool_.Resize(end);
        for (std::size_t j = 0; j < m; ++j) {
            const int k = bestFace_[j];
            if (k < 0) continue;
            const OutsidePoint q = at(j);
            pool_[slotOf_[static_cast<std::size_t>(k) + 1]++] = q;
            Face& f = faces_[static_cast<std::size_t>(faces[k])];
            if (bestDist_[j] > f.furthestDist) f.furthestDist = bestDist_[j], f.furthest = q.index;
        }
    }

    // Moves the points of the living faces to the front of the pool once the
    // dead ones take more room than they do.
    void CompactPool() {
        if (pool_.Size() < 2 * live_ + 65536) return;
        // Every living face with outside points waits in the queue. The spare
        // pool keeps its room from one compaction to the next.
        spare_.Clear();
        spare_.Reserve(2 * live_ + 65536);
        for (std::size_t k = queueAt_; k < queue_.size(); ++k) {
            Face& f = faces_[static_cast<std::size_t>(queue_[k])];
            if (!f.alive || f.count == 0 || f.begin >= pool_.Size()) continue;
            const std::size_t begin = spare_.Size();
            spare_.Resize(begin + static_cast<std::size_t>(f.count));
            std::memcpy(spare_.Data() + begin, pool_.Data() + f.begin,
                        static_cast<std::size_t>(f.count) * sizeof(OutsidePoint));
            // Marks the face as moved, should it stand twice in the queue.
            f.begin = begin + pool_.Size();
        }
        for (std::size_t k = queueAt_; k < queue_.size(); ++k) {
            Face& f = faces_[static_cast<std::size_t>(queue_[k])];
            if (f.alive && f.count > 0 && f.begin >= pool_.Size()) f.begin -= pool_.Size();
        }
        pool_.Swap(spare_);
    }

    // The loop of a long horizon through the table of edges by first corner.
    bool LongHorizonLoop() {
        if (horizonStart_.empty()) horizonStart_.assign(count_, -1);
        bool simple = true;
        for (std::size_t k = 0; k < horizon_.size(); ++k) {
            int& s = horizonStart_[static_cast<std::size_t>(horizon_[k].a)];
            if (s >= 0) simple = false;
            s = static_cast<int>(k);
        }
        if (simple && !horizon_.empty()) {
            int k = 0;
            do {
                loop_.push_back(k);
                k = horizonStart_[static_cast<std::size_t>(
                    horizon_[static_cast<std::size_t>(k)].b)];
            } while (k > 0 && loop_.size() <= horizon_.size());
            simple = k == 0 && loop_.size() == horizon_.size();
        }
        for (const HorizonEdge& h : horizon_) horizonStart_[static_cast<std::size_t>(h.a)] = -1;
        return simple && horizon_.size() >= 3;
    }

    bool AddPoint(int start, int eye) {
        ++stamp_;
        visible_.clear();
        horizon_.clear();
        {
            Face& f = faces_[static_cast<std::size_t>(start)];
            f.stamp = stamp_;
            f.visible = true;
            visible_.push_back(start);
        }
        for (std::size_t k = 0; k < visible_.size(); ++k) {
            const Face& f = faces_[static_cast<std::size_t>(visible_[k])];
            const int nb[3] = {f.nb[0], f.nb[1], f.nb[2]};
            for (int g : nb) {
                Face& face = faces_[static_cast<std::size_t>(g)];
                if (face.stamp == stamp_) continue;
                face.stamp = stamp_;
                face.visible = Orient(face, eye) > 0;
                if (face.visible) visible_.push_back(g);
            }
        }
        for (int fi : visible_) {
            const Face& f = faces_[static_cast<std::size_t>(fi)];
            for (int e = 0; e < 3; ++e) {
                const Face& g = faces_[static_cast<std::size_t>(f.nb[e])];
                if (g.visible) continue;
                const int a = f.v[e], b = f.v[(e + 1) % 3];
                int slot = -1;
                for (int j = 0; j < 3; ++j)
                    if (g.v[j] == b && g.v[(j + 1) % 3] == a) slot = j;
                if (slot < 0) return false;
                horizon_.push_back({a, b, f.nb[e], slot, -1});
            }
        }
        // The horizon must be one simple loop. A short one is followed by a
        // scan of its edges, a long one through a table by corner.
        bool simple = true;
        const std::size_t h = horizon_.size();
        loop_.clear();
        if (h <= kShortHorizon) {
            for (std::size_t i = 1; i < h && simple; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (horizon_[i].a == horizon_[j].a) simple = false;
            if (simple && h > 0) {
                int k = 0;
                do {
                    loop_.push_back(k);
                    const int b = horizon_[static_cast<std::size_t>(k)].b;
                    k = -1;
                    for (std::size_t j = 0; j < h; ++j)
                        if (horizon_[j].a == b) {
                            k = static_cast<int>(j);
                            break;
                        }
                } while (k > 0 && loop_.size() <= h);
                simple = k == 0 && loop_.size() == h;
            }
            if (!simple || h < 3) return false;
        } else if (!LongHorizonLoop()) {
            return false;
        }

        const std::size_t m = loop_.size();
        newFaces_.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            HorizonEdge& h = horizon_[static_cast<std::size_t>(loop_[k])];
            h.newFace = NewFace(h.a, h.b, eye);
            newFaces_[k] = h.newFace;
            Face& nf = faces_[static_cast<std::size_t>(h.newFace)];
            nf.nb[0] = h.face;
            faces_[static_cast<std::size_t>(h.face)].nb[h.slot] = h.newFace;
        }
        for (std::size_t k = 0; k < m; ++k) {
            Face& nf = faces_[static_cast<std::size_t>(newFaces_[k])];
            nf.nb[1] = newFaces_[(k + 1) % m];
            nf.nb[2] = newFaces_[(k + m - 1) % m];
        }
        // The outside points of the visible faces go to the new ones.
        gathered_.clear();
        {
            std::size_t total = 0;
            for (int fi : visible_)
                total += static_cast<std::size_t>(faces_[static_cast<std::size_t>(fi)].count);
            if (gathered_.capacity() < total) platform::ReserveOnHugePages(gathered_, total);
        }
        for (int fi : visible_) {
            Face& f = faces_[static_cast<std::size_t>(fi)];
            for (int j = 0; j < f.count; ++j) {
                const OutsidePoint& q = pool_[f.begin + static_cast<std::size_t>(j)];
                if (q.index != eye) gathered_.push_back(q);
            }
            live_ -= static_cast<std::size_t>(f.count);
            f.alive = false;
            f.visible = false;
            f.furthest = -1;
            f.count = 0;
            free_.push_back(fi);
        }
        Distribute(gathered_, newFaces_.data(), static_cast<int>(m));
        for (int nf : newFaces_)
            if (faces_[static_cast<std::size_t>(nf)].furthest >= 0) queue_.push_back(nf);
        CompactPool();
        return true;
    }

    int Find(int f) {
        while (parent_[static_cast<std::size_t>(f)] != f) {
            int& up = parent_[static_cast<std::size_t>(f)];
            up = parent_[static_cast<std::size_t>(up)];
            f = up;
        }
        return f;
    }

    // Merges adjacent coplanar faces and writes the triangles.
    bool Emit(std::vector<std::array<std::size_t, 3>>& triples) {
        const std::size_t total = faces_.size();
        // One flag per face edge: the face beyond it lies in the same plane.
        std::vector<std::uint8_t> flat(total, 0);
#pragma omp parallel for schedule(static) if (total >= kParallelPoints)
        for (std::size_t fi = 0; fi < total; ++fi) {
            const Face& f = faces_[fi];
            if (!f.alive) continue;
            for (int e = 0; e < 3; ++e) {
                if (f.nb[e] < static_cast<int>(fi)) continue;
                const Face& g = faces_[static_cast<std::size_t>(f.nb[e])];
                int opposite = g.v[0];
                for (int j = 0; j < 3; ++j)
                    if (g.v[j] != f.v[e] && g.v[j] != f.v[(e + 1) % 3]) opposite = g.v[j];
                if (Orient(f, opposite) == 0) flat[fi] |= static_cast<std::uint8_t>(1u << e);
            }
        }
        parent_.resize(total);
        for (std::size_t fi = 0; fi < total; ++fi) parent_[fi] = static_cast<int>(fi);
        bool merged = false;
        for (std::size_t fi = 0; fi < total; ++fi)
            for (int e = 0; e < 3; ++e)
                if (flat[fi] & (1u << e)) {
                    const int r1 = Find(static_cast<int>(fi)), r2 = Find(faces_[fi].nb[e]);
                    if (r1 != r2)
                        parent_[static_cast<std::size_t>(std::max(r1, r2))] = std::min(r1, r2);
                    merged = true;
                }
        ReleaseWork();
        std::size_t alive = 0;
        for (const Face& f : faces_) alive += f.alive;
        platform::ReserveOnHugePages(triples, alive);
        const auto put = [&triples](int a, int b, int c) {
            triples.push_back({static_cast<std::size_t>(a), static_cast<std::size_t>(b),
                               static_cast<std::size_t>(c)});
        };
        if (!merged) {
            for (const Face& f : faces_)
                if (f.alive) put(f.v[0], f.v[1], f.v[2]);
            return true;
        }
        // Faces of each group; a group is written where its first face stands.
        std::vector<int> groupSize(total, 0);
        for (std::size_t fi = 0; fi < total; ++fi)
            if (faces_[fi].alive) ++groupSize[static_cast<std::size_t>(Find(static_cast<int>(fi)))];
        std::unordered_map<int, std::vector<int>> groups;
        for (std::size_t fi = 0; fi < total; ++fi) {
            if (!faces_[fi].alive) continue;
            const int r = Find(static_cast<int>(fi));
            if (groupSize[static_cast<std::size_t>(r)] > 1)
                groups[r].push_back(static_cast<int>(fi));
        }
        std::unordered_map<int, int> edgeEnd;
        std::vector<int> ring, corners;
        for (std::size_t fi = 0; fi < total; ++fi) {
            const Face& f = faces_[fi];
            if (!f.alive) continue;
            const int r = Find(static_cast<int>(fi));
            const auto it = groups.find(r);
            if (it == groups.end()) {
                put(f.v[0], f.v[1], f.v[2]);
                continue;
            }
            if (r != static_cast<int>(fi)) continue;
            // The boundary of the group, one loop in the faces' winding.
            edgeEnd.clear();
            int first = -1;
            std::size_t edges = 0;
            for (int gi : it->second) {
                const Face& g = faces_[static_cast<std::size_t>(gi)];
                for (int e = 0; e < 3; ++e) {
                    if (Find(g.nb[e]) == r) continue;
                    if (!edgeEnd.emplace(g.v[e], g.v[(e + 1) % 3]).second) return false;
                    if (first < 0) first = g.v[e];
                    ++edges;
                }
            }
            ring.clear();
            int v = first;
            do {
                ring.push_back(v);
                const auto next = edgeEnd.find(v);
                if (next == edgeEnd.end()) return false;
                v = next->second;
            } while (v != first && ring.size() <= edges);
            if (v != first || ring.size() != edges) return false;
            // Only the corners of the polygon stay: points on its straight
            // edges are dropped.
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(f.n[k]) > std::fabs(f.n[axis])) axis = k;
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            corners.clear();
            const std::size_t n = ring.size();
            for (std::size_t k = 0; k < n; ++k)
                if (Orient2d(P(ring[(k + n - 1) % n]), P(ring[k]), P(ring[(k + 1) % n]), i, j) != 0)
                    corners.push_back(ring[k]);
            if (corners.size() < 3) return false;
            for (std::size_t k = 1; k + 1 < corners.size(); ++k)
                put(corners[0], corners[k], corners[k + 1]);
        }
        return true;
    }

    void ReleaseWork() {
        pool_.Release();
        spare_.Release();
        std::vector<int>().swap(horizonStart_);
        std::vector<int>().swap(queue_);
        std::vector<int>().swap(bestFace_);
        std::vector<double>().swap(bestDist_);
        std::vector<OutsidePoint>().swap(gathered_);
    }

    std::size_t count_;
    double* p_;  // the caller's points, scaled
    double tolerance_ = 0;
    std::vector<Face> faces_;
    Pool pool_;  // outside points, face after face
    Pool spare_;
    std::size_t live_ = 0;  // of them, those of living faces
    std::vector<int> free_;
    std::vector<int> horizonStart_;
    std::vector<int> queue_;
    std::size_t queueAt_ = 0;
    int stamp_ = 0;
    std::vector<int> visible_;
    std::vector<HorizonEdge> horizon_;
    std::vector<int> loop_;
    std::vector<int> newFaces_;
    std::vector<OutsidePoint> gathered_;
    std::vector<int> bestFace_;
    std::vector<std::size_t> slotOf_;
    std::vector<double> bestDist_;
    std::vector<int> parent_;
};

}  // namespace

bool ExactHull(double* points, std::size_t count, double tolerance,
               std::vector<std::array<std::size_t, 3>>& triples) {
    triples.clear();
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4)) return false;
    Builder builder(points, count, tolerance);
    if (!builder.Run(triples)) {
        triples.clear();
        return false;
    }
    return true;
}

}  // namespace jov::hull
