#include "ConvexHull.h"

#include <locale.h>
#include <malloc.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <omp.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "ExactHull.h"
#include "platform/HugePages.h"
#include "platform/ThreadsByLoad.h"

namespace jov::hull {
namespace {

using Vec = std::array<double, 3>;

Vec At(const double* points, std::size_t i) {
    return {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
}
Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}

void AppendCorner(std::vector<double>& out, const Vec& p) {
    out.insert(out.end(), p.begin(), p.end());
}

// Four triangles on corners a, b, c, d, wound outward when d lies on the
// negative side of (a, b, c); for flat sets any winding is as good.
void AppendTetrahedron(const double* points, std::size_t a, std::size_t b, std::size_t c,
                       std::size_t d, std::vector<double>& out) {
    Vec pa = At(points, a), pb = At(points, b), pc = At(points, c), pd = At(points, d);
    if (Dot(Cross(Sub(pb, pa), Sub(pc, pa)), Sub(pd, pa)) > 0) std::swap(pb, pc);
    const Vec faces[4][3] = {{pa, pb, pc}, {pa, pd, pb}, {pb, pd, pc}, {pc, pd, pa}};
    for (const auto& f : faces)
        for (const auto& p : f) AppendCorner(out, p);
}

std::size_t PointHash(const double* p) {
    std::uint64_t bits[3];
    std::memcpy(bits, p, sizeof bits);
    std::uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^
                      bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

// Below this many points a pass over the input runs on one thread.
constexpr std::size_t kParallelPass = 65536;
// The same for the repeated-point search.
constexpr std::size_t kParallelSearch = 32768;

// The points of bitwise distinct coordinates, each at its first appearance,
// in input order, with the input index of each. The points are dealt by the
// high bits of their hash into buckets in input order; each bucket is
// searched apart with an open-addressing table, which marks the first
// appearance of every value; the marked points are then written out in input
// order. Whatever the number of threads, the result is that of one pass.
template <class Index>
void DistinctPoints(const double* points, std::size_t count, std::vector<coordT>& cloud,
                    std::vector<std::size_t>& origin) {
    const int bucketBits = count < kParallelSearch ? 0 : 8;
    const std::size_t buckets = std::size_t{1} << bucketBits;
    const auto bucketOf = [bucketBits](const double* p) {
        return bucketBits == 0 ? std::size_t{0} : PointHash(p) >> (64 - bucketBits);
    };
    const bool parallel = count >= kParallelSearch;
    // Per chunk of the input (one per thread), the count of its points in
    // each bucket, then where they go.
    const int chunks = parallel ? std::max(1, omp_get_max_threads()) : 1;
    std::vector<std::size_t> at(static_cast<std::size_t>(chunks) * buckets + 1, 0);
    const auto chunkBegin = [count, chunks](int c) {
        return count * static_cast<std::size_t>(c) / static_cast<std::size_t>(chunks);
    };
#pragma omp parallel for schedule(static, 1) if (parallel)
    for (int c = 0; c < chunks; ++c) {
        std::size_t* counts = at.data() + 1 + static_cast<std::size_t>(c) * buckets;
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i)
            ++counts[bucketOf(points + 3 * i)];
    }
    // Bucket-major, chunk after chunk within a bucket: input order.
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    {
        std::size_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            bucketStart[b] = sum;
            for (int c = 0; c < chunks; ++c) {
                std::size_t& slot = at[1 + static_cast<std::size_t>(c) * buckets + b];
                const std::size_t n = slot;
                slot = sum;
                sum += n;
            }
        }
        bucketStart[buckets] = sum;
    }
    std::unique_ptr<Index[]> order(new Index[count]);  // every entry written below
    platform::AdviseHugePages(order.get(), count * sizeof(Index));
#pragma omp parallel for schedule(static, 1) if (parallel)
    for (int c = 0; c < chunks; ++c) {
        std::size_t* next = at.data() + 1 + static_cast<std::size_t>(c) * buckets;
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i)
            order[next[bucketOf(points + 3 * i)]++] = static_cast<Index>(i);
    }
    // One flag per point: the first of its value.
    std::unique_ptr<std::uint8_t[]> first(new std::uint8_t[count]);
#pragma omp parallel if (parallel)
    {
        std::vector<Index> table;  // input index + 1 per slot, 0 for a free one
#pragma omp for schedule(dynamic, 4)
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::size_t begin = bucketStart[b], end = bucketStart[b + 1];
            std::size_t size = 16;
            while (size < 2 * (end - begin)) size *= 2;
            table.assign(size, 0);
            const std::size_t mask = size - 1;
            for (std::size_t k = begin; k < end; ++k) {
                const std::size_t i = order[k];
                const double* p = points + 3 * i;
                std::size_t s = PointHash(p) & mask;
                bool repeat = false;
                while (table[s] != 0) {
                    if (std::memcmp(points + 3 * (table[s] - 1), p, 3 * sizeof(double)) == 0) {
                        repeat = true;
                        break;
                    }
                    s = (s + 1) & mask;
                }
                first[i] = !repeat;
                if (!repeat) table[s] = static_cast<Index>(i + 1);
            }
        }
    }
    order.reset();
    // The first appearances, written out in input order.
    std::vector<std::size_t> firstBefore(static_cast<std::size_t>(chunks) + 1, 0);
#pragma omp parallel for schedule(static, 1) if (parallel)
    for (int c = 0; c < chunks; ++c) {
        std::size_t n = 0;
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i) n += first[i];
        firstBefore[static_cast<std::size_t>(c) + 1] = n;
    }
    for (int c = 0; c < chunks; ++c)
        firstBefore[static_cast<std::size_t>(c) + 1] += firstBefore[static_cast<std::size_t>(c)];
    const std::size_t distinct = firstBefore[static_cast<std::size_t>(chunks)];
    // One extra point may follow.
    platform::ReserveOnHugePages(cloud, 3 * distinct + 3);
    platform::ReserveOnHugePages(origin, distinct + 1);
    cloud.resize(3 * distinct);
    origin.resize(distinct);
#pragma omp parallel for schedule(static, 1) if (parallel)
    for (int c = 0; c < chunks; ++c) {
        std::size_t k = firstBefore[static_cast<std::size_t>(c)];
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i) {
            if (!first[i]) continue;
            std::memcpy(cloud.data() + 3 * k, points + 3 * i, 3 * sizeof(double));
            origin[k++] = i;
        }
    }
}

// The distinct points of count points, then extra, when given, as one further
// point whose origin is count.
void HullCloud(const double* points, std::size_t count, const Vec* extra,
               std::vector<coordT>& cloud, std::vector<std::size_t>& origin) {
    if (count < std::numeric_limits<std::uint32_t>::max())
        DistinctPoints<std::uint32_t>(points, count, cloud, origin);
    else
        DistinctPoints<std::size_t>(points, count, cloud, origin);
    if (extra) {
        cloud.insert(cloud.end(), extra->begin(), extra->end());
        origin.push_back(count);
    }
}

// Runs Qhull on count points; extra, when given, is one further point appended
// to the cloud. Writes vertex index triples wound outward. False on failure.
bool RunQhull(const double* points, std::size_t count, const Vec* extra, const char* options,
              std::vector<std::array<std::size_t, 3>>& triples) {
    // Soups repeat every corner several times; Qhull gets each point once and
    // its indices are mapped back to the first input point of that value.
    std::vector<coordT> cloud;
    std::vector<std::size_t> origin;
    HullCloud(points, count, extra, cloud, origin);
    const int total = static_cast<int>(cloud.size() / 3);

    static FILE* quiet = std::fopen("/dev/null", "w");
    qhT qhData;
    qhT* qh = &qhData;
    qh_zero(qh, quiet);
    char command[64];
    std::snprintf(command, sizeof command, "qhull %s", options);
    const int exitCode = qh_new_qhull(qh, 3, total, cloud.data(), False, command, nullptr, quiet);
    bool ok = exitCode == 0;
    if (ok) {
        facetT* facet;
        // Room for every triangle at once: growing by doubling would hold
        // two copies while Qhull's own memory is still in use.
        triples.reserve(triples.size() + static_cast<std::size_t>(qh->num_facets));
        FORALLfacets {
            if (qh_setsize(qh, facet->vertices) != 3) {
                ok = false;
                break;
            }
            std::array<std::size_t, 3> t{};
            std::array<Vec, 3> p{};
            for (int k = 0; k < 3; ++k) {
                auto* vertex = static_cast<vertexT*>(SETelem_(facet->vertices, k));
                const int id = qh_pointid(qh, vertex->point);
                t[k] = id >= 0 && static_cast<std::size_t>(id) < origin.size()
                           ? origin[static_cast<std::size_t>(id)]
                           : 0;
                p[k] = {vertex->point[0], vertex->point[1], vertex->point[2]};
            }
            const Vec normal{facet->normal[0], facet->normal[1], facet->normal[2]};
            if (Dot(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])), normal) < 0) std::swap(t[1], t[2]);
            triples.push_back(t);
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    // Qhull's memory of a large hull sits in many small blocks of the heap;
    // hand the freed pages back now rather than keep them resident beside
    // the caller's next allocations.
    malloc_trim(0);
    return ok;
}

// Our own hull of count points (and extra, when given) with the outside
// tolerance eps; false when it reports a failure.
bool RunOwn(const double* points, std::size_t count, const Vec* extra, double eps,
            std::vector<std::array<std::size_t, 3>>& triples) {
    std::vector<coordT> cloud;
    std::vector<std::size_t> origin;
    HullCloud(points, count, extra, cloud, origin);
    std::vector<std::array<std::size_t, 3>> local;
    if (!ExactHull(cloud.data(), cloud.size() / 3, eps, local)) return false;
    std::vector<coordT>().swap(cloud);
    platform::ReserveOnHugePages(triples, triples.size() + local.size());
    for (const auto& t : local) triples.push_back({origin[t[0]], origin[t[1]], origin[t[2]]});
    return true;
}

// The option text is printed here and parsed by Qhull with strtod: both in the
// "C" numeric locale on this thread, whatever locale the host program set.
class ClassicNumbers {
  public:
    ClassicNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_) previous_ = uselocale(c_);
    }
    ~ClassicNumbers() {
        if (!c_) return;
        uselocale(previous_);
        freelocale(c_);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

  private:
    locale_t c_;
    locale_t previous_ = nullptr;
};

}  // namespace

void ComputeConvexHull(const double* input, std::size_t inputCount, std::vector<double>& out,
                       HullEngine engine) {
    out.clear();
    if (inputCount == 0 || !input) return;
    // On a busy machine the parallel passes take only the threads left free;
    // the triangles do not depend on their number.
    const platform::ThreadsByLoad threadsByLoad;
    // A point with a non-finite coordinate has no place on a hull: it is left
    // out (Qhull itself fails on such points, some clouds even crash it).
    std::vector<double> finite;
    const double* points = input;
    std::size_t count = inputCount;
    const auto isFinite = [input](std::size_t i) {
        return std::isfinite(input[3 * i]) && std::isfinite(input[3 * i + 1]) &&
               std::isfinite(input[3 * i + 2]);
    };
    std::size_t firstBad = inputCount;
#pragma omp parallel for schedule(static) reduction(min : firstBad) if (inputCount >= kParallelPass)
    for (std::size_t i = 0; i < inputCount; ++i)
        if (!isFinite(i)) firstBad = std::min(firstBad, i);
    for (std::size_t i = firstBad; i < inputCount; ++i) {
        finite.reserve(3 * inputCount);
        finite.assign(input, input + 3 * i);
        for (std::size_t j = i + 1; j < inputCount; ++j)
            if (isFinite(j)) finite.insert(finite.end(), input + 3 * j, input + 3 * j + 3);
        points = finite.data();
        count = finite.size() / 3;
        break;
    }
    if (count == 0) return;
    if (count < 4) {
        auto pick = [count](std::size_t k) { return std::min(k, count - 1); };
        AppendTetrahedron(points, 0, pick(1), pick(2), pick(3), out);
        return;
    }

    // Tolerance from the scale of the cloud: the largest absolute extreme.
    // The first point of the least and of the largest value on each axis.
    std::array<std::size_t, 6> extremes{};
#pragma omp parallel if (count >= kParallelPass)
    {
        std::array<std::size_t, 6> local{};
        bool any = false;
#pragma omp for schedule(static) nowait
        for (std::size_t i = 0; i < count; ++i) {
            if (!any) {
                local.fill(i);
                any = true;
            }
            for (int axis = 0; axis < 3; ++axis) {
                if (points[3 * i + axis] < points[3 * local[2 * axis] + axis]) local[2 * axis] = i;
                if (points[3 * i + axis] > points[3 * local[2 * axis + 1] + axis])
                    local[2 * axis + 1] = i;
            }
        }
#pragma omp critical
        if (any)
            for (int axis = 0; axis < 3; ++axis) {
                const auto take = [&](int k, bool better) {
                    const double v = points[3 * local[k] + axis];
                    const double w = points[3 * extremes[k] + axis];
                    if (better || (v == w && local[k] < extremes[k])) extremes[k] = local[k];
                };
                take(2 * axis,
                     points[3 * local[2 * axis] + axis] < points[3 * extremes[2 * axis] + axis]);
                take(2 * axis + 1, points[3 * local[2 * axis + 1] + axis] >
                                       points[3 * extremes[2 * axis + 1] + axis]);
            }
    }
    double scale = 0;
    for (int axis = 0; axis < 3; ++axis) {
        scale = std::max(scale, std::fabs(points[3 * extremes[2 * axis] + axis]));
        scale = std::max(scale, std::fabs(points[3 * extremes[2 * axis + 1] + axis]));
    }
    const double eps = kRelativeTolerance * scale;

    // The two farthest-apart extremes span the cloud.
    std::size_t a = 0, b = 0;
    double span = -1;
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j) {
            const double d = Length(Sub(At(points, extremes[i]), At(points, extremes[j])));
            if (d > span) span = d, a = extremes[i], b = extremes[j];
        }
    if (!(span > eps)) {  // all points coincide
        AppendTetrahedron(points, 0, 1, 2, 3, out);
        return;
    }

    const Vec pa = At(points, a);
    const Vec axisDir = Sub(At(points, b), pa);
    // The first point farthest from the line, a when none lies off it.
    std::size_t c = a;
    double lineDistance = 0;
#pragma omp parallel if (count >= kParallelPass)
    {
        std::size_t local = a;
        double localDistance = 0;
#pragma omp for schedule(static) nowait
        for (std::size_t i = 0; i < count; ++i) {
            const double d = Length(Cross(axisDir, Sub(At(points, i), pa))) / span;
            if (d > localDistance) localDistance = d, local = i;
        }
#pragma omp critical
        if (localDistance > lineDistance ||
            (localDistance == lineDistance && local < c && localDistance > 0))
            lineDistance = localDistance, c = local;
    }
    if (!(lineDistance > eps)) {
        // Collinear: thin triangles on the two ends and up to two other points.
        std::array<std::size_t, 2> others{b, b};
        std::size_t found = 0;
        const Vec pb = At(points, b);
        for (std::size_t i = 0; i < count && found < 2; ++i) {
            const Vec p = At(points, i);
            if (p != pa && p != pb) others[found++] = i;
        }
        AppendTetrahedron(points, a, b, others[0], others[1], out);
        return;
    }

    Vec normal = Cross(axisDir, Sub(At(points, c), pa));
    const double normalLength = Length(normal);
    for (double& v : normal) v /= normalLength;
    double planeDistance = 0;
#pragma omp parallel for schedule(static) reduction(max : planeDistance) if (count >= kParallelPass)
    for (std::size_t i = 0; i < count; ++i)
        planeDistance = std::max(planeDistance, std::fabs(Dot(normal, Sub(At(points, i), pa))));

    std::vector<std::array<std::size_t, 3>> triples;
    // Points count as outside a face only beyond the tolerance, so float
    // noise on flat faces adds no corners. Qhull ("W" is its outside width)
    // serves where our hull reports a failure.
    const auto build = [&](const Vec* extra) {
        if (engine == HullEngine::Own && RunOwn(points, count, extra, eps, triples)) return;
        triples.clear();
        const ClassicNumbers classicNumbers;
        char outsideOptions[48];
        std::snprintf(outsideOptions, sizeof outsideOptions, "Qt W%.17g", eps);
        if (!RunQhull(points, count, extra, outsideOptions, triples)) {
            triples.clear();
            RunQhull(points, count, extra, "QJ", triples);
        }
    };
    if (!(planeDistance > eps)) {
        // Coplanar: hull with one point lifted off the plane, then the lifted
        // point is replaced by point 0, which leaves a flat closed set.
        const Vec p0 = At(points, 0);
        const Vec lifted{p0[0] + normal[0] * span, p0[1] + normal[1] * span,
                         p0[2] + normal[2] * span};
        build(&lifted);
        for (auto& t : triples)
            for (auto& index : t)
                if (index == count) index = 0;
    } else {
        build(nullptr);
    }
    if (triples.empty()) {  // Qhull gave up: the spanning tetrahedron still bounds most
        std::size_t d = a;
        double best = -1;
        for (std::size_t i = 0; i < count; ++i) {
            const double dist = std::fabs(Dot(normal, Sub(At(points, i), pa)));
            if (dist > best) best = dist, d = i;
        }
        AppendTetrahedron(points, a, b, c, d, out);
        return;
    }
    platform::ReserveOnHugePages(out, triples.size() * 9);
    out.resize(triples.size() * 9);
    double* corner = out.data();
    const auto total = static_cast<std::ptrdiff_t>(triples.size());
#pragma omp parallel for schedule(static) if (total >= 65536)
    for (std::ptrdiff_t t = 0; t < total; ++t)
        for (int k = 0; k < 3; ++k) {
            std::size_t index = triples[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
            if (index >= count) index = 0;
            std::memcpy(corner + 9 * t + 3 * k, points + 3 * index, 3 * sizeof(double));
        }
}

}  // namespace jov::hull
