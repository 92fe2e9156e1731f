#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Event.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::FieldSystem::Scriptables {

// The base the human chose to throw to (throw panel and base buttons).
class BasementSignalScriptable : public engine::ScriptableObject {
public:
    using BasementPosition = Tarrowind::FieldSystem::Enums::BasementPosition;

    using TryThrowBallToBasementHandler = engine::Handler<BasementPosition>;

    static void Reflect(engine::TypeBuilder<BasementSignalScriptable>& t);
    // Handlers on the channel's events, each event's empty one included (no handler may outlive
    // its scene).
    std::size_t HandlerCount() const { return onTryThrowBallToBasement_.Count(); }

    void AddOnTryThrowBallToBasement(const TryThrowBallToBasementHandler& handler) { onTryThrowBallToBasement_.Add(handler); }
    void RemoveOnTryThrowBallToBasement(const TryThrowBallToBasementHandler& handler) { onTryThrowBallToBasement_.Remove(handler); }
    template <class R, class M>
    void AddOnTryThrowBallToBasement(R* receiver, M method) { onTryThrowBallToBasement_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnTryThrowBallToBasement(R* receiver, M method) { onTryThrowBallToBasement_.Remove(receiver, method); }
    void RaiseTryThrowBallToBasement(BasementPosition basement) const {
        onTryThrowBallToBasement_.Raise(basement);
    }

private:
    engine::Event<BasementPosition> onTryThrowBallToBasement_;
};

}  // namespace Tarrowind::FieldSystem::Scriptables
