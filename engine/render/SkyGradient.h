#pragma once
// The sky every camera of the scene draws behind everything, from the horizon up to the zenith;
// below the horizon, the ground colour. Without one a camera starts from its background colour.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class SkyGradient : public Component {
public:
    Color zenithColor{0.22f, 0.45f, 0.85f, 1.f};
    Color horizonColor{0.75f, 0.86f, 0.96f, 1.f};
    Color groundColor{0.27f, 0.42f, 0.22f, 1.f};

    static void Reflect(TypeBuilder<SkyGradient>& t) {
        t.Field("zenithColor", &SkyGradient::zenithColor)
            .Field("horizonColor", &SkyGradient::horizonColor)
            .Field("groundColor", &SkyGradient::groundColor);
    }
};

}  // namespace engine
