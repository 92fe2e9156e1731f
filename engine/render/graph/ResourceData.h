#pragma once
#include "engine/render/graph/TextureHandle.h"

namespace engine {

// The pipeline's textures of a camera frame, as handles of its render graph.
struct ResourceData {
    TextureHandle activeColorTexture;
};

}  // namespace engine
