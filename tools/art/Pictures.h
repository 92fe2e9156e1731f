#pragma once
// The art tool's picture sets. Each writes its PNGs under the art folder and returns false when a
// file cannot be written.
#include <filesystem>
#include <string>

#include "tools/art/Raster.h"

namespace art {

// Writes `picture` to <dir>/<file>, making folders as needed, and prints the path.
bool Save(const Raster& picture, const std::filesystem::path& dir, const std::string& file, bool alpha = true);

bool DrawField(const std::filesystem::path& dir);
bool DrawFigures(const std::filesystem::path& dir);
bool DrawInterface(const std::filesystem::path& dir);

}  // namespace art
