#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// A folder of the assets by its name under Assets ("Art", "Video"): ./Assets/<name> when present,
// else the source tree's; the runner points the libraries elsewhere with --assets.
std::filesystem::path DefaultAssetFolder(std::string_view name);

}  // namespace engine
