#pragma once
#include "Scripts/GameSystem/Enums/BallState.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Interfaces {

// The one ball of a match, as every other part sees it. Owned by the scene, never deleted
// through this interface (hence no virtual destructor: the slots are exactly the members below).
class IBall {
public:
    virtual Enums::BallState CurrentState() const = 0;
    virtual engine::Vector3 WorldPosition() const = 0;
    virtual engine::Vector3 Velocity() const = 0;
    virtual bool HasBounced() const = 0;

    virtual void Toss() = 0;
    virtual void StopAndHover() = 0;
    virtual void PrepareAndAnimateHit(engine::Vector2 swipeDirection, float forceMultiplier) = 0;
    virtual void HitWithLastResult() = 0;
    virtual void Hit(CharacterSystem::Entities::CharacterEntity* character, engine::Vector3 direction, float force) = 0;
    virtual void ResetBall(engine::Vector3 startPosition) = 0;
    virtual void Catch(CharacterSystem::Entities::CharacterEntity* character, engine::Transform* attachPoint) = 0;
    virtual void Throw(engine::Vector3 direction, float force) = 0;

protected:
    IBall() = default;
    IBall(const IBall&) = default;
    IBall& operator=(const IBall&) = default;
    ~IBall() = default;
};

}  // namespace Tarrowind::GameSystem::Interfaces
