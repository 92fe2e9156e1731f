/*
 * Registers the SkyGradient component through the engine's type registration macro.
 */
#include "engine/render/SkyGradient.h"

namespace engine {
ENGINE_REGISTER_TYPE(SkyGradient);
}
