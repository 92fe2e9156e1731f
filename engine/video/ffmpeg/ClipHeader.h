#pragma once
#include <filesystem>
#include <string>

namespace engine {

// What a video file's header says about its first video stream.
struct ClipHeader {
    double duration = 0.0;  // seconds
    int width = 0;
    int height = 0;
};

// Reads the header only, decoding nothing; false with the reason in *error when the file cannot
// be opened, holds no video stream or no length.
bool ReadClipHeader(const std::filesystem::path& file, ClipHeader& header, std::string* error);

}  // namespace engine
