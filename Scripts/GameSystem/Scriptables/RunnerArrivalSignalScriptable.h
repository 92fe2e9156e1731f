#pragma once
// Event channel: a data asset whose handler list exists only at run time.
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Event.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// A runner reached the base he was running to.
class RunnerArrivalSignalScriptable : public engine::ScriptableObject {
public:
    using CharacterEntity = Tarrowind::CharacterSystem::Entities::CharacterEntity;
    using BasementPosition = Tarrowind::FieldSystem::Enums::BasementPosition;
    using RunnerArrivedHandler = engine::Handler<CharacterEntity*, BasementPosition>;

    static void Reflect(engine::TypeBuilder<RunnerArrivalSignalScriptable>& t);
    // Handlers on the channel's events, each event's empty one included (no handler may outlive
    // its scene).
    std::size_t HandlerCount() const { return OnRunnerArrived.Count(); }

    // Public value list: listeners read it, add or drop their handler and write it back
    // (`OnRunnerArrived = OnRunnerArrived + h`); no compare-and-swap here.
    engine::Delegate<CharacterEntity*, BasementPosition> OnRunnerArrived;

    void Raise(CharacterEntity* runner, BasementPosition baseReached) const { OnRunnerArrived.Invoke(runner, baseReached); }
};

}  // namespace Tarrowind::GameSystem::Scriptables
