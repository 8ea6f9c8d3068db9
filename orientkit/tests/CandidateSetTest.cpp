/*
 * Checks how triangles are grouped by normal into candidates, and that the shortcut comparison
 * with one agrees with real rounding. Triangles go into set.model, ComputeNormals runs once,
 * Classify takes the triangles in index order, and BuildCandidateMatrix then reduces the normals
 * to one column per candidate. The tableLimit field chooses between two ways of grouping that give
 * different results for nearly parallel and zero-area triangles, so several tests run with both.
 * The table's grouping is compared with a plain quadratic scan over generated meshes.
 */
#include "CandidateSet.h"
#include "Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <random>

#include <limits>

#include <cmath>

#include "IrregularMeshes.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

// A thin triangle whose normal is tilted by deg degrees about the x axis from +z.
Triangle TiltedTriangle(double deg, double shift) {
    // The shift runs along x, the axis of the tilt, so it moves the triangle without changing its
    // normal.
    const Mat3 r = AxisRotation(0, Degrees(deg));
    return Triangle{{r * Vec3(shift, 0, 0), r * Vec3(shift + 1, 0, 0), r * Vec3(shift, 1, 0)}};
}

std::vector<Triangle> SoupTriangles(const jov::testing::Soup& soup) {
    const Points p = test::SoupPoints(soup);
    std::vector<Triangle> out;
    // The bound 3 * t + 2 leaves out a last group of fewer than three corners.
    for (Eigen::Index t = 0; 3 * t + 2 < p.cols(); ++t)
        out.push_back(Triangle{{p.col(3 * t), p.col(3 * t + 1), p.col(3 * t + 2)}});
    return out;
}

// Keeps the order the set needs: Classify works from the normals of ComputeNormals, and the matrix
// comes last because it replaces the normals per triangle.
void ClassifyAll(CandidateSet& set) {
    set.ComputeNormals();
    for (int t = 0; t < static_cast<int>(set.model.triangles.size()); ++t) set.Classify(t);
    set.BuildCandidateMatrix();
}

TEST(CandidateSet, CubeHasSixPlanesInHullOrder) {
    // A limit of 0 keeps the table from being built, so the second round takes the other path.
    for (int limit : {CandidateSet::kTableLimit, 0}) {
        CandidateSet set;
        set.tableLimit = limit;
        set.model.triangles = SoupTriangles(jov::testing::Box(0, 0, 0, 1, 1, 1));
        set.ComputeNormals();
        EXPECT_EQ(set.tableBuilt, limit > 0);
        std::vector<Vec3> openers;
        for (int t = 0; t < 12; ++t) {
            set.Classify(t);
            // The normal is copied now, because after BuildCandidateMatrix column t no longer
            // belongs to triangle t.
            if (set.newCandidate) openers.push_back(set.model.normals.col(t));
        }
        set.BuildCandidateMatrix();
        ASSERT_EQ(set.keyList.size(), 6u);
        ASSERT_EQ(set.model.normals.cols(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Vec3(set.model.normals.col(i)), openers[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(set.model.normals.col(i).norm(), 1, 1e-12);
    }
}

TEST(CandidateSet, NearlyParallelNormalsJoinWithTheTableOnly) {
    struct Case {
        std::vector<double> tilts;
        int limit;
        std::size_t candidates;
    };
    // Two normals join when their product reaches 0.9995, which is an angle of about 1.81 degrees.
    // The cosine of 1.5 degrees is 0.99966 and joins; that of 2 degrees is 0.99939 and does not,
    // so in the third case the last triangle misses the first but matches the second.
    const Case cases[] = {
        {{0, 1.5}, CandidateSet::kTableLimit, 1},
        {{0, 1.5}, 0, 2},
        {{0, 1, 2}, CandidateSet::kTableLimit, 1},  // c matches b, not a, and joins a's plane
        {{0, 3}, CandidateSet::kTableLimit, 2},
    };
    for (const auto& c : cases) {
        CandidateSet set;
        set.tableLimit = c.limit;
        for (std::size_t i = 0; i < c.tilts.size(); ++i)
            set.model.triangles.push_back(TiltedTriangle(c.tilts[i], 5.0 * i));
        ClassifyAll(set);
        EXPECT_EQ(set.keyList.size(), c.candidates) << c.tilts.size() << " limit " << c.limit;
    }
}

TEST(CandidateSet, ZeroAreaTrianglesOpenPlanesOfTheirOwnWithTheTable) {
    const Triangle flat{{Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)}};
    for (int limit : {CandidateSet::kTableLimit, 0}) {
        CandidateSet set;
        set.tableLimit = limit;
        set.model.triangles = {flat, flat, flat};
        ClassifyAll(set);
        // With the table a zero-area triangle does not match even an identical one, as its
        // normal's product with itself does not round to one. Without it the three share one key.
        EXPECT_EQ(set.keyList.size(), limit > 0 ? 3u : 1u);
    }
}

// The table path's rule triangle by triangle: the first earlier triangle
// whose normal's product rounds to one gives its candidate, else a new one.
std::vector<int> CandidatesByScan(const Points& normals) {
    // The value -1 marks a triangle that has no candidate yet.
    std::vector<int> candidate(static_cast<std::size_t>(normals.cols()), -1);
    int opened = 0;
    for (int t = 0; t < static_cast<int>(normals.cols()); ++t) {
        const auto b = normals.col(t);
        for (int j = 0; j < t; ++j) {
            const auto a = normals.col(j);
            // A not-a-number product fails both bounds of the comparison, so such a triangle
            // matches nothing and opens its own candidate.
            if (RoundsToOneAtThousandths(a[0] * b[0] + a[1] * b[1] + a[2] * b[2])) {
                // Takes the candidate of j rather than j itself, so tilts of 0, 1 and 2 degrees
                // give 0, 0, 0 although the last matches only the second.
                candidate[static_cast<std::size_t>(t)] = candidate[static_cast<std::size_t>(j)];
                break;
            }
        }
        if (candidate[static_cast<std::size_t>(t)] < 0)
            candidate[static_cast<std::size_t>(t)] = opened++;
    }
    return candidate;
}

// Normals a little apart around +z and around a cell corner, zero-area and
// not-a-number triangles among them.
std::vector<Triangle> NearlyParallelCluster() {
    std::vector<Triangle> out;
    // The fixed seed gives the same sequence of random numbers on every run.
    std::mt19937 random(5);
    // Tilts of up to 2.5 degrees either way put many pairs close to the joining angle of 1.81
    // degrees, on both sides of it.
    std::uniform_real_distribution<double> tilt(-2.5, 2.5);
    const Vec3 nan(std::nan(""), 0, 0);
    for (int i = 0; i < 3000; ++i) {
        const Mat3 r =
            AxisRotation(0, Degrees(tilt(random))) * AxisRotation(1, Degrees(tilt(random)));
        // Turning +z by 54.7 degrees about x and then 45 about z gives about (0.577, -0.577,
        // 0.578), three components of nearly equal size.
        const Mat3 base = i % 2
                              ? Mat3(AxisRotation(2, Degrees(45)) * AxisRotation(0, Degrees(54.7)))
                              : Mat3::Identity();
        const Triangle t{
            {base * r * Vec3(0, 0, 0), base * r * Vec3(1, 0, 0), base * r * Vec3(0, 1, 0)}};
        out.push_back(t);
        if (i % 500 == 0) out.push_back(Triangle{{Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)}});
        if (i % 700 == 0) out.push_back(Triangle{{nan, Vec3(1, 0, 0), Vec3(0, 1, 0)}});
    }
    return out;
}

TEST(CandidateSet, TablePathJoinsTheFirstMatchLikeTheScan) {
    const std::vector<Triangle> fixtures[] = {
        NearlyParallelCluster(),
        SoupTriangles(test::NoisySphere(30, 9'000)),
        SoupTriangles(jov::testing::Torus(30, 8, 60, 30)),
        SoupTriangles(jov::testing::Bunny(1, 40, 30)),
        SoupTriangles(jov::testing::SubdividedBox(40, 30, 20, 20)),
    };
    for (const auto& triangles : fixtures) {
        // A larger fixture would not build the table, and the comparison below would then concern
        // the other path.
        ASSERT_LE(triangles.size(), static_cast<std::size_t>(CandidateSet::kTableLimit));
        CandidateSet set;
        set.model.triangles = triangles;
        set.ComputeNormals();
        ASSERT_TRUE(set.tableBuilt);
        // The scan needs one normal per triangle, which the model holds only until
        // BuildCandidateMatrix; this test does not call it.
        const std::vector<int> expected = CandidatesByScan(set.model.normals);
        std::vector<int> got;
        for (int t = 0; t < static_cast<int>(triangles.size()); ++t) {
            set.Classify(t);
            got.push_back(set.currentCandidate);
        }
        EXPECT_EQ(got, expected) << triangles.size() << " triangles";
        // The scan numbers candidates from 0 without gaps, so the highest number plus one is their
        // count.
        EXPECT_EQ(set.keyList.size(), static_cast<std::size_t>(
                                          *std::max_element(expected.begin(), expected.end()) + 1));
    }
}

TEST(CandidateSet, TableModeEndsAtTheLimit) {
    // The limit is inclusive: 10000 triangles still use the table and 10001 do not.
    for (int count : {10000, 10001}) {
        CandidateSet set;
        set.model.triangles.assign(static_cast<std::size_t>(count), TiltedTriangle(0, 0));
        set.ComputeNormals();
        EXPECT_EQ(set.tableBuilt, count <= 10000) << count;
    }
}

TEST(Rounding, RoundsToOneAtThousandthsAsTheRoundingDoes) {
    std::vector<double> values = {1.0,       0.9995,       1.0005,
                                  0.9994999, 1.0004999,    -1.0,
                                  0.0,       std::nan(""), std::numeric_limits<double>::infinity(),
                                  1e300};
    for (double edge : {0.9995, 1.0005, 999.5 / 1000.0, 1000.5 / 1000.0})
        for (double v = edge, k = 0; k < 4; ++k) {
            values.push_back(v);
            // Steps towards 1, upwards from 0.9995 and downwards from 1.0005, so both neighbours
            // of each edge are covered as v itself moves down.
            values.push_back(std::nextafter(v, 2.0 - v));
            v = std::nextafter(v, 0.0);
        }
    std::mt19937 random(3);
    // The range reaches past both edges, 0.9995 and 1.0005, so both answers occur.
    std::uniform_real_distribution<double> near(0.998, 1.002);
    for (int i = 0; i < 100000; ++i) values.push_back(near(random));
    for (double v : values)
        EXPECT_EQ(RoundsToOneAtThousandths(v), RoundTo(v, 1000.0) == 1.0) << std::hexfloat << v;
}

}  // namespace
}  // namespace jov::orient
