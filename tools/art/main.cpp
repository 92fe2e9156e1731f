// make-art: draws every picture of the game (field textures, figures and their animation frames,
// interface sprites) into Assets/Art, or into the folder given. The same run writes the same
// bytes, so the committed files can be checked against a fresh run.
#include <cstdio>

#include "tools/art/Pictures.h"

namespace art {

bool Save(const Raster& picture, const std::filesystem::path& dir, const std::string& file, bool alpha) {
    const std::filesystem::path path = dir / file;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!picture.SavePng(path, alpha)) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\n", path.string().c_str());
    return true;
}

}  // namespace art

int main(int argc, char** argv) {
#ifdef QUORREL_SOURCE_DIR
    const std::filesystem::path fallback = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Art";
#else
    const std::filesystem::path fallback = "Assets/Art";
#endif
    const std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : fallback;
    const bool ok = art::DrawField(dir) && art::DrawFigures(dir) && art::DrawInterface(dir);
    return ok ? 0 : 1;
}
