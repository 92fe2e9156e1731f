#include "engine/app/Backends.h"

#include <dlfcn.h>

#include <system_error>

namespace engine {

Backends& Backends::Get() {
    static Backends entries;
    return entries;
}

bool Backends::Load(std::string* error) {
    if (Get().runWindowed) return true;  // linked in, or loaded before
    // Beside the program first (an installed copy), then where the build put it.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string reasons;
    for (const std::filesystem::path& file :
         {ec ? std::filesystem::path() : self.parent_path() / QUORREL_BACKENDS_FILE,
          std::filesystem::path(QUORREL_BACKENDS_DIR) / QUORREL_BACKENDS_FILE}) {
        if (file.empty()) continue;
        if (dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL) && Get().runWindowed) return true;
        if (const char* why = dlerror()) reasons += std::string(reasons.empty() ? "" : "; ") + why;
    }
    if (error) *error = "cannot load the window, sound and video backends: " + (reasons.empty() ? "not found" : reasons);
    return false;
}

}  // namespace engine
