#pragma once
// A burst of particles at its object's position. Headless it counts its plays and remembers where.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

class ParticleEffect final : public Component {
public:
    static void Reflect(TypeBuilder<ParticleEffect>& t);

    // Starts the burst again from its beginning, where the object is now.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int playCount() const { return static_cast<int>(playPositions_.size()); }
    const std::vector<Vector3>& playPositions() const { return playPositions_; }
    float duration() const { return duration_; }
    // The picture of one particle, a file under the art folder; empty: a soft round spot.
    const std::string& texture() const { return texture_; }
    // Game time the last burst started.
    double startedAt() const { return startedAt_; }

    void Update() override;

private:
    float duration_ = 1.f;
    std::string texture_;
    bool playing_ = false;
    double startedAt_ = 0.0;
    std::vector<Vector3> playPositions_;
};

}  // namespace engine
