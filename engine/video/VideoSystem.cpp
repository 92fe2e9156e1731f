/*
 * Starts with the default video folder; both decoding switches begin off.
 */
#include "engine/video/VideoSystem.h"

#include "engine/core/AssetFolder.h"

namespace engine {

VideoSystem::VideoSystem(Engine&) : directory_(DefaultAssetFolder("Video")) {}

}  // namespace engine
