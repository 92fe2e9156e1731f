#pragma once
#include <cstdint>

namespace engine {

// The one seeded random stream of a run (--seed).
class Random {
public:
    static void InitState(std::uint32_t seed);
    // Uniform float with both bounds included: min + u * (max - min), u in [0, 1]. When min > max the
    // result still lies between them.
    static float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform in [0, 1], both included.
    static float Value();
};

}  // namespace engine
