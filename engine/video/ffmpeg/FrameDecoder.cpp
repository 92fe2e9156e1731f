/*
 * Decodes a video on its own thread into a short queue of RGBA frames, from which the player takes
 * the one due. Start opens the file and codec on the caller's thread, so those failures are
 * reported at once, then launches Run. Run reads packets, Drain collects the pictures they yield,
 * and Emit converts and queues each, waiting while the queue is full. TakeDue empties the queue up
 * to the playback time, which lets the decoder go on. Failures inside the thread are kept for
 * TakeError.
 */
#include "engine/video/ffmpeg/FrameDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/video/ffmpeg/FfmpegError.h"

namespace engine {
namespace {
constexpr std::size_t kQueued = 4;  // frames decoded ahead of the playback time

// Orders by pass first: a frame at 0.0 of pass 1 is not yet due at 9.9 s of pass 0.
bool NotAfter(const VideoFrame& f, int pass, double time) {
    // Half a microsecond of slack: a frame stamped at the playback time is due.
    return f.pass < pass || (f.pass == pass && f.time <= time + 5e-7);
}
}  // namespace

// The members down to loop are set up by Start, then used by the decoding thread alone. The mutex
// guards the queue, the flags and the error text, which both threads touch.
struct FrameDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    // The stream's first timestamp, subtracted from each frame's so that a pass begins at zero.
    std::int64_t start = 0;
    bool loop = false;

    std::mutex mutex;
    // Serves both directions: the decoder waits on it for room or a stop, TakeDue for a frame or
    // the end.
    std::condition_variable changed;
    std::deque<VideoFrame> ready;
    bool stop = false;
    bool ended = false;
    std::string error;
    bool errorTaken = false;
    std::thread thread;

    // The thread must be joined by now. Start may also give up half way; these FFmpeg calls accept
    // members that are still null.
    ~Impl() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    void Run();
    bool Emit(int pass);      // false when asked to stop
    int Drain(int pass, int& decoded);  // <0: FFmpeg error or stop (kStopped)
    // Takes the mutex itself, so the caller must not hold it.
    void Finish(std::string why) {
        std::lock_guard lock(mutex);
        error = std::move(why);
        ended = true;
        changed.notify_all();
    }
    // Kept apart from FFmpeg's codes, since Drain returns both through one int.
    static constexpr int kStopped = -1000000;
};

std::unique_ptr<FrameDecoder> FrameDecoder::Start(const std::filesystem::path& file, bool loop, std::string* error) {
    auto fail = [&](std::string msg) -> std::unique_ptr<FrameDecoder> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    impl->loop = loop;
    ffmpeg::QuietLibraryLog();
    if (const int r = avformat_open_input(&impl->format, file.string().c_str(), nullptr, nullptr); r < 0)
        return fail(ffmpeg::ErrorText(r));
    const AVCodec* decoder = nullptr;
    impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    // Some containers give no picture size until a few packets have been probed.
    if (impl->stream < 0 || impl->format->streams[impl->stream]->codecpar->width <= 0) {
        if (const int r = avformat_find_stream_info(impl->format, nullptr); r < 0) return fail(ffmpeg::ErrorText(r));
        impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    }
    if (impl->stream < 0 || !decoder) return fail("no video stream that can be decoded");
    const AVStream* s = impl->format->streams[impl->stream];
    impl->timeBase = av_q2d(s->time_base);
    impl->start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec) return fail("out of memory");
    if (const int r = avcodec_parameters_to_context(impl->codec, s->codecpar); r < 0) return fail(ffmpeg::ErrorText(r));
    impl->codec->thread_count = 1;  // the decoding thread is ours
    if (const int r = avcodec_open2(impl->codec, decoder, nullptr); r < 0) return fail(ffmpeg::ErrorText(r));
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame) return fail("out of memory");
    // Moving the unique_ptr leaves Impl at the same address, so the thread's pointer holds until
    // the destructor has joined it.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<FrameDecoder>(new FrameDecoder(std::move(impl)));
}

FrameDecoder::FrameDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FrameDecoder::~FrameDecoder() {
    {
        // Setting the flag under the lock keeps Emit from testing it just before the change and
        // then sleeping through the wake-up.
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    impl_->changed.notify_all();
    // Run uses Impl until it returns, so the join must come before impl_ is freed.
    if (impl_->thread.joinable()) impl_->thread.join();
}

bool FrameDecoder::Impl::Emit(int pass) {
    const int w = frame->width, h = frame->height;
    // Reuses the converter while size and format stay the same, and replaces it when they change.
    sws = sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                               SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        Finish("no conversion of its pictures to RGBA");
        return false;
    }
    VideoFrame out;
    out.width = w;
    out.height = h;
    out.pass = pass;
    const std::int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // With a start of 3000 and a time base of 1/30000, timestamp 6000 becomes 0.1 s.
    out.time = ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts - start) * timeBase;
    out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Written from the last row up: textures keep row 0 at the bottom.
    std::uint8_t* dst[4] = {out.rgba.data() + static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w) * 4, nullptr,
                            nullptr, nullptr};
    // The negative stride walks upwards: a picture 2 wide and 3 high has 8-byte rows, written at
    // offsets 16, 8 and 0.
    const int dstStride[4] = {-w * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    // The conversion is done before locking, so TakeDue is not held up by it.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stop || ready.size() < kQueued; });
    if (stop) return false;
    ready.push_back(std::move(out));
    changed.notify_all();
    return true;
}

int FrameDecoder::Impl::Drain(int pass, int& decoded) {
    // One packet may yield no picture or several, so this reads until the codec wants more input
    // (EAGAIN) or has been flushed (EOF).
    for (;;) {
        const int r = avcodec_receive_frame(codec, frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return r;
        if (r < 0) return r;
        ++decoded;
        const bool go = Emit(pass);
        av_frame_unref(frame);
        if (!go) return kStopped;
    }
}

void FrameDecoder::Impl::Run() {
    int pass = 0;
    int decodedThisPass = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stop) return;
        }
        const int read = av_read_frame(format, packet);
        if (read == AVERROR_EOF) {
            avcodec_send_packet(codec, nullptr);  // flush the pictures still held
            const int r = Drain(pass, decodedThisPass);
            if (r == kStopped) return;
            if (r != AVERROR_EOF && r < 0) return Finish(ffmpeg::ErrorText(r));
            // Without this, a looping file that yields no pictures would be read over and over.
            if (decodedThisPass == 0) return Finish("no picture could be decoded");
            if (!loop) break;
            // Goes to a key frame at or before the start, from which decoding can begin.
            if (const int s = av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD); s < 0)
                return Finish("cannot go back to the start: " + ffmpeg::ErrorText(s));
            // After the flush at the end of the file the codec accepts no more packets until it is
            // reset here.
            avcodec_flush_buffers(codec);
            ++pass;
            decodedThisPass = 0;
            continue;
        }
        if (read < 0) return Finish(ffmpeg::ErrorText(read));
        int r = 0;
        if (packet->stream_index == stream) {
            r = avcodec_send_packet(codec, packet);
            if (r >= 0 || r == AVERROR(EAGAIN)) r = Drain(pass, decodedThisPass);
        }
        // Released before the checks, so every way out of this step has let go of the packet's
        // data.
        av_packet_unref(packet);
        if (r == kStopped) return;
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF) return Finish(ffmpeg::ErrorText(r));
    }
    // A normal end leaves the error empty, and frames still queued can be taken afterwards.
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
}

bool FrameDecoder::TakeDue(int pass, double time, VideoFrame& out) {
    return TakeDue(pass, time, out, std::chrono::milliseconds(0));
}

bool FrameDecoder::TakeDue(int pass, double time, VideoFrame& out, std::chrono::milliseconds timeout) {
    Impl& d = *impl_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(d.mutex);
    bool got = false;
    for (;;) {
        // With frames at 0.00, 0.04, 0.08 and 0.12 queued and a time of 0.10, the first two are
        // dropped, 0.08 is returned and 0.12 stays.
        while (!d.ready.empty() && NotAfter(d.ready.front(), pass, time)) {
            out = std::move(d.ready.front());
            d.ready.pop_front();
            got = true;
        }
        d.changed.notify_all();  // room for the decoder
        // Caught up when a later frame waits in the queue.
        if (!d.ready.empty() || d.ended) break;
        // Waiting releases the lock so the decoder can add frames. On a timeout, a due frame
        // already taken is still returned.
        if (d.changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    return got;
}

std::string FrameDecoder::TakeError() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->error.empty() || impl_->errorTaken) return {};
    // The text stays stored, but later calls return nothing, so one failure is reported once.
    impl_->errorTaken = true;
    return impl_->error;
}

}  // namespace engine
