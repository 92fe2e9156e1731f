/*
 * Reads a clip's file name from scene data, storing it only after every check has passed.
 */
#include "engine/video/VideoClip.h"

#include <filesystem>

namespace engine {

void FieldCodec<VideoClip>::Read(VideoClip& v, const Json& j, LoadContext&) {
    if (!j.is_string()) detail::ThrowType(j, "a video file name");
    const std::string file = j.get<std::string>();
    const std::filesystem::path rel(file);
    if (file.empty() || rel.is_absolute() || rel.has_root_name()) throw FieldError("a video file is a path inside the video folder");
    // Compared part by part: "a/../b.mp4" is refused, while "a..b.mp4" is an ordinary name.
    for (const auto& part : rel)
        if (part == "..") throw FieldError("a video file may not leave the video folder");
    v.file = file;
}

}  // namespace engine
