#pragma once

namespace engine {

// How two touching colliders' friction or bounciness combine. When the two materials ask for
// different modes, the later one in this list wins.
enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

}  // namespace engine
