/*
 * Checks the genetic search over turning angles one layer at a time: decoding bit strings,
 * measuring fitness, selection, whole generations, and the complete run with its progress
 * callback. A search is given a model and a mode, then Initialize makes the first population, and
 * Select, Crossover and Mutate work on it, or Generation does a full round. Lower fitness is
 * better throughout. The search draws from the shared RandomSource, so the fixture fixes its seed
 * to make each outcome repeatable.
 */
#include "GeneticAlgorithm.h"

#include <gtest/gtest.h>

#include <vector>

#include "RandomSource.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

// The seed override is global state, so TearDown clears it; otherwise the fixed seed would carry
// over into later tests in the same program.
struct GeneticSearch : ::testing::Test {
    void SetUp() override { RandomSource::SetSeedOverride(42u); }
    void TearDown() override { RandomSource::SetSeedOverride(std::nullopt); }
};

// Characters other than 0 and 1 are skipped, so a case can group its bits by angle with spaces.
std::vector<int> Bits(const char* text) {
    std::vector<int> bits;
    for (const char* c = text; *c; ++c)
        if (*c == '0' || *c == '1') bits.push_back(*c - '0');
    return bits;
}

TEST(Individual, DecodesLeastSignificantBitFirst) {
    struct Case {
        const char* mode;
        const char* bits;
        double x, y, z;  // degrees
    };
    // Each angle is low + value * range / (2^n - 1). AutoPosition uses 5, 5 and 6 bits over
    // 30..60, 30..60 and 0..90 degrees, AutoOrientation 6 bits each over 0..90. The group 01000
    // reads as 2, so it gives 30 + 2 * 30 / 31; 000001 reads as 32 and gives 90 * 32 / 63.
    const Case cases[] = {
        {"AutoPosition", "00000 00000 000000", 30, 30, 0},
        {"AutoPosition", "11111 11111 111111", 60, 60, 90},
        {"AutoPosition", "10000 00000 000000", 30 + 30.0 / 31, 30, 0},
        {"AutoPosition", "00000 01000 000001", 30, 30 + 60.0 / 31, 90.0 * 32 / 63},
        {"AutoOrientation", "111111 111111 111111", 90, 90, 90},
        {"AutoOrientation", "010000 000000 100000", 90.0 * 2 / 63, 0, 90.0 / 63},
    };
    for (const auto& c : cases) {
        Individual individual;
        individual.SetLayout(c.mode);
        // The layout made by SetLayout must match the case's length, as the bits are then replaced
        // as a whole before Decode.
        ASSERT_EQ(individual.bits.size(), Bits(c.bits).size()) << c.mode;
        individual.bits = Bits(c.bits);
        individual.Decode();
        EXPECT_NEAR(individual.angles[0], Degrees(c.x), 1e-12) << c.bits;
        EXPECT_NEAR(individual.angles[1], Degrees(c.y), 1e-12) << c.bits;
        EXPECT_NEAR(individual.angles[2], Degrees(c.z), 1e-12) << c.bits;
    }
    // A mode that is neither of the two gets no bits at all.
    Individual other;
    other.SetLayout("Other");
    EXPECT_TRUE(other.bits.empty());
}

// AutoOrientation measures the bare box volume, 10 * 20 * 30 = 6000, while AutoPosition measures
// the footprint with 10 added to each side. An unknown mode gives the constant 1.
TEST(Individual, FitnessByMode) {
    const Points box = test::SoupPoints(jov::testing::Box(0, 0, 0, 10, 20, 30));
    const double zero[3] = {0, 0, 0};
    double extents[3];
    EXPECT_DOUBLE_EQ(ComputeFitness("AutoOrientation", box, Mat3::Identity(), zero, extents), 6000);
    EXPECT_DOUBLE_EQ(extents[2], 30);
    // The positioning footprint acts after the base rotation.
    const Mat3 base = AxisRotation(0, kQuarterTurn);
    // The quarter turn about x swaps the 20 and 30 sides, so the footprint is (10 + 10) * (30 +
    // 10) = 800.
    EXPECT_NEAR(ComputeFitness("AutoPosition", box, base, zero, extents), 20 * 40, 1e-9);
    EXPECT_DOUBLE_EQ(ComputeFitness("Other", box, base, zero, extents), 1);
}

// With ten equal values of 100, S = 1000 and T = 10 * 900 = 9000, so each individual expects 900 /
// 9000 * 10 = 1 copy. That fills every slot and leaves no copies over, hence the counts of 0.
TEST_F(GeneticSearch, EqualFitnessGivesOneCopyEachWithoutTournament) {
    GeneticAlgorithm search;
    OrientModel model;  // no points: every footprint is (0 + 10) x (0 + 10)
    model.baseRotation.setIdentity();
    search.Initialize(model, "AutoPosition");
    for (const auto& individual : search.Current().individuals)
        EXPECT_DOUBLE_EQ(individual.fitness, 100);
    // The first draw after seeding with 7 is noted, then the seed is set again. Had Select drawn
    // even once, the next number would be a later one of the sequence.
    RandomSource::Seed(7);
    const int expectedDraw = RandomSource::Next();
    RandomSource::Seed(7);
    search.Select();
    EXPECT_EQ(RandomSource::Next(), expectedDraw) << "selection drew random numbers";
    for (int i = 0; i < Population::kSize; ++i) {
        EXPECT_EQ(search.CopyCounts()[i], 0);
        EXPECT_EQ(search.Selected().individuals[i].bits, search.Current().individuals[i].bits);
    }
}

// When every fitness is 0, both the sum and the shares are 0, so no proportional copies can be
// given out. The count of -1 marks individuals that got none, and the slots must still receive
// complete strings of 3 * 6 = 18 bits.
TEST_F(GeneticSearch, ZeroFitnessFillsEverySlotByTournament) {
    GeneticAlgorithm search;
    OrientModel model;  // no points: every box volume is 0
    model.baseRotation.setIdentity();
    search.Initialize(model, "AutoOrientation");
    // Of equal lowest values the first individual becomes the best.
    EXPECT_EQ(search.Best().bits, search.Current().individuals[0].bits);
    search.Select();
    for (int i = 0; i < Population::kSize; ++i) {
        EXPECT_EQ(search.CopyCounts()[i], -1);
        EXPECT_EQ(search.Selected().individuals[i].bits.size(), 18u);
    }
    // The later operators must also cope with a population of zero fitness and leave the best at
    // 0.
    search.Crossover();
    search.Mutate();
    EXPECT_DOUBLE_EQ(search.Best().fitness, 0);
}

TEST_F(GeneticSearch, ProportionalSelectionFavoursLowFitness) {
    GeneticAlgorithm search;
    OrientModel model;
    model.points = test::SoupPoints(jov::testing::Box(0, 0, 0, 10, 20, 30));
    model.baseRotation.setIdentity();
    search.Initialize(model, "AutoOrientation");
    const double fitness[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 100};
    auto& population = search.MutableCurrent();
    // Only the stored fitness is overwritten, so the shares follow from these numbers and not from
    // the box.
    for (int i = 0; i < 10; ++i) population.individuals[i].fitness = fitness[i];
    search.Select();
    // S = 109, T = 981: e_i = 108/981*10 = 1.1 for the nine, 0.09 for the last.
    EXPECT_EQ(search.CopyCounts()[9], -1);
    // The nine cheap individuals take one slot each; the tenth slot goes to a tournament, which
    // must not let the value 100 through.
    for (const auto& individual : search.Selected().individuals)
        EXPECT_DOUBLE_EQ(individual.fitness, 1);
}

TEST_F(GeneticSearch, BestNeverGetsWorseAndRunsAreRepeatable) {
    OrientModel model;
    model.points = test::SoupPoints(jov::testing::LShape(10, 4));
    model.baseRotation.setIdentity();
    GeneticAlgorithm search;
    search.Initialize(model, "AutoOrientation");
    double best = search.Best().fitness;
    for (int g = 0; g < 50; ++g) {
        search.Generation();
        // Best is kept across generations, so it may stay equal but must not rise, even when the
        // new population is worse.
        EXPECT_LE(search.Best().fitness, best);
        best = search.Best().fitness;
        for (const auto& individual : search.Current().individuals)
            EXPECT_GE(individual.fitness, best);
    }
    // Exact equality shows that the second run does not go on from where the first left the random
    // sequence: the override gives both the same start.
    const GeneticAlgorithm a = GeneticAlgorithm::Run(model, "AutoOrientation", nullptr);
    const GeneticAlgorithm b = GeneticAlgorithm::Run(model, "AutoOrientation", nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Best().angles[i], b.Best().angles[i]);
    EXPECT_EQ(a.Best().fitness, b.Best().fitness);
    EXPECT_LE(a.Best().fitness, 20.0 * 10 * 8 + 1e-9);  // its axis-aligned box
}

TEST_F(GeneticSearch, RepeatedBitStringsKeepTheirFreshMeasure) {
    // Measures taken again for bit strings seen before are those measured anew.
    const jov::testing::Soup shapes[] = {jov::testing::Bunny(1, 30, 20),
                                         jov::testing::HexNut(10, 4, 3, 6)};
    for (const auto& shape : shapes)
        for (const char* mode : {"AutoOrientation", "AutoPosition"}) {
            OrientModel model;
            model.points = test::SoupPoints(shape);
            // A base rotation off the axes makes the extents depend on rounding, so a stale or
            // differently computed measure would show in the exact comparisons below.
            model.baseRotation = AxisRotation(0, Degrees(20)) * AxisRotation(2, Degrees(35));
            GeneticAlgorithm search;
            search.Initialize(model, mode);
            for (int g = 0; g < 300; ++g) {
                search.Generation();
                for (const auto& individual : search.Current().individuals) {
                    double extents[3];
                    const double fitness = ComputeFitness(mode, model.points, model.baseRotation,
                                                          individual.angles, extents);
                    ASSERT_EQ(individual.fitness, fitness) << mode << " generation " << g;
                    for (int i = 0; i < 3; ++i) ASSERT_EQ(individual.extents[i], extents[i]);
                }
            }
        }
}

// The callbacks have no parameter for context, so they gather their reports here; each run that is
// checked must clear the list first.
std::vector<float> g_progress;
void RecordProgress(float percent, bool*) {
    g_progress.push_back(percent);
}
void CancelAtOnce(float percent, bool* cancel) {
    g_progress.push_back(percent);
    *cancel = true;
}

// The search covers the part from 25 to 50 percent of the whole job: 1000 reports, 25 / 1000 =
// 0.025 apart, from 25.025 up to 50.
TEST_F(GeneticSearch, RunReportsProgressOnlyWhenOrienting) {
    OrientModel model;
    model.points = test::SoupPoints(jov::testing::Tetrahedron(5));
    model.baseRotation.setIdentity();
    g_progress.clear();
    GeneticAlgorithm::Run(model, "AutoOrientation", RecordProgress);
    ASSERT_EQ(g_progress.size(), 1000u);
    EXPECT_FLOAT_EQ(g_progress.front(), 25.025f);
    EXPECT_FLOAT_EQ(g_progress.back(), 50.0f);

    g_progress.clear();
    GeneticAlgorithm::Run(model, "AutoPosition", RecordProgress);
    EXPECT_TRUE(g_progress.empty());

    g_progress.clear();
    // Cancelling at the first report ends the run after that one call, yet the result still holds
    // a measured best individual.
    const GeneticAlgorithm stopped = GeneticAlgorithm::Run(model, "AutoOrientation", CancelAtOnce);
    EXPECT_EQ(g_progress.size(), 1u);
    EXPECT_GT(stopped.Best().fitness, 0);
}

}  // namespace
}  // namespace jov::orient
