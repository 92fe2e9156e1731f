#pragma once
// A clip being decoded into frames; made by the video backend (see Backends::startDecoder).
#include <chrono>
#include <string>

#include "engine/video/VideoFrame.h"

namespace engine {

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // The newest decoded frame due at (pass, time), dropping the older ones; false when none is
    // due. First waits up to `timeout` until the decoder has decoded past that point, ended or
    // failed.
    virtual bool TakeDue(int pass, double time, VideoFrame& out, std::chrono::milliseconds timeout) = 0;
    // Why decoding stopped on an error, once; empty otherwise.
    virtual std::string TakeError() = 0;
};

}  // namespace engine
