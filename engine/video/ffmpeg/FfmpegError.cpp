/*
 * Sets FFmpeg's process-wide log level to quiet, once however many threads ask, and turns its
 * error codes into text.
 */
#include "engine/video/ffmpeg/FfmpegError.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace engine::ffmpeg {

void QuietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string ErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace engine::ffmpeg
