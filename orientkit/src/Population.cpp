/*
 * Fills the individuals with random bits, then decodes and measures each one at once, so that its
 * fitness belongs to its current bits.
 */
#include "Population.h"

#include "RandomSource.h"

namespace jov::orient {

void Population::Initialize(const std::string& modeText, const Points& modelPoints,
                            const Mat3& base) {
    mode = modeText;
    points = modelPoints;
    baseRotation = base;
    Randomize();
}

void Population::Randomize() {
    // One layout serves as the template for all; drawing strictly in order lets the same seed give
    // the same population.
    Individual layout;
    layout.SetLayout(mode);
    for (Individual& individual : individuals) {
        for (int& bit : layout.bits) bit = RandomSource::Next() % 2;
        individual = layout;
        individual.Decode();
        individual.fitness =
            ComputeFitness(mode, points, baseRotation, individual.angles, individual.extents);
    }
}

void Population::ReleaseGenes() {
    for (Individual& individual : individuals) {
        individual.bits.clear();
        individual.bits.shrink_to_fit();
    }
}

}  // namespace jov::orient
