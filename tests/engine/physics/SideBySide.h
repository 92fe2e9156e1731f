#pragma once
// Two Bullet worlds stepped side by side, one with the engine's short ways and one without: each
// event is applied to both at its step, both take the step, and then the caller compares them.
#include <gtest/gtest.h>

#include <cstddef>

namespace physics_test {

// `Event` has `step`, `name` and `apply(World&)`; `check(step)` compares the two after a step.
template <class World, class Event, std::size_t N, class Check>
void StepSideBySide(World& plain, World& shortWay, const Event (&events)[N], int steps, Check check) {
    for (int step = 0; step < steps; ++step) {
        for (const Event& e : events)
            if (e.step == step) {
                SCOPED_TRACE(e.name);
                e.apply(plain);
                e.apply(shortWay);
            }
        plain.world->stepSimulation(1.f / 50.f, 0);
        shortWay.world->stepSimulation(1.f / 50.f, 0);
        check(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace physics_test
