#pragma once
// Where video files are found, and whether frames are decoded. Headless nothing is decoded: a
// video player only keeps its clock over the length read from the file's header. A runner that
// draws turns decoding on.
#include <filesystem>

#include "engine/core/EngineModule.h"

namespace engine {

class VideoSystem : public EngineModule {
public:
    explicit VideoSystem(Engine& engine);

    // ./Assets/Video when present, else the source tree's.
    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path dir) { directory_ = std::move(dir); }

    bool decodesFrames() const { return decodeFrames_; }
    void SetDecodeFrames(bool on) { decodeFrames_ = on; }
    // Every frame waits for the decoder to reach the playback time, for pictures that must show
    // the frame due (screenshots); a window drops late frames instead.
    bool exactFrames() const { return exactFrames_; }
    void SetExactFrames(bool on) { exactFrames_ = on; }

private:
    std::filesystem::path directory_;
    bool decodeFrames_ = false;
    bool exactFrames_ = false;
};

}  // namespace engine
