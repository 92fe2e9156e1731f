/*
 * Opens a video file just long enough to learn the length and picture size of its video stream,
 * filling the caller's header only on success.
 */
#include "engine/video/ffmpeg/ClipHeader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/video/ffmpeg/FfmpegError.h"

namespace engine {

bool ReadClipHeader(const std::filesystem::path& file, ClipHeader& header, std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    AVFormatContext* fmt = nullptr;
    ffmpeg::QuietLibraryLog();
    if (const int r = avformat_open_input(&fmt, file.string().c_str(), nullptr, nullptr); r < 0)
        return fail(ffmpeg::ErrorText(r));
    // Closes the file on every return below; a failed open has already freed the context.
    struct Close {
        AVFormatContext** f;
        ~Close() { avformat_close_input(f); }
    } close{&fmt};
    // Containers that keep the stream parameters in their header need no probing, which would
    // decode a few pictures.
    int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || fmt->streams[index]->codecpar->width <= 0) {
        if (const int r = avformat_find_stream_info(fmt, nullptr); r < 0) return fail(ffmpeg::ErrorText(r));
        // Probing may have found streams the header did not list, so the choice is made again.
        index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (index < 0) return fail("no video stream");
    const AVStream* s = fmt->streams[index];
    // The stream's own length comes first, in its time base: 90000 units of 1/30000 s are 3 s.
    // Otherwise the container's is used, in AV_TIME_BASE units: 3000000 / 1000000 is also 3 s.
    double duration = 0.0;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        duration = static_cast<double>(s->duration) * av_q2d(s->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    if (!(duration > 0.0)) return fail("no length in the header");
    if (s->codecpar->width <= 0 || s->codecpar->height <= 0) return fail("no picture size in the header");
    header = {duration, s->codecpar->width, s->codecpar->height};
    return true;
}

}  // namespace engine
