/*
 * Draws floats and integers from one generator shared by the whole process, seeded with 12345
 * until InitState reseeds it, so the order of calls decides what each caller gets.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& Stream() {
    static std::mt19937 gen(12345u);
    return gen;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Stream().seed(seed); }

float Random::Value() {
    const std::uint32_t bits = Stream()() >> 8;  // 24 significant bits fit a float exactly
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + Value() * (max - min); }

int Random::Range(int min, int maxExclusive) {
    // An empty range returns without drawing, so the stream does not advance.
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(Stream());
}

}  // namespace engine
