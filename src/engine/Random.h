#pragma once

#include <cstdint>

namespace engine {

/// The engine's random numbers: a seeded generator, identical run to run for one seed.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    /// A uniform integer in [min, max): min inclusive, max exclusive. Returns min when the range
    /// is empty (max <= min).
    int Range(int min, int max);
    /// A uniform float in [min, max].
    float Range(float min, float max);

  private:
    std::uint64_t Next();
    std::uint64_t state_[2] = {0, 0};
};

}  // namespace engine
