/*
 * Defines a behavior event channel whose events carry no arguments.
 */
#pragma once
#include "engine/behavior/EventChannel.h"

class CatchEvent : public engine::BehaviorEventChannel<> {
public:
    CatchEvent() : BehaviorEventChannel("CatchEvent", "When agent catch the ball", "Events") {}
};
