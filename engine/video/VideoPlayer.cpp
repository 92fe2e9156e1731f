/*
 * Keeps a playback clock and shows the decoded picture that belongs to it. Play reads the header
 * for the length, starts a decoder if frames are wanted and resets the clock. Update advances the
 * clock, raises loopPointReached and asks the decoder for the frame due at the current pass and
 * time. Errors on either path end in Fail.
 */
#include "engine/video/VideoPlayer.h"

#include <fmt/format.h>

#include "engine/app/Backends.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoSystem.h"
#include "engine/video/ffmpeg/ClipHeader.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// Defined here because deleting decoder_ needs the full VideoDecoder type, which the header only
// declares.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& t) {
    t.Field("clip", &VideoPlayer::clip, {.required = true}).Field("isLooping", &VideoPlayer::isLooping).Field("targetImage", &VideoPlayer::targetImage);
}

std::string VideoPlayer::FilePath() const { return (Engine::Get().Module<VideoSystem>().directory() / clip.file).string(); }

void VideoPlayer::Play() {
    if (playing_) return;
    const std::string file = FilePath();
    if (clip.empty()) return Fail(file, "no clip set");
    ClipHeader header;
    std::string error;
    if (!Backends::Load(&error)) return Fail(file, error);
    const Backends& backends = Backends::Get();
    if (!backends.readClipHeader(file, header, &error)) return Fail(file, error);
    // A loopPointReached handler may call Play at the clip's end, while the finished decoder is
    // still held.
    decoder_.reset();
    if (Engine::Get().Module<VideoSystem>().decodesFrames()) {
        decoder_ = backends.startDecoder(file, isLooping, &error);
        if (!decoder_) return Fail(file, error);
        // A replay at the same size keeps the texture and sprite, so whatever already shows them
        // stays valid.
        if (!texture_ || texture_->width() != header.width || texture_->height() != header.height) {
            texture_ = std::make_shared<Texture2D>(header.width, header.height);
            sprite_ = Sprite::Create(texture_, Rect{0.f, 0.f, static_cast<float>(header.width), static_cast<float>(header.height)},
                                     {0.5f, 0.5f});
        }
        if (Image* image = targetImage.get()) image->sprite = sprite_;
    }
    length_ = header.duration;
    time_ = 0.0;
    pass_ = 0;
    // Must be set before ShowDueFrame, which drops the decoder when nothing is playing.
    playing_ = true;
    ShowDueFrame(std::chrono::milliseconds(0));
}

void VideoPlayer::Stop() {
    playing_ = false;
    decoder_.reset();
    time_ = 0.0;
    pass_ = 0;
}

// Stop rewinds too, so playback after a disable needs a new Play and starts from the beginning.
void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
    if (!playing_) return;
    // With a length of 2 s, a clock at 1.9 s and a step of 4.3 s, looping raises the event three
    // times and ends at 0.2 s, three passes on. This needs a length above zero, or the loop would
    // not end.
    time_ += Time::deltaTime();
    // Handlers run after the clock moved on, so they see the new pass.
    while (playing_ && time_ >= length_) {
        if (isLooping) {
            time_ -= length_;
            ++pass_;
        } else {
            time_ = length_;
            // Cleared before the event, as Play returns at once while playing_ is set.
            playing_ = false;
        }
        loopPointReached.Raise(*this);
    }
    const bool exact = Engine::Get().Module<VideoSystem>().exactFrames();
    ShowDueFrame(std::chrono::milliseconds(exact ? 2000 : 0));
}

bool VideoPlayer::WaitForFrame(std::chrono::milliseconds timeout) { return ShowDueFrame(timeout); }

bool VideoPlayer::ShowDueFrame(std::chrono::milliseconds timeout) {
    if (!decoder_) return false;
    VideoFrame frame;
    const bool got = decoder_->TakeDue(pass_, time_, frame, timeout);
    if (got && texture_ && frame.width == texture_->width() && frame.height == texture_->height()) {
        texture_->SetPixelBlock(0, 0, frame.width, frame.height, frame.rgba.data());
        texture_->Apply();
    }
    // Asked after the picture is written, so a frame taken in this same call still reaches the
    // texture.
    if (const std::string error = decoder_->TakeError(); !error.empty()) {
        Fail(FilePath(), error);
        return false;
    }
    // Not looping, the last picture stays once the clip has ended.
    if (!playing_) decoder_.reset();
    return got;
}

void VideoPlayer::Fail(const std::string& file, const std::string& why) {
    Debug::LogError(fmt::format("VideoPlayer on '{}': cannot play \"{}\": {}", gameObject()->name(), file, why));
    // State is settled before the event, so a handler may call Play again.
    playing_ = false;
    decoder_.reset();
    errorReceived.Raise(*this, why);
}

ENGINE_REGISTER_TYPE(VideoPlayer);

}  // namespace engine
