#pragma once
// The trigger volume at a batter's toss spot. It asks for the ball to be reset to its own
// position: on demand when the batter reaches the plate, and by itself when a tossed ball that was
// never struck falls back into it.
#include "engine/core/Component.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Views {

class TossView : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TossView>& t);

    void ForceResetBall();
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Signals
    Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
};

}  // namespace Tarrowind::GameSystem::Views
