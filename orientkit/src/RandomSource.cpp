/*
 * Keeps one process-wide state that each draw advances, so a given seed repeats its results only
 * if the draws keep their order.
 */
#include "RandomSource.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace jov::orient {
namespace {
std::uint32_t g_state = 1;
std::optional<std::uint32_t> g_override;
}  // namespace

void RandomSource::SeedForSearch() {
    if (g_override) return Seed(*g_override);
    if (const char* text = std::getenv("JOV_ORIENTKIT_SEED")) {
        std::uint32_t value = 0;
        // The whole text must be a number that fits 32 bits; otherwise, as with 12abc, the clock
        // is used.
        const auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
        if (ec == std::errc() && *end == '\0') return Seed(value);
    }
    Seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

void RandomSource::Seed(std::uint32_t seed) {
    g_state = seed;
}

int RandomSource::Next() {
    // Linear congruential step; the upper bits give 15 well-mixed bits.
    g_state = g_state * 1103515245u + 12345u;
    // State 1 steps to 1103527590 and yields 16838.
    return static_cast<int>((g_state >> 16) & 0x7fff);
}

void RandomSource::SetSeedOverride(std::optional<std::uint32_t> seed) {
    g_override = seed;
}

}  // namespace jov::orient
