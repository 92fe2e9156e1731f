#pragma once
#include <string>

namespace engine::ffmpeg {

// FFmpeg writes nothing to the terminal: what goes wrong reaches the debug console through the
// video player's own error.
void QuietLibraryLog();

// FFmpeg's text for one of its error codes.
std::string ErrorText(int code);

}  // namespace engine::ffmpeg
