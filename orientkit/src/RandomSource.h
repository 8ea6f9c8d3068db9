#pragma once
// The library's own process-wide random generator: integers 0..32767, reseeded
// at every genetic search. Tests fix the seed through SetSeedOverride or the
// environment variable JOV_ORIENTKIT_SEED (a decimal number).
#include <cstdint>
#include <optional>

namespace jov::orient {

class RandomSource {
  public:
    static constexpr int kMax = 32767;
    /// Seeds with the override, else JOV_ORIENTKIT_SEED, else the time in seconds.
    static void SeedForSearch();
    static void Seed(std::uint32_t seed);
    /// Uniform in 0..32767.
    static int Next();
    /// r / 32767.0
    static double NextProbability() { return Next() / 32767.0; }
    /// r mod n; 0 when n <= 0.
    static int NextIndex(int n) { return n > 0 ? Next() % n : 0; }
    static void SetSeedOverride(std::optional<std::uint32_t> seed);
};

}  // namespace jov::orient
