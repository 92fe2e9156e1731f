/*
 * Picks ./Assets/<name> when that folder exists, else the source tree's copy, or the local path
 * even if absent when no source directory is compiled in.
 */
#include "engine/core/AssetFolder.h"

namespace engine {

std::filesystem::path DefaultAssetFolder(std::string_view name) {
    const std::filesystem::path local = std::filesystem::path("Assets") / name;
    std::error_code ec;
    if (std::filesystem::is_directory(local, ec)) return local;
#ifdef QUORREL_SOURCE_DIR
    return std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / name;
#else
    return local;
#endif
}

}  // namespace engine
