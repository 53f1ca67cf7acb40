/*
 * Expands a seed into two state words, advances them on each draw and maps draws to int or float
 * ranges.
 */
#include "engine/Random.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    // SplitMix advances seed through its reference and is one-to-one, so the two words differ and
    // cannot both be zero, a state Next would never leave.
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
}

std::uint64_t Random::Next() {
    // xorshift128+
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widening first keeps max - min from overflowing. Range(-2, 3) has span 5, so a draw with r %
    // 5 == 4 returns 2.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the draw uniform for spans that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r = Next();
    while (r >= limit) {
        r = Next();
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // The top 53 bits fit a double exactly, so unit lies in [0, 1).
    const double unit = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(min + (max - min) * unit);
}

}  // namespace engine
