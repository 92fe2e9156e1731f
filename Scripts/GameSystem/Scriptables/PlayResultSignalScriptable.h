#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "Scripts/GameSystem/Enums/PlayResultType.h"
#include "engine/core/Event.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// The outcome of a throw caught at a covered base.
class PlayResultSignalScriptable : public engine::ScriptableObject {
public:
    using CharacterEntity = Tarrowind::CharacterSystem::Entities::CharacterEntity;
    using PlayResultType = Tarrowind::GameSystem::Enums::PlayResultType;

    using PlayConcludedHandler = engine::Handler<PlayResultType, CharacterEntity*>;

    static void Reflect(engine::TypeBuilder<PlayResultSignalScriptable>& t);
    // Handlers on the channel's events, each event's empty one included (no handler may outlive
    // its scene).
    std::size_t HandlerCount() const { return onPlayConcluded_.Count(); }

    void AddOnPlayConcluded(const PlayConcludedHandler& handler) { onPlayConcluded_.Add(handler); }
    void RemoveOnPlayConcluded(const PlayConcludedHandler& handler) { onPlayConcluded_.Remove(handler); }
    template <class R, class M>
    void AddOnPlayConcluded(R* receiver, M method) { onPlayConcluded_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnPlayConcluded(R* receiver, M method) { onPlayConcluded_.Remove(receiver, method); }
    void RaisePlayConcluded(PlayResultType result, CharacterEntity* runner) const {
        onPlayConcluded_.Raise(result, runner);
    }

private:
    engine::Event<PlayResultType, CharacterEntity*> onPlayConcluded_;
};

}  // namespace Tarrowind::GameSystem::Scriptables
