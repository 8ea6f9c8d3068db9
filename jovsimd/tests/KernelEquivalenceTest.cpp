// The SSE2 build of every routine gives the scalar build's bits, on random
// inputs of every length from 0 to 33 (whole steps and tails), and neither
// reads or writes past the end of the caller's arrays.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "GuardedBuffer.h"
#include "Kernels.h"

#if JOVSIMD_HAVE_SSE2

namespace {

using jovsimd::Byte;
using jovsimd::Matrix;
using jovsimd::testing::GuardedBuffer;

// For bytes this is two steps of 16 and one more, so all tail lengths from 0 to 15 occur. For
// groups of four floats it is eight groups and one more.
constexpr int kMaxLength = 33;

// The generator is passed by reference and moves on, so each call gives new values, while the
// fixed seed in each test keeps the whole sequence repeatable.
std::vector<float> RandomFloats(std::mt19937& rng, std::size_t n, float lo, float hi) {
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(n);
    for (float& f : v) f = dist(rng);
    return v;
}

std::vector<Byte> RandomBytes(std::mt19937& rng, std::size_t n) {
    // Few distinct values, so equal bytes, zeros and saturation all occur.
    const Byte pool[] = {0, 0, 1, 100, 128, 200, 255, 255};
    std::uniform_int_distribution<int> pick(0, 7);
    std::vector<Byte> v(n);
    for (Byte& b : v) b = pool[pick(rng)];
    return v;
}

// Compares floating-point values by their bits. Plain equality would accept 0.0 against -0.0 and
// reject a NaN against an identical NaN.
template <typename T>
void ExpectSameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // ASSERT leaves the function on a size mismatch, which keeps b[i] below in range.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The branch is chosen at compile time because bit_cast compiles only when both types have
        // the same size.
        if constexpr (std::is_same_v<T, float>) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i]), std::bit_cast<std::uint32_t>(b[i]))
                << "at " << i << ": " << a[i] << " vs " << b[i];
        } else if constexpr (std::is_same_v<T, double>) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
                << "at " << i;
        } else {
            EXPECT_EQ(a[i], b[i]) << "at " << i;
        }
    }
}

// Owns the sixteen floats of a random matrix. Get passes pointers into rows, so use its result
// while this object still exists.
struct RandomMatrix {
    float rows[4][4];
    explicit RandomMatrix(std::mt19937& rng) {
        std::uniform_real_distribution<float> d(-2.0f, 2.0f);
        // All sixteen entries are random, including those that are 0 or 1 in an ordinary model
        // matrix, so both builds must treat them alike.
        for (auto& r : rows)
            for (float& f : r) f = d(rng);
    }
    Matrix Get() const { return Matrix{rows[0], rows[1], rows[2], rows[3]}; }
};

// ---- Byte runs ----

using BinaryRun = void (*)(const Byte*, const Byte*, Byte*, std::ptrdiff_t);

// Pairs the two builds of one routine; the shared signature lets the test loop over them.
struct BinaryCase {
    const char* name;
    BinaryRun scalar;
    BinaryRun sse2;
};

TEST(KernelEquivalence, ByteRunsMatchOnEveryLength) {
    const BinaryCase cases[] = {
        {"Add", jovsimd::scalar::Add, jovsimd::sse2::Add},
        {"Subtract", jovsimd::scalar::Subtract, jovsimd::sse2::Subtract},
        {"And", jovsimd::scalar::And, jovsimd::sse2::And},
        {"Or", jovsimd::scalar::Or, jovsimd::sse2::Or},
        {"Xor", jovsimd::scalar::Xor, jovsimd::sse2::Xor},
    };
    std::mt19937 rng(7);
    for (int n = 0; n <= kMaxLength; ++n) {
        SCOPED_TRACE(n);
        GuardedBuffer<Byte> a(RandomBytes(rng, n)), b(RandomBytes(rng, n));
        const std::vector<Byte> dest = RandomBytes(rng, n);
        const Byte value = static_cast<Byte>(rng() % 256);
        // Gives each build its own copy of the same destination. SetZeroAs and SetGrayAs read the
        // old bytes, so running both on one buffer would feed the second with the first one's
        // output.
        auto both = [&](const char* name, auto scalarRun, auto sse2Run) {
            SCOPED_TRACE(name);
            GuardedBuffer<Byte> d1(dest), d2(dest);
            scalarRun(d1.data());
            sse2Run(d2.data());
            ExpectSameBits(d1.ToVector(), d2.ToVector());
        };
        for (const BinaryCase& c : cases) {
            // The sources are shared by both runs, which is fine because the routines write to d
            // alone.
            both(
                c.name, [&](Byte* d) { c.scalar(a.data(), b.data(), d, n); },
                [&](Byte* d) { c.sse2(a.data(), b.data(), d, n); });
        }
        both(
            "AddValue", [&](Byte* d) { jovsimd::scalar::AddValue(a.data(), value, d, n); },
            [&](Byte* d) { jovsimd::sse2::AddValue(a.data(), value, d, n); });
        both(
            "SubtractValue",
            [&](Byte* d) { jovsimd::scalar::SubtractValue(a.data(), value, d, n); },
            [&](Byte* d) { jovsimd::sse2::SubtractValue(a.data(), value, d, n); });
        both(
            "SetZeroAs",
            [&](Byte* d) { jovsimd::scalar::SetZeroAs(a.data(), b.data(), d, n, value); },
            [&](Byte* d) { jovsimd::sse2::SetZeroAs(a.data(), b.data(), d, n, value); });
        // The match value 200 is in the pool, so about one byte in eight is replaced.
        both(
            "SetGrayAs",
            [&](Byte* d) { jovsimd::scalar::SetGrayAs(a.data(), d, n, Byte{200}, value); },
            [&](Byte* d) { jovsimd::sse2::SetGrayAs(a.data(), d, n, Byte{200}, value); });
        // Hole fill reads one byte either side of the run.
        GuardedBuffer<Byte> above(RandomBytes(rng, n + 2)), row(RandomBytes(rng, n + 2)),
            below(RandomBytes(rng, n + 2));
        both(
            "HoleFillInterior",
            [&](Byte* d) {
                // Starting at index 1 of n + 2 bytes gives one readable byte before the run and
                // one after it. That last byte ends at the guard page, so reading two past the run
                // would fault.
                jovsimd::scalar::HoleFillInterior(above.data() + 1, row.data() + 1,
                                                  below.data() + 1, d, n);
            },
            [&](Byte* d) {
                jovsimd::sse2::HoleFillInterior(above.data() + 1, row.data() + 1, below.data() + 1,
                                                d, n);
            });
        both(
            "HoleFillEdgeRow",
            [&](Byte* d) {
                jovsimd::scalar::HoleFillEdgeRow(row.data() + 1, below.data() + 1, d, n);
            },
            [&](Byte* d) {
                jovsimd::sse2::HoleFillEdgeRow(row.data() + 1, below.data() + 1, d, n);
            });
        // 77 is not in the pool and must give -1. The others often occur more than once, which
        // separates the first match from the last.
        for (Byte v : {Byte{0}, Byte{1}, Byte{128}, Byte{255}, Byte{77}}) {
            EXPECT_EQ(jovsimd::scalar::FindFirst(a.data(), n, v),
                      jovsimd::sse2::FindFirst(a.data(), n, v));
            EXPECT_EQ(jovsimd::scalar::FindLast(a.data(), n, v),
                      jovsimd::sse2::FindLast(a.data(), n, v));
        }
    }
}

// ---- Geometry ----

TEST(KernelEquivalence, MinMaxMatchesOnEveryLength) {
    std::mt19937 rng(11);
    // Starts at one value, because an empty input has no minimum or maximum to compare.
    for (int n = 1; n <= kMaxLength; ++n) {
        SCOPED_TRACE(n);
        GuardedBuffer<float> v(RandomFloats(rng, n, -100.0f, 100.0f));
        float mn1 = 0, mx1 = 0, mn2 = 0, mx2 = 0;
        jovsimd::scalar::MinMax(v.data(), n, &mn1, &mx1);
        jovsimd::sse2::MinMax(v.data(), n, &mn2, &mx2);
        // These are compared by value, so the sign of a zero would not matter here.
        EXPECT_EQ(mn1, mn2);
        EXPECT_EQ(mx1, mx2);
    }
}

TEST(KernelEquivalence, PointTransformsMatchOnEveryLength) {
    std::mt19937 rng(13);
    for (int n = 0; n <= kMaxLength; ++n) {
        SCOPED_TRACE(n);
        const RandomMatrix m(rng);
        // Exactly three floats per point. Loading four lanes from the last point would reach the
        // guard page.
        GuardedBuffer<float> pts(RandomFloats(rng, n * 3, -50.0f, 50.0f));
        float box1[6], box2[6];
        jovsimd::scalar::BoundingBox(m.Get(), pts.data(), n, box1);
        jovsimd::sse2::BoundingBox(m.Get(), pts.data(), n, box2);
        ExpectSameBits(std::vector<float>(box1, box1 + 6), std::vector<float>(box2, box2 + 6));

        // The outputs are just as tight, so a four-lane store of the last point would fault as
        // well.
        GuardedBuffer<float> f1(n * 3), f2(n * 3);
        jovsimd::scalar::ToWorld(m.Get(), pts.data(), f1.data(), n);
        jovsimd::sse2::ToWorld(m.Get(), pts.data(), f2.data(), n);
        ExpectSameBits(f1.ToVector(), f2.ToVector());

        // The same input goes to the double overload, chosen by the type of the output pointer.
        GuardedBuffer<double> d1(n * 3), d2(n * 3);
        jovsimd::scalar::ToWorld(m.Get(), pts.data(), d1.data(), n);
        jovsimd::sse2::ToWorld(m.Get(), pts.data(), d2.data(), n);
        ExpectSameBits(d1.ToVector(), d2.ToVector());

        // In place gives the same as into a separate array.
        GuardedBuffer<float> inPlace(pts.ToVector());
        // Source and destination are one array, so a point must be read in full before its result
        // is stored, and no write may reach points still to be read.
        jovsimd::sse2::ToWorld(m.Get(), inPlace.data(), inPlace.data(), n);
        ExpectSameBits(inPlace.ToVector(), f1.ToVector());
    }
}

TEST(KernelEquivalence, TriangleBoxesMatchOnEveryCount) {
    std::mt19937 rng(17);
    // vc counts vertices, so it also takes values that are no multiple of 3.
    for (int vc = 0; vc <= kMaxLength; ++vc) {
        SCOPED_TRACE(vc);
        const RandomMatrix m(rng);
        // 32 vertices make 10 triangles with 2 vertices left over. The box arrays have no room for
        // an eleventh, so a box for the leftovers would fault.
        const int tris = vc / 3;
        GuardedBuffer<float> soup(RandomFloats(rng, vc * 3, -50.0f, 50.0f));
        GuardedBuffer<float> lo1(tris * 3), hi1(tris * 3), lo2(tris * 3), hi2(tris * 3);
        jovsimd::scalar::TriangleBoxes(soup.data(), vc, lo1.data(), hi1.data(), m.Get());
        jovsimd::sse2::TriangleBoxes(soup.data(), vc, lo2.data(), hi2.data(), m.Get());
        ExpectSameBits(lo1.ToVector(), lo2.ToVector());
        ExpectSameBits(hi1.ToVector(), hi2.ToVector());

        // The world array has room for all vc vertices, not just those in whole triangles: the
        // leftover ones are transformed too.
        GuardedBuffer<float> w1(vc * 3), w2(vc * 3);
        jovsimd::scalar::TriangleBoxesWorld(soup.data(), vc, w1.data(), lo1.data(), hi1.data(),
                                            m.Get());
        jovsimd::sse2::TriangleBoxesWorld(soup.data(), vc, w2.data(), lo2.data(), hi2.data(),
                                          m.Get());
        ExpectSameBits(w1.ToVector(), w2.ToVector());
        ExpectSameBits(lo1.ToVector(), lo2.ToVector());
        ExpectSameBits(hi1.ToVector(), hi2.ToVector());
    }
}

TEST(KernelEquivalence, RayTestsMatchOnEveryCount) {
    std::mt19937 rng(19);
    // The ray starts at z = 10 and points straight down, while the triangles lie within -3..3 on
    // each axis. Without a matrix, all of them are ahead of it.
    const float origin[3] = {0.1f, -0.2f, 10.0f};
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    int hits = 0;
    // Runs to 101 vertices, which is 33 triangles and 2 spare vertices.
    for (int vc = 0; vc <= kMaxLength * 3 + 2; ++vc) {
        SCOPED_TRACE(vc);
        // Triangles around the ray's path, many of them hit, some tiny.
        GuardedBuffer<float> soup(RandomFloats(rng, vc * 3, -3.0f, 3.0f));
        const RandomMatrix rm(rng);
        const Matrix m = rm.Get();
        // A null matrix means the soup is used as it stands. The cast is needed so that the list
        // has one element type.
        for (const Matrix* matrix : {static_cast<const Matrix*>(nullptr), &m}) {
            // Both calls start from the same values, so what a miss leaves or writes must agree
            // too.
            int i1 = -5, i2 = -5;
            float t1 = 0, t2 = 0;
            const bool h1 =
                jovsimd::scalar::RayNearest(soup.data(), vc, matrix, origin, direction, i1, t1);
            const bool h2 =
                jovsimd::sse2::RayNearest(soup.data(), vc, matrix, origin, direction, i2, t2);
            EXPECT_EQ(h1, h2);
            EXPECT_EQ(i1, i2);
            // Counting one build is enough, since h1 and h2 were just found equal.
            hits += h1;
            // The distance must agree to the last bit, so both builds need the same operations in
            // the same order.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(t1), std::bit_cast<std::uint32_t>(t2));
            EXPECT_EQ(jovsimd::scalar::RayAny(soup.data(), vc, matrix, origin, direction),
                      jovsimd::sse2::RayAny(soup.data(), vc, matrix, origin, direction));
        }
    }
    EXPECT_GT(hits, 40);  // the comparison covered hits, not only misses
}

TEST(KernelEquivalence, SegmentBoxesMatchOnEveryCount) {
    std::mt19937 rng(23);
    int hits = 0;
    for (int n = 0; n <= kMaxLength; ++n) {
        SCOPED_TRACE(n);
        // The corners are independent, so a may be larger than b on some axes. The routine has to
        // sort the two ends of each slab itself.
        GuardedBuffer<float> a(RandomFloats(rng, n * 3, -5.0f, 5.0f));
        GuardedBuffer<float> b(RandomFloats(rng, n * 3, -5.0f, 5.0f));
        const std::vector<float> ends = RandomFloats(rng, 6, -6.0f, 6.0f);
        GuardedBuffer<float> s(std::vector<float>(ends.begin(), ends.begin() + 3));
        GuardedBuffer<float> e(std::vector<float>(ends.begin() + 3, ends.end()));
        // GuardedBuffer<bool> is built by count here and filled in a loop.
        GuardedBuffer<bool> f1(n), f2(n);
        // Flags start as false, so a routine that writes hits alone still leaves defined values to
        // compare.
        for (int i = 0; i < n; ++i) f1[i] = f2[i] = false;
        jovsimd::scalar::SegmentBoxes(f1.data(), s.data(), e.data(), a.data(), b.data(), n);
        jovsimd::sse2::SegmentBoxes(f2.data(), s.data(), e.data(), a.data(), b.data(), n);
        ExpectSameBits(f1.ToVector(), f2.ToVector());
        for (int i = 0; i < n; ++i) hits += f1[i];
    }
    // Two builds that report no hit at all would also match; this makes sure some segments do hit.
    EXPECT_GT(hits, 5);
}

TEST(KernelEquivalence, SegmentBoxesMatchOnLatticePoints) {
    // Whole-number boxes and segment ends: segments that rest on faces or do
    // not move on an axis (NaN slab ends) occur often.
    std::mt19937 rng(37);
    // Ends reach one unit beyond the boxes on each side, so segments start outside, on a face and
    // inside.
    std::uniform_int_distribution<int> box(0, 3), end(-1, 4);
    constexpr int n = 64;
    std::vector<float> a(n * 3), b(n * 3);
    for (float& f : a) f = static_cast<float>(box(rng));
    for (float& f : b) f = static_cast<float>(box(rng));
    GuardedBuffer<float> first(a), second(b);
    int hits = 0;
    for (int round = 0; round < 200; ++round) {
        float s[3], e[3];
        for (int k = 0; k < 3; ++k) {
            s[k] = static_cast<float>(end(rng));
            // On about half the axes the end equals the start. The direction there is 0, and a box
            // face at the same coordinate gives 0 / 0, which is NaN.
            e[k] = rng() % 2 ? s[k] : static_cast<float>(end(rng));
        }
        // Rounds 0, 40, 80, 120 and 160 put a NaN into the start point, on axis 0, 1, 2, 0 and 1
        // in turn.
        if (round % 40 == 0) s[round / 40 % 3] = std::numeric_limits<float>::quiet_NaN();
        // Three floats each, so loading four lanes from a segment end would fault.
        GuardedBuffer<float> gs(std::vector<float>(s, s + 3)), ge(std::vector<float>(e, e + 3));
        GuardedBuffer<bool> f1(n), f2(n);
        for (int i = 0; i < n; ++i) f1[i] = f2[i] = false;
        jovsimd::scalar::SegmentBoxes(f1.data(), gs.data(), ge.data(), first.data(), second.data(),
                                      n);
        jovsimd::sse2::SegmentBoxes(f2.data(), gs.data(), ge.data(), first.data(), second.data(),
                                    n);
        ExpectSameBits(f1.ToVector(), f2.ToVector());
        // Swapping the corners of every box changes nothing.
        GuardedBuffer<bool> f3(n);
        for (int i = 0; i < n; ++i) f3[i] = false;
        // Same boxes with the corner arrays exchanged. With NaN slab ends this holds only if the
        // minimum and maximum treat both operand orders alike.
        jovsimd::sse2::SegmentBoxes(f3.data(), gs.data(), ge.data(), second.data(), first.data(),
                                    n);
        ExpectSameBits(f1.ToVector(), f3.ToVector());
        for (int i = 0; i < n; ++i) hits += f1[i];
    }
    EXPECT_GT(hits, 100);
}

TEST(KernelEquivalence, GridRoutinesMatchOnEveryCount) {
    std::mt19937 rng(29);
    constexpr int nx = 6, ny = 5, nz = 4, cells = nx * ny * nz;
    std::vector<float> mins, maxs;
    // x runs fastest, then y, then z, so a cell has index ix + iy * 6 + iz * 30.
    for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                // The starts and the cell size 1.5 are exact in float, so neighbouring cells share
                // exactly equal faces with no gap or overlap.
                const float lo[3] = {-1.0f + ix * 1.5f, -2.0f + iy * 1.5f, iz * 1.5f};
                for (int k = 0; k < 3; ++k) {
                    mins.push_back(lo[k]);
                    maxs.push_back(lo[k] + 1.5f);
                }
            }
    GuardedBuffer<float> gmin(mins), gmax(maxs);
    // The grid repeats in numbers what the two corner arrays hold: 120 cells, size 1.5, 6 by 5 in
    // x and y, and its start corner. Keep them in step when changing one.
    const jovsimd::SubCubeGrid grid{gmin.data(), gmax.data(),         cells, {1.5f, 1.5f, 1.5f}, nx,
                                    ny,          {-1.0f, -2.0f, 0.0f}};
    int marked = 0;
    for (int vc = 0; vc <= kMaxLength; ++vc) {
        SCOPED_TRACE(vc);
        // Reaching past the grid on every side, so that outside cells occur.
        GuardedBuffer<float> soup(RandomFloats(rng, vc * 3, -3.0f, 9.0f));
        // The identity keeps the soup in grid coordinates, so the range chosen for it decides how
        // many cells it meets.
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const Matrix m{identity[0], identity[1], identity[2], identity[3]};
        GuardedBuffer<bool> c1(cells), c2(cells);
        for (int i = 0; i < cells; ++i) c1[i] = c2[i] = false;
        jovsimd::scalar::SubCubes(c1.data(), soup.data(), vc, grid, m);
        jovsimd::sse2::SubCubes(c2.data(), soup.data(), vc, grid, m);
        ExpectSameBits(c1.ToVector(), c2.ToVector());

        constexpr int w = 7, h = 6;
        // Fresh anonymous pages read as zero, so these flags start out false without a loop.
        GuardedBuffer<bool> g1(w * h), g2(w * h);
        jovsimd::scalar::PointsUnder(g1.data(), w, h, soup.data(), vc, -0.5f, -1.0f, m);
        jovsimd::sse2::PointsUnder(g2.data(), w, h, soup.data(), vc, -0.5f, -1.0f, m);
        ExpectSameBits(g1.ToVector(), g2.ToVector());
        // Both routines add to one count, taken from the scalar results, which were just found
        // equal to the others.
        for (int i = 0; i < cells; ++i) marked += c1[i];
        for (int i = 0; i < w * h; ++i) marked += g1[i];
    }
    EXPECT_GT(marked, 100);
}

TEST(KernelEquivalence, IsInsideMatchesOnRandomPoints) {
    std::mt19937 rng(31);
    int inside = 0;
    // Starts with no triangles at all, where both builds must call each point outside.
    for (int tris = 0; tris <= 6; ++tris) {
        GuardedBuffer<float> soup(RandomFloats(rng, tris * 9, -2.0f, 2.0f));
        for (int k = 0; k < 40; ++k) {
            const std::vector<float> p = RandomFloats(rng, 2, -2.0f, 2.0f);
            // The count is in floats, nine per triangle, not in vertices as in the other soup
            // routines.
            const int expected = jovsimd::scalar::IsInside(p[0], p[1], soup.data(), tris * 9);
            EXPECT_EQ(expected, jovsimd::sse2::IsInside(p[0], p[1], soup.data(), tris * 9));
            inside += expected;
        }
    }
    // Of the 280 points tested, more than ten must lie inside, so that the match does not rest on
    // misses alone.
    EXPECT_GT(inside, 10);
}

}  // namespace

#endif  // JOVSIMD_HAVE_SSE2
