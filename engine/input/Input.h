#pragma once
// Reads of the current engine's input state, for game code.
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    // A named axis ("Horizontal", "Vertical"); 0 when never written or with no engine.
    static float GetAxis(const std::string& name);
    // Writes an axis at once (on-screen widgets).
    static void SetAxis(const std::string& name, float value);
    static Vector2 pointerPosition();
    static bool pointerPressed();
};

}  // namespace engine
