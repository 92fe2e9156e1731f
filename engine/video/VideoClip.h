#pragma once
// A video file named by a scene: a path inside the video folder (Assets/Video). The scene loader
// refuses an empty name, an absolute path or one that leaves the folder.
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

struct VideoClip {
    std::string file;
    bool empty() const { return file.empty(); }
};

template <>
struct FieldCodec<VideoClip> {
    static const char* TypeName() { return "VideoClip"; }
    static void Read(VideoClip& v, const Json& j, LoadContext& ctx);
    static Json Write(const VideoClip& v) { return v.file; }
    static bool IsSet(const VideoClip& v) { return !v.empty(); }
};

}  // namespace engine
