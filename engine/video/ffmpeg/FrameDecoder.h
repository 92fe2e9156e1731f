#pragma once
// Decodes a video file on its own thread into a short queue of RGBA frames; the main thread
// takes the frame due at its playback time. Looping, the decoder seeks back to the start at the
// end of the file and counts one more pass.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrame.h"
#include "engine/video/ffmpeg/ClipHeader.h"

namespace engine {

class FrameDecoder final : public VideoDecoder {
public:
    // Opens the file and its decoder and starts the thread; null with the reason in *error.
    static std::unique_ptr<FrameDecoder> Start(const std::filesystem::path& file, bool loop, std::string* error);
    ~FrameDecoder() override;  // stops the thread and waits for it

    // The newest decoded frame due at (pass, time), dropping the older ones; false when none is
    // due. With a timeout, first waits until the decoder has decoded past that point, ended or
    // failed.
    bool TakeDue(int pass, double time, VideoFrame& out);
    bool TakeDue(int pass, double time, VideoFrame& out, std::chrono::milliseconds timeout) override;
    // Why decoding stopped on an error, once; empty otherwise.
    std::string TakeError() override;

    struct Impl;

private:
    explicit FrameDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
