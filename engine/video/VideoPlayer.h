#pragma once
// Plays a clip from the video folder. Playback time follows game time from Play; when it passes
// the clip's end, loopPointReached is raised in that frame's Update (every pass when looping;
// without looping playback then stops at the end). The length comes from the file's header.
//
// With decoding on (a runner that draws, see VideoSystem), the file is decoded on a thread of its
// own and the frame due at the playback time is written into `texture()`, which `targetImage`
// shows. A clip that cannot be opened or decoded logs one error naming the file and raises
// errorReceived (at once inside Play when it cannot be opened); playback stops.
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/video/VideoClip.h"

namespace engine {

class VideoDecoder;
class Image;
class Sprite;
class Texture2D;

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    VideoClip clip;
    bool isLooping = false;  // read by Play
    Ref<Image> targetImage;  // optional: gets the video's sprite when frames are decoded

    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the current pass, and the clip's length (0 before a Play read it).
    double time() const { return time_; }
    double length() const { return length_; }
    int pass() const { return pass_; }
    // The decoded picture; null until Play with decoding on.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

    // Waits for the decoder to catch up with the playback time and shows the frame due (for a
    // picture that must be exact, such as a screenshot). False when no frame was shown.
    bool WaitForFrame(std::chrono::milliseconds timeout);

    void Update() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<VideoPlayer>& t);

private:
    void Fail(const std::string& file, const std::string& why);
    bool ShowDueFrame(std::chrono::milliseconds timeout);
    std::string FilePath() const;

    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<Sprite> sprite_;
    bool playing_ = false;
    double time_ = 0.0;
    double length_ = 0.0;
    int pass_ = 0;
};

}  // namespace engine
