#pragma once
// The audio backend of headless runs: plays nothing and records every one-shot, so tests and the
// debug run can see what would have sounded.
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class AudioClip;
class AudioSource;
class Engine;

class HeadlessAudio final : public EngineModule {
public:
    struct Play {
        std::string source;  // the source's object
        std::string clip;
        float volume = 1.f;  // the source's volume times the one-shot's scale
        double time = 0.0;   // game time of the call
    };

    explicit HeadlessAudio(Engine&) {}
    static HeadlessAudio& Get();

    void RecordOneShot(const AudioSource& source, const AudioClip& clip, float volume);
    const std::vector<Play>& plays() const { return plays_; }
    void Clear() { plays_.clear(); }

private:
    std::vector<Play> plays_;
};

}  // namespace engine
