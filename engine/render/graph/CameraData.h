#pragma once
#include "engine/render/graph/TextureDesc.h"

namespace engine {

class Camera;

// The camera a frame renders and the description of its colour target.
struct CameraData {
    Camera* camera = nullptr;
    TextureDesc cameraTargetDescriptor;
};

}  // namespace engine
