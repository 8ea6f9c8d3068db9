#pragma once
// Ten individuals of the genetic search and the model they are measured on.
#include <array>
#include <string>

#include "Individual.h"

namespace jov::orient {

struct Population {
    static constexpr int kSize = 10;
    std::array<Individual, kSize> individuals;
    std::string mode;
    Points points;
    Mat3 baseRotation = Mat3::Identity();
    int size = kSize;

    /// Takes the mode and the model, then fills every individual with random
    /// bits (one draw per bit, individual by individual) and measures it.
    void Initialize(const std::string& modeText, const Points& modelPoints, const Mat3& base);
    void Randomize();
    /// Frees the bits of all individuals.
    void ReleaseGenes();
};

}  // namespace jov::orient
