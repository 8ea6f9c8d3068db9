#pragma once
// The three-angle genetic search: ten individuals, proportional selection with
// a tournament fill, two-point crossover, one-bit mutation, the best kept apart.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "OrientProgress.h"
#include "Population.h"

namespace jov::orient {

class GeneticAlgorithm {
  public:
    /// An empty search; Initialize makes it ready.
    GeneticAlgorithm() = default;

    /// Seeds the generator, takes the model's points and base rotation and
    /// draws the first population.
    void Initialize(const OrientModel& model, std::string mode);
    bool IsInitialized() const { return initialized_; }

    /// One generation is Select, Crossover, Mutate in this order.
    void Select();
    void Crossover();
    void Mutate();
    void Generation() { Select(), Crossover(), Mutate(); }

    /// Builds, initialises and runs a whole search: 1500 generations for
    /// "AutoPosition", 1000 otherwise, reporting 25..50 per cent to progress
    /// (stored for "AutoOrientation" only); a set flag ends it after that
    /// generation. The genes are released at the end.
    static GeneticAlgorithm Run(const OrientModel& model, const std::string& mode,
                                OrientProgressCallback progress);

    void ReleaseGenes();

    const Individual& Best() const { return best_; }
    const Population& Current() const { return current_; }
    const Population& Selected() const { return selected_; }
    const int* CopyCounts() const { return copyCounts_; }
    /// For tests: replaces the current population's fitness values.
    Population& MutableCurrent() { return current_; }

  private:
    /// Copies bits into individual index of the current population, decodes and
    /// measures it. A bit string measured before takes its earlier measure.
    void Evaluate(int index, const std::vector<int>& bits);
    int DrawOtherIndex(int a) const;

    Individual best_;
    double crossoverProbability_ = 0.8;
    double mutationProbability_ = 0.1;
    double fitnessSum_ = 0;
    double complementSum_ = 0;
    Population selected_;
    Population current_;
    std::string mode_;
    int copyCounts_[Population::kSize] = {};
    int size_ = Population::kSize;
    int length_ = 0;
    Points points_;
    // Fitness and extents by bit string (bit k of the key: bits[k] is 1).
    struct Measure {
        double fitness;
        std::array<double, 3> extents;
    };
    std::unordered_map<std::uint32_t, Measure> measured_;
    Mat3 baseRotation_ = Mat3::Identity();
    OrientProgressCallback progress_ = nullptr;
    bool initialized_ = false;
};

}  // namespace jov::orient
