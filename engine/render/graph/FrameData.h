#pragma once
#include "engine/render/graph/CameraData.h"
#include "engine/render/graph/ResourceData.h"

namespace engine {

// What the pipeline knows about the camera frame being built, for renderer features and passes.
struct FrameData {
    CameraData cameraData;
    ResourceData resourceData;
};

}  // namespace engine
