/*
 * Moves individuals between two populations: Select fills selected_ from current_, Crossover
 * writes current_ anew from selected_, and Mutate changes current_ in place and updates best_. The
 * three run in this order because each works on what the step before it wrote. Changed bit strings
 * get their angles and fitness through Evaluate, which looks in measured_ first. Run carries a
 * search from Initialize to ReleaseGenes and returns it with best_ intact.
 */
#include "GeneticAlgorithm.h"

#include <cmath>

#include "RandomSource.h"

namespace jov::orient {

void GeneticAlgorithm::Initialize(const OrientModel& model, std::string mode) {
    RandomSource::SeedForSearch();
    // The keys hold the bits alone, not the mode, points or base rotation, so measures of an
    // earlier model would be taken for this one's.
    measured_.clear();
    mode_ = std::move(mode);
    points_ = model.points;
    baseRotation_ = model.baseRotation;
    current_.Initialize(mode_, points_, baseRotation_);
    int lowest = 0;
    for (int i = 1; i < size_; ++i)
        if (current_.individuals[i].fitness < current_.individuals[lowest].fitness) lowest = i;
    best_ = current_.individuals[lowest];
    // With length 0 Crossover only copies parents and Mutate changes no bits.
    length_ = best_.length;
    selected_.mode = mode_;
    initialized_ = true;
}

// Redraws until the index differs from a, so size_ must be at least 2 or the loop would not end.
int GeneticAlgorithm::DrawOtherIndex(int a) const {
    int b;
    do b = RandomSource::NextIndex(size_);
    while (b == a);
    return b;
}

// Low fitness is good, so an individual's share is the sum less its own fitness. With three
// individuals of fitness 1, 2, 3 the shares are 5, 4, 3 of 12, the expected copies 1.25, 1.0,
// 0.75. The third is culled and its place goes to the first, which alone has a surplus: two copies
// of the first, one of the second.
void GeneticAlgorithm::Select() {
    const auto& p = current_.individuals;
    fitnessSum_ = 0;
    for (int i = 0; i < size_; ++i) fitnessSum_ += p[i].fitness;
    complementSum_ = 0;
    for (int i = 0; i < size_; ++i) complementSum_ += fitnessSum_ - p[i].fitness;

    // All fitness values zero: nobody earns a proportional copy, every slot
    // goes to a tournament (and nothing is divided by the zero sum).
    const bool proportional = complementSum_ != 0 && std::isfinite(complementSum_);
    double expected[Population::kSize];
    double rest = 0;
    int culled = 0;
    for (int i = 0; i < size_; ++i) {
        expected[i] = proportional ? (fitnessSum_ - p[i].fitness) / complementSum_ * size_ : 0.0;
        if (!(expected[i] >= 1.0)) {
            copyCounts_[i] = -1;
            ++culled;
        } else {
            copyCounts_[i] = 0;
            rest += expected[i] - 1;
        }
    }
    // Counts here are copies beyond the first. A zero rest means that no survivor has a surplus,
    // and the test avoids dividing zero by zero.
    for (int i = 0; i < size_; ++i)
        if (copyCounts_[i] >= 0)
            copyCounts_[i] =
                rest == 0 ? 0 : static_cast<int>(std::round((expected[i] - 1) / rest * culled));

    int slot = 0;
    for (int i = 0; i < size_ && slot < size_; ++i) {
        if (copyCounts_[i] < 0) continue;
        const int free = size_ - slot;
        // Rounding can hand out more copies than there are slots. With slot at 8 of ten, a count
        // of 3 is cut to 1, and the loop below writes two.
        if (copyCounts_[i] > free - 1) copyCounts_[i] = free - 1;
        for (int k = 0; k <= copyCounts_[i]; ++k) selected_.individuals[slot++] = p[i];
    }
    while (slot < size_) {
        const int a = RandomSource::NextIndex(size_);
        const int b = DrawOtherIndex(a);
        selected_.individuals[slot++] = p[a].fitness < p[b].fitness ? p[a] : p[b];
    }
}

// The individual must already carry its layout, since Decode reads its widths, steps and offsets.
void GeneticAlgorithm::Evaluate(int index, const std::vector<int>& bits) {
    Individual& individual = current_.individuals[index];
    individual.bits = bits;
    individual.Decode();
    // The measure depends on the angles alone, and they on which bits are 1.
    const bool keyed = bits.size() <= 32;
    // Bits 1, 0, 1 give key 5. The length is not part of the key, which works because the bit
    // strings of one search are equally long.
    std::uint32_t key = 0;
    for (std::size_t k = 0; k < bits.size() && keyed; ++k)
        key |= static_cast<std::uint32_t>(bits[k] == 1) << k;
    if (keyed) {
        if (const auto it = measured_.find(key); it != measured_.end()) {
            individual.fitness = it->second.fitness;
            for (int i = 0; i < 3; ++i) individual.extents[i] = it->second.extents[i];
            return;
        }
    }
    individual.fitness =
        ComputeFitness(mode_, points_, baseRotation_, individual.angles, individual.extents);
    if (keyed)
        measured_.emplace(
            key, Measure{individual.fitness,
                         {individual.extents[0], individual.extents[1], individual.extents[2]}});
}

// Parents are read from selected_ and children written to current_, so a parent can be drawn again
// after its slot number has been overwritten.
void GeneticAlgorithm::Crossover() {
    for (int i = 0; i + 1 < size_; i += 2) {
        const int a = RandomSource::NextIndex(size_);
        const int b = DrawOtherIndex(a);
        const Individual& parentA = selected_.individuals[a];
        const Individual& parentB = selected_.individuals[b];
        if (RandomSource::NextProbability() > crossoverProbability_ || length_ <= 0) {
            current_.individuals[i] = parentA;
            current_.individuals[i + 1] = parentB;
            continue;
        }
        int c1, c2;
        // With length 1 both cuts are 0 at every draw, hence the length test. Cuts 3 and 6 swap
        // bits 3, 4 and 5; a first cut not below the second swaps nothing.
        do {
            c1 = RandomSource::NextIndex(length_);
            c2 = RandomSource::NextIndex(length_);
        } while (c1 == 0 && c2 == 0 && length_ > 1);
        std::vector<int> child1 = parentA.bits, child2 = parentB.bits;
        for (int k = c1;
             k < c2 && k < static_cast<int>(child1.size()) && k < static_cast<int>(child2.size());
             ++k)
            std::swap(child1[k], child2[k]);
        // The children take the parents' layout before their bits are set.
        current_.individuals[i] = parentA;
        current_.individuals[i + 1] = parentB;
        Evaluate(i, child1);
        Evaluate(i + 1, child2);
    }
}

// Compares each individual with best_, mutated or not, because this is also where the children of
// Crossover are first judged.
void GeneticAlgorithm::Mutate() {
    for (int i = 0; i < size_; ++i) {
        Individual& individual = current_.individuals[i];
        if (RandomSource::NextProbability() <= mutationProbability_ && length_ > 0) {
            std::vector<int> bits = individual.bits;
            const int k = RandomSource::NextIndex(length_);
            if (k < static_cast<int>(bits.size())) bits[k] = 1 - bits[k];
            Evaluate(i, bits);
        }
        if (best_.fitness > individual.fitness) best_ = individual;
    }
}

void GeneticAlgorithm::ReleaseGenes() {
    ReleaseStorage(measured_);
    selected_.ReleaseGenes();
    current_.ReleaseGenes();
}

GeneticAlgorithm GeneticAlgorithm::Run(const OrientModel& model, const std::string& mode,
                                       OrientProgressCallback progress) {
    GeneticAlgorithm search;
    search.Initialize(model, mode);
    if (mode == "AutoOrientation") search.progress_ = progress;
    const int generations = mode == "AutoPosition" ? 1500 : 1000;
    int g = 0;
    bool cancel = false;
    do {
        search.Generation();
        ++g;
        if (search.progress_) {
            search.progress_(
                25.0f / static_cast<float>(generations) * static_cast<float>(g) + 25.0f, &cancel);
        }
    } while (g < generations && !cancel);
    search.ReleaseGenes();
    return search;
}

}  // namespace jov::orient
