// The exported interface end to end, through the shared library and its
// header only, with the real hull library from the application folder.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "orientkit/Orientkit.h"
#include "testing/MeshFixtures.h"

namespace {

// The genetic search draws from a fixed seed in these tests.
const bool kSeedFixed = [] { return setenv("JOV_ORIENTKIT_SEED", "12345", 1) == 0; }();

using Matrix = std::array<float, 16>;

// Takes the sixteen floats by value, so a result can still be compared after later calls change or
// release the library's array. The pointer must not be null, so tests on Output assert that before
// copying.
Matrix Copy(const float* m) {
    Matrix out{};
    std::copy(m, m + 16, out.begin());
    return out;
}

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Centres the soup on its box centre, as the program does before orienting.
std::vector<float> Centred(jov::testing::Soup soup) {
    // The bounds start inverted, so the first corner on each axis replaces both. The floats run x,
    // y, z, x, y, z, which makes i % 3 the axis.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < soup.corners.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], soup.corners[i]);
        hi[i % 3] = std::max(hi[i % 3], soup.corners[i]);
    }
    // The shift needs the final bounds, hence a second pass. With x from 2 to 8 it subtracts 2 + 6
    // / 2 = 5, leaving -3 to 3.
    for (std::size_t i = 0; i < soup.corners.size(); ++i)
        soup.corners[i] -= lo[i % 3] + (hi[i % 3] - lo[i % 3]) / 2;
    return soup.corners;
}

// What one stepwise run leaves behind after its job is freed. The field steps holds the number at
// which OutSideTest first returned true, counted from 1, so 1 means that no further rotation had
// to be tried.
struct StepwiseResult {
    int triangles = 0;
    bool pca = false;
    int steps = 0;
    Matrix matrix{};
};

// The call sequence of the program's automatic orientation.
StepwiseResult OrientStepwise(const std::vector<float>& soup, const double plate[3]) {
    StepwiseResult r;
    r.triangles = Auto_Orientation(soup.data(), static_cast<int>(soup.size()), plate);
    // One call for each triangle that Auto_Orientation reported. The grouping has to be complete
    // before InitializeForNet, and a count of zero skips the loop.
    for (int i = 0; i < r.triangles; ++i) ConvexForNet(i);
    InitializeForNet();
    r.pca = IsPCA();
    // A principal axes job skips the whole genetic search, including its closing
    // InitializeOfGAForNet, and goes straight to MakeOrientationForNet.
    if (!r.pca) {
        const int g = GATimes();
        EXPECT_EQ(g, 1000);
        for (int i = 0; i < g; ++i) GAForNet(i);
        InitializeOfGAForNet();
    }
    MakeOrientationForNet();
    // The loop has no limit of its own and relies on OutSideTest returning true in the end. Step
    // numbers start at 1 and rise by one.
    int s = 1;
    while (!OutSideTest(s)) ++s;
    r.steps = s;
    // The matrix is copied while the job still exists; index 0 asks for the found rotation without
    // a further half turn.
    r.matrix = Copy(Orientation(0));
    Free();
    return r;
}

// Extents of the soup turned by the matrix (rows applied to column vectors),
// with the origin, as the library measures them.
std::array<double, 3> TurnedExtents(const std::vector<float>& soup, const Matrix& m) {
    // Starting from zero rather than from inverted bounds counts the origin as a point. Corners
    // with x from 2 to 5 would therefore measure 5, not 3.
    std::array<double, 3> lo{0, 0, 0}, hi{0, 0, 0};
    for (std::size_t i = 0; i + 2 < soup.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            // Row k of the matrix sits at 4k to 4k + 2. The fourth element of the row is left out,
            // so only the rotation is measured, and the sums run in double to keep rounding small.
            const double v = double(m[4 * k]) * soup[i] + double(m[4 * k + 1]) * soup[i + 1] +
                             double(m[4 * k + 2]) * soup[i + 2];
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

void ExpectRotationThatFits(const Matrix& m, const std::vector<float>& soup,
                            const double plate[3]) {
    // Rows of a rotation have length 1 and are perpendicular, so the product of row a with row b
    // must be 1 when a equals b and 0 otherwise.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int c = 0; c < 3; ++c) dot += double(m[4 * a + c]) * m[4 * b + c];
            EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-5);
        }
    // These elements must be exact, because a pure rotation carries no offset in the last column
    // or the last row.
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[15], 1);
    EXPECT_EQ(m[12], 0);
    // Each turned extent is held against the plate length of the same axis. The 1e-3 allows for
    // float rounding in the matrix and the soup.
    const auto e = TurnedExtents(soup, m);
    for (int k = 0; k < 3; ++k) EXPECT_LT(e[k], plate[k] + 1e-3) << "axis " << k;
}

// Shared by all the progress callbacks, which are plain functions and have no other place to keep
// their values. A test has to clear it before a run whose calls it wants to count.
std::vector<float> g_progress;
// Leaves the cancel flag untouched, so the run goes through to its end.
void Record(float percent, bool*) {
    g_progress.push_back(percent);
}
// Raises the flag on each call, not just once, so a run that clears it between stages is still
// told to stop.
void CancelAlways(float percent, bool* cancel) {
    g_progress.push_back(percent);
    *cancel = true;
}

TEST(OrientkitApi, WithoutAJobStepsDoNothingAndResultIsIdentity) {
    // The seed is set while the globals are initialised, before the first test runs. Without it
    // the exact matrix comparisons between separate runs would have no basis.
    ASSERT_TRUE(kSeedFixed);
    EXPECT_EQ(Copy(Orientation(0)), kIdentity);
    EXPECT_TRUE(OutSideTest(1));
    EXPECT_EQ(ConvexForNet(0), nullptr);
    EXPECT_FALSE(IsPCA());
    EXPECT_EQ(GATimes(), 0);
    // These calls have nothing to return; the test is that they come back without a job and that
    // the result afterwards is still the identity.
    InitializeForNet();
    GAForNet(0);
    InitializeOfGAForNet();
    MakeOrientationForNet();
    Free();
    EXPECT_EQ(Copy(Orientation(3)), kIdentity);
}

TEST(OrientkitApi, OrientsATiltedBoxStepByStepAndInOneCall) {
    jov::testing::Soup box = jov::testing::Box(0, 0, 0, 30, 20, 10);
    box.Transform(0.3f, 0.5f, 0.2f, 5, 5, 5);
    const std::vector<float> soup = Centred(box);
    const double plate[3] = {64, 40, 120};

    const StepwiseResult r = OrientStepwise(soup, plate);
    EXPECT_EQ(r.triangles, 12);
    EXPECT_FALSE(r.pca);
    EXPECT_EQ(r.steps, 1);  // the starting tilt already fits
    ExpectRotationThatFits(r.matrix, soup, plate);

    g_progress.clear();
    // Exact equality with the stepwise matrix holds only if both paths do the same arithmetic in
    // the same order and draw the same random numbers.
    const Matrix single =
        Copy(Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, Record));
    EXPECT_EQ(single, r.matrix);
    // Grouping 25 t / T, then 25 three times, the 1000 generations, 50 twice, 100.
    const std::size_t t = 12;
    // The total is 12 + 3 + 1000 + 2 + 1 = 1018 calls. It is asserted because the indexing below
    // would otherwise run past the end.
    ASSERT_EQ(g_progress.size(), t + 3 + 1000 + 2 + 1);
    // The grouping reports before each triangle counts as done: call 0 gives 0, call 6 gives 12.5
    // and call 11 about 22.9.
    for (std::size_t i = 0; i < t; ++i) EXPECT_FLOAT_EQ(g_progress[i], 25.0f / 12 * i);
    for (std::size_t i = t; i < t + 3; ++i) EXPECT_FLOAT_EQ(g_progress[i], 25);
    // Call 15 is the first generation and already counts itself: 25 + 25 * 1 / 1000 = 25.025. Call
    // 1014, the last generation, reaches 50.
    EXPECT_FLOAT_EQ(g_progress[t + 3], 25.025f);
    EXPECT_FLOAT_EQ(g_progress[t + 3 + 999], 50);
    EXPECT_FLOAT_EQ(g_progress[t + 1003], 50);
    EXPECT_FLOAT_EQ(g_progress[t + 1004], 50);
    EXPECT_FLOAT_EQ(g_progress.back(), 100);
    EXPECT_EQ(Copy(Orientation(0)), kIdentity) << "the single call leaves no job";

    // A null callback must run the same search, so reporting progress may not influence the
    // result.
    const Matrix nullCallback =
        Copy(Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr));
    EXPECT_EQ(nullCallback, r.matrix);
}

TEST(OrientkitApi, OrientsAnLShapeIntoATightVolume) {
    jov::testing::Soup part = jov::testing::LShape(20, 10);
    part.Transform(0.4f, -0.2f, 0.7f, 0, 0, 0);
    const std::vector<float> soup = Centred(part);
    const double plate[3] = {64, 40, 40};
    const StepwiseResult r = OrientStepwise(soup, plate);
    EXPECT_GT(r.triangles, 8);
    EXPECT_FALSE(r.pca);
    EXPECT_GT(r.steps, 1);  // the starting tilt does not fit; the search finds a rotation
    // Stays below 5832, so the loop ended on a rotation that fits before that step number was
    // reached.
    EXPECT_LT(r.steps, 5832);
    ExpectRotationThatFits(r.matrix, soup, plate);

    g_progress.clear();
    const Matrix single =
        Copy(Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, Record));
    EXPECT_EQ(single, r.matrix);
    // Step progress 50 + 8 s / 1000 for every step that did not finish.
    const auto steps = std::count_if(g_progress.begin(), g_progress.end(),
                                     [](float p) { return p > 50 && p < 100; });
    // The strict bounds leave out the stage calls at 50 and the closing 100. Step 1 reports
    // 50.008, and even step 5831 would report 96.648, so no step is missed. The step that fits
    // sends no such value, hence the minus one.
    EXPECT_EQ(steps, r.steps - 1);
    // Sorted order permits equal neighbours, which the repeated 25 and 50 need.
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
}

TEST(OrientkitApi, LargeHullsTakeThePrincipalAxes) {
    jov::testing::Soup ellipsoid = jov::testing::SphereWithTriangles(10, 30000);
    // Steps over whole corners, so only x is stretched. The unequal axes give the shape a clear
    // longest direction before it is tilted.
    for (std::size_t i = 0; i < ellipsoid.corners.size(); i += 3)
        ellipsoid.corners[i] *= 3;  // 60 x 20 x 20
    ellipsoid.Transform(0.5f, 0.3f, 0.2f, 0, 0, 0);
    const std::vector<float> soup = Centred(ellipsoid);
    const double plate[3] = {128, 128, 200};
    const StepwiseResult r = OrientStepwise(soup, plate);
    EXPECT_TRUE(r.pca);
    ExpectRotationThatFits(r.matrix, soup, plate);
    // The single call must choose the principal axes branch as well, or its matrix would differ
    // from the stepwise one.
    const Matrix single =
        Copy(Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr));
    EXPECT_EQ(single, r.matrix);
}

// The orientation calls let the runtime use fewer threads on a busy machine
// and give the caller's setting back, whichever it was.
TEST(OrientkitApi, OrientationLeavesTheCallersThreadSettingAsItWas) {
    const std::vector<float> soup = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const double plate[3] = {128, 128, 200};
    // The setting outlives this test, so it is saved here and put back at the end for the tests
    // that follow.
    const int before = omp_get_dynamic();
    // Both values are needed: a call that simply left the setting at 0 or at 1 would pass with one
    // of them.
    for (int dynamic : {0, 1}) {
        omp_set_dynamic(dynamic);
        Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr);
        EXPECT_EQ(omp_get_dynamic(), dynamic);
        // The stepwise path is checked separately, since there the setting has to survive a whole
        // series of calls and not just one.
        OrientStepwise(soup, plate);
        EXPECT_EQ(omp_get_dynamic(), dynamic);
    }
    omp_set_dynamic(before);
}

TEST(OrientkitApi, ResultsAccumulateHalfTurnsAndSurviveFree) {
    const std::vector<float> soup = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const double plate[3] = {64, 40, 120};
    const int n = Auto_Orientation(soup.data(), static_cast<int>(soup.size()), plate);
    for (int i = 0; i < n; ++i) ConvexForNet(i);
    InitializeForNet();
    // GATimes is asked again on each pass, so its answer must not change while generations run.
    for (int i = 0; i < GATimes(); ++i) GAForNet(i);
    InitializeOfGAForNet();
    MakeOrientationForNet();
    for (int s = 1; !OutSideTest(s); ++s) {
    }
    const Matrix r0 = Copy(Orientation(0));
    // Index 1 turns the held rotation by 180 degrees about x, which multiplies it by diag(1, -1,
    // -1) from the left. A row 1 of (0.6, 0.8, 0) becomes (-0.6, -0.8, 0), while row 0 stays.
    const Matrix r1 = Copy(Orientation(1));
    // Rx(180) R: rows 1 and 2 change sign.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(r1[c], r0[c], 1e-6);
        EXPECT_NEAR(r1[4 + c], -r0[4 + c], 1e-6);
        EXPECT_NEAR(r1[8 + c], -r0[8 + c], 1e-6);
    }
    // The second half turn about the same axis completes 360 degrees. The raw pointer is kept on
    // purpose, without Copy, because the values are read only after Free.
    const float* kept = Orientation(1);  // back to R
    Free();
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(kept[k], r0[k], 1e-6);
}

// Each index keeps its own array until a new job starts.
TEST(OrientkitApi, EachResultIndexKeepsItsOwnArrayUntilANewJob) {
    const std::vector<float> soup = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const double plate[3] = {64, 40, 120};
    const int n = Auto_Orientation(soup.data(), static_cast<int>(soup.size()), plate);
    for (int i = 0; i < n; ++i) ConvexForNet(i);
    InitializeForNet();
    for (int i = 0; i < GATimes(); ++i) GAForNet(i);
    InitializeOfGAForNet();
    MakeOrientationForNet();
    for (int s = 1; !OutSideTest(s); ++s) {
    }
    // Pointers and copies are gathered side by side, so that a later call or Free writing into an
    // earlier array shows up as a difference.
    std::vector<const float*> arrays;
    std::vector<Matrix> values;
    // An index past the usual turns and a negative one must also get an array of their own.
    for (int i : {0, 1, 2, 3, -1}) {
        arrays.push_back(Orientation(i));
        values.push_back(Copy(arrays.back()));
    }
    Free();
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        // Comparing with the earlier entries only covers each pair once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(arrays[i], arrays[j]);
        EXPECT_EQ(Copy(arrays[i]), values[i]) << "index " << i;
    }
    EXPECT_NE(values[0], values[1]);
}

TEST(OrientkitApi, CancelAtEveryCallGivesIdentityAndNoJob) {
    const std::vector<float> soup = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const double plate[3] = {64, 40, 120};
    g_progress.clear();
    const float* m =
        Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, CancelAlways);
    EXPECT_EQ(Copy(m), kIdentity);
    // Raising the flag from the very first call does not end the reports there: they go on to 50,
    // but the closing 100 is never sent.
    EXPECT_EQ(g_progress.back(), 50);
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100.0f), 0);
    EXPECT_EQ(Copy(Orientation(0)), kIdentity);
}

// Cancels only at callback number g_cancelAt (counted from 0).
std::size_t g_cancelAt = 0;
// The size is read before the value is added, so it equals the number of the current call, counted
// from 0. This works only if g_progress was cleared before the run.
void CancelOnce(float percent, bool* cancel) {
    if (g_progress.size() == g_cancelAt) *cancel = true;
    g_progress.push_back(percent);
}

TEST(OrientkitApi, AStopAtOneStageCallbackGivesIdentityNotAZeroMatrix) {
    const std::vector<float> soup = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const double plate[3] = {64, 40, 120};
    // 12 grouping calls and 25 three times: the job's own 25 is call 14; the
    // genetic branch's 50 follows the 1000 generations (call 1015).
    for (const std::size_t at : {std::size_t{14}, std::size_t{1015}}) {
        // Clearing also resets the call count that CancelOnce compares with g_cancelAt.
        g_progress.clear();
        g_cancelAt = at;
        const float* m =
            Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, CancelOnce);
        EXPECT_EQ(Copy(m), kIdentity) << "stop at call " << at;
        EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100.0f), 0) << at;
        EXPECT_EQ(Copy(Orientation(0)), kIdentity) << "no job left after a stop at " << at;
    }
    // A stop at a generation only ends the search early: the result is a rotation.
    g_progress.clear();
    // Calls 15 to 1014 are the generations, so call 20 falls in the sixth of them.
    g_cancelAt = 20;
    const Matrix early = Copy(
        Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, CancelOnce));
    ExpectRotationThatFits(early, soup, plate);
    EXPECT_FLOAT_EQ(g_progress.back(), 100);
}

TEST(OrientkitApi, AFreshJobReplacesTheOldOne) {
    const std::vector<float> box = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    const std::vector<float> tetra = Centred(jov::testing::Tetrahedron(10));
    const double plate[3] = {64, 40, 120};
    // No Free stands between these calls: each new job has to discard the previous one itself. The
    // returned counts, 12, 4 and 0, show which soup is held.
    EXPECT_EQ(Auto_Orientation(box.data(), static_cast<int>(box.size()), plate), 12);
    EXPECT_EQ(Auto_Orientation(tetra.data(), static_cast<int>(tetra.size()), plate), 4);
    EXPECT_EQ(Auto_Orientation(nullptr, 0, plate), 0);
    // The empty job has no triangles to group, and the genetic search is left out, yet the
    // remaining steps must still cope with zero points.
    InitializeForNet();
    MakeOrientationForNet();
    EXPECT_TRUE(OutSideTest(1));  // no points: fits at once
    Free();
}

TEST(OrientkitApi, PositioningCallsOutOfOrderDoNothingHarmful) {
    const std::vector<float> a = jov::testing::Box(0, 0, 0, 20, 10, 5).corners;
    // The 20 x 10 footprint cannot fit on a 10 x 10 plate, which is why the area is expected to be
    // outside further down.
    const double tiny[3] = {10, 10, 100};
    InputModel(a.data(), static_cast<int>(a.size()));
    InputModel(a.data(), static_cast<int>(a.size()));
    Auto_PositionForNet(tiny);
    // Areas must be set up in the order of the models. After this block only area 0 exists,
    // although two models were put in.
    OccupyAreaInitialize(1);  // before model 0: ignored
    OccupyAreaInitialize(0);
    OccupyAreaInitialize(0);  // twice: ignored
    OccupyAreaInitialize(7);
    EXPECT_TRUE(IsOccupyAreaOutside());
    OccupyAreaAdjustAngle(0, 1);
    OccupyAreaAdjustAngle(1, 1);  // no second area: nothing
    OccupyAreaAdjustAngle(-1, 2);
    Position();
    EXPECT_TRUE(Execution(0));
    // The second model never got an area, so it has nothing to place and Output gives null for it
    // as well.
    EXPECT_FALSE(Execution(1));
    MakeMatrix4s();
    EXPECT_NE(Output(0), nullptr);
    EXPECT_EQ(Output(1), nullptr);
    PositionFree();
}

TEST(OrientkitApi, PositionsModelsStepByStepAndInOneCall) {
    const std::vector<float> a = jov::testing::Box(0, 0, 0, 20, 10, 5).corners;
    const std::vector<float> b = jov::testing::Box(0, 0, 0, 15, 15, 5).corners;
    const double plate[3] = {130, 80, 100};
    InputModel(a.data(), static_cast<int>(a.size()));
    InputModel(b.data(), static_cast<int>(b.size()));
    Auto_PositionForNet(plate);
    OccupyAreaInitialize(0);
    OccupyAreaInitialize(1);
    EXPECT_FALSE(IsOccupyAreaOutside());
    EXPECT_FALSE(OccupyAreaIsContinue());
    Position();
    EXPECT_TRUE(Execution(0));
    EXPECT_TRUE(Execution(1));
    // Index 2 is one past the last model; false is how the caller learns that there are no more.
    EXPECT_FALSE(Execution(2));
    // Placing alone yields no matrices. They exist only from MakeMatrix4s until PositionFree.
    EXPECT_EQ(Output(0), nullptr);
    MakeMatrix4s();
    std::vector<Matrix> stepwise;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Output(i), nullptr);
        stepwise.push_back(Copy(Output(i)));
        // Element 12 must lie strictly inside the plate's first length of 130.
        EXPECT_GT(stepwise.back()[12], 0);
        EXPECT_LT(stepwise.back()[12], 130);
    }
    EXPECT_EQ(Output(2), nullptr);
    PositionFree();
    // Unlike the orientation results, which outlive Free, the position results are gone after
    // PositionFree.
    EXPECT_EQ(Output(0), nullptr);

    const float* meshes[] = {a.data(), b.data()};
    // The counts are numbers of floats, nine for each triangle, and stand in the same order as the
    // mesh pointers.
    const int counts[] = {static_cast<int>(a.size()), static_cast<int>(b.size())};
    const float* const* single = Auto_PositionForQT(meshes, plate, counts, 2, nullptr);
    ASSERT_NE(single, nullptr);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Copy(single[i]), stepwise[static_cast<std::size_t>(i)]);
    // With no models there is nothing to return, so the result is null rather than an empty list.
    EXPECT_EQ(Auto_PositionForQT(meshes, plate, counts, 0, nullptr), nullptr);
}

// A soup with one triangle of NaN corners, as a damaged STL file gives: the
// hull leaves those points out, so every path gives the result of the soup
// without that triangle (the hull library crashed on such clouds before).
TEST(OrientkitApi, ATriangleOfNaNCornersChangesNoResult) {
    const std::vector<float> clean = Centred(jov::testing::Box(0, 0, 0, 30, 20, 10));
    std::vector<float> damaged = clean;
    // Nine floats make one triangle of three corners. They are added after centring, so the valid
    // corners are the same numbers in both soups.
    damaged.insert(damaged.end(), 9, std::nanf(""));
    const double plate[3] = {64, 40, 120};
    // One NaN among the sixteen elements is enough to fail, because isfinite rejects both NaN and
    // infinity.
    const auto finite = [](const Matrix& m) {
        return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
    };

    const StepwiseResult expected = OrientStepwise(clean, plate);
    const StepwiseResult stepwise = OrientStepwise(damaged, plate);
    EXPECT_EQ(stepwise.triangles, expected.triangles);
    EXPECT_EQ(stepwise.matrix, expected.matrix);
    const Matrix single = Copy(
        Auto_OrientationForQT(damaged.data(), static_cast<int>(damaged.size()), plate, 0, nullptr));
    EXPECT_EQ(single, expected.matrix);

    // The damaged soup comes first, so a fault in its area would also disturb the placing of the
    // model after it.
    const float* meshes[] = {damaged.data(), clean.data()};
    const int counts[] = {static_cast<int>(damaged.size()), static_cast<int>(clean.size())};
    const double wide[3] = {130, 80, 100};
    InputModel(meshes[0], counts[0]);
    InputModel(meshes[1], counts[1]);
    Auto_PositionForNet(wide);
    OccupyAreaInitialize(0);
    OccupyAreaInitialize(1);
    IsOccupyAreaOutside();
    Position();
    EXPECT_TRUE(Execution(0));
    EXPECT_TRUE(Execution(1));
    MakeMatrix4s();
    std::vector<Matrix> stepwiseOut;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Output(i), nullptr);
        stepwiseOut.push_back(Copy(Output(i)));
        EXPECT_TRUE(finite(stepwiseOut.back())) << i;
    }
    PositionFree();
    const float* const* out = Auto_PositionForQT(meshes, wide, counts, 2, nullptr);
    ASSERT_NE(out, nullptr);
    // The arrays are compared before the next single call, so nothing depends on them staying
    // valid through it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Copy(out[i]), stepwiseOut[static_cast<std::size_t>(i)]);
    const float* cleanMeshes[] = {clean.data(), clean.data()};
    const int cleanCounts[] = {counts[1], counts[1]};
    // The same pair without the NaN triangle gives the reference. Equality here ties the clean
    // result to both damaged paths, since those were already found equal.
    const float* const* expectedOut =
        Auto_PositionForQT(cleanMeshes, wide, cleanCounts, 2, nullptr);
    ASSERT_NE(expectedOut, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Copy(expectedOut[i]), stepwiseOut[static_cast<std::size_t>(i)]);
}

}  // namespace
