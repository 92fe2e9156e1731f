/*
 * Defines a behavior event channel whose events carry two game object pointers.
 */
#pragma once
#include "engine/behavior/EventChannel.h"

class SightBallEvent : public engine::BehaviorEventChannel<engine::GameObject*, engine::GameObject*> {
public:
    SightBallEvent() : BehaviorEventChannel("SightBallEvent", "[Agent] has spotted [Ball]", "Events") {}
};
