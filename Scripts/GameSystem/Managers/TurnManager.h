#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "Scripts/GameSystem/Enums/PlayResultType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Managers {

class TeamManager;

// Referees the plays: starts each half-inning's count, sends the runners at every strike,
// counts fly-outs, outs at a base and runs, tells when a play is over, calls the next batter and
// organises the defence after each strike.
class TurnManager : public engine::Component {
public:
    using CharacterEntity = CharacterSystem::Entities::CharacterEntity;
    using IBall = Interfaces::IBall;
    using BasementPosition = FieldSystem::Enums::BasementPosition;
    using PlayResultType = Enums::PlayResultType;
    using Roster = std::vector<engine::Ref<CharacterEntity>>;

    static void Reflect(engine::TypeBuilder<TurnManager>& t);

    TurnManager();

    void StartNewHalfInning();

    std::int32_t CurrentScore() const { return currentScore; }
    std::int32_t CurrentOuts() const { return currentOuts; }

    void AddOnThreeOuts(const engine::Handler<>& h) { onThreeOuts_.Add(h); }
    void RemoveOnThreeOuts(const engine::Handler<>& h) { onThreeOuts_.Remove(h); }
    template <class R, class M>
    void AddOnThreeOuts(R* receiver, M method) { onThreeOuts_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnThreeOuts(R* receiver, M method) { onThreeOuts_.Remove(receiver, method); }
    void AddOnOut(const engine::Handler<int>& h) { onOut_.Add(h); }
    void RemoveOnOut(const engine::Handler<int>& h) { onOut_.Remove(h); }
    void AddOnScored(const engine::Handler<int>& h) { onScored_.Add(h); }
    void RemoveOnScored(const engine::Handler<int>& h) { onScored_.Remove(h); }

    // The nearest defender to a point by straight 3-D distance, the earlier one on a tie; empty
    // for an empty list.
    static engine::Ref<CharacterEntity> FindClosestFielder(const Roster& defenders, engine::Vector3 targetPosition);

    // Read-outs of the play state.
    bool IsPlayOver() const { return _isPlayOver; }
    bool IsBallControlled() const { return _isBallControlled; }
    std::int32_t RunnersInMotion() const { return _runnersInMotion; }
    const std::map<BasementPosition, engine::Ref<CharacterEntity>>& RunnersOnBase() const { return _runnersOnBase; }
    bool IsDefenseRoutinePending() const { return _moveDefenseCoroutine.IsValid(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetCurrentScore(std::int32_t value);
    void SetCurrentOuts(std::int32_t value);

    void HandleBallHit(CharacterEntity* batterEntity, IBall* ball, engine::Vector3 direction);
    void HandleBallCaught(CharacterEntity* fielder, IBall* ball);
    void HandleResetBall(engine::Vector3 resetPosition);
    void HandleRunnerArrival(CharacterEntity* runner, BasementPosition baseReached);
    void HandlePlayResult(PlayResultType result, CharacterEntity* runner);

    void CheckIfPlayIsOver();
    void EndPlay(bool isFlyout);
    engine::Routine SetupNextBatterRoutine(bool immediately);

    void ActivateDefense(IBall* ball);
    engine::Routine Coroutine_MoveDefense(engine::Ref<IBall> ball);
    void AssignBaseCovers(Roster& availableFielders);

    engine::Event<> onThreeOuts_;
    engine::Event<int> onOut_;
    engine::Event<int> onScored_;

    // Signals
    Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
    Scriptables::RunnerArrivalSignalScriptable* runnerArrivalSignal = nullptr;
    CharacterSystem::Scriptables::CharacterSignalScriptable* characterSignal = nullptr;
    Scriptables::PlayResultSignalScriptable* playResultSignal = nullptr;
    // System References
    engine::Ref<TeamManager> teamManager;
    // Game State
    Scriptables::LiveGameStatusScriptable* gameStatus = nullptr;
    FieldSystem::Scriptables::FieldLayoutScriptable* fieldLayout = nullptr;
    std::int32_t currentScore = 0;
    std::int32_t currentOuts = 0;

    std::map<BasementPosition, engine::Ref<CharacterEntity>> _runnersOnBase;
    std::int32_t _runnersInMotion = 0;
    bool _isBallControlled = false;
    bool _isPlayOver = true;
    engine::RoutineHandle _moveDefenseCoroutine;
    // The channels our handlers were added to, so that they leave the same ones.
    Scriptables::BallStateSignalScriptable* subscribedBall_ = nullptr;
    Scriptables::RunnerArrivalSignalScriptable* subscribedArrival_ = nullptr;
    Scriptables::PlayResultSignalScriptable* subscribedResult_ = nullptr;
};

}  // namespace Tarrowind::GameSystem::Managers
