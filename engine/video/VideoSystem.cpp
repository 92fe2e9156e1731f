#include "engine/video/VideoSystem.h"

namespace engine {

VideoSystem::VideoSystem(Engine&) {
    std::error_code ec;
    if (std::filesystem::is_directory("Assets/Video", ec)) {
        directory_ = "Assets/Video";
    } else {
#ifdef QUORREL_SOURCE_DIR
        directory_ = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Video";
#else
        directory_ = "Assets/Video";
#endif
    }
}

}  // namespace engine
