/*
 * Times a particle burst: Play starts or restarts it and records the position, and Update ends it
 * once the duration has passed. Stop keeps the recorded positions, and with them the play count.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& t) {
    t.Field("duration", &ParticleEffect::duration_).Field("texture", &ParticleEffect::texture_);
}

void ParticleEffect::Play() {
    playing_ = true;
    startedAt_ = Time::timeAsDouble();
    playPositions_.push_back(transform()->position());
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Update() {
    if (playing_ && Time::timeAsDouble() - startedAt_ >= duration_) playing_ = false;
}

ENGINE_REGISTER_TYPE(ParticleEffect);

}  // namespace engine
