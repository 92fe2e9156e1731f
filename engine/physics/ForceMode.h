#pragma once

namespace engine {

// How Rigidbody::AddForce applies its vector.
enum class ForceMode {
    Force,          // newtons, integrated over the next step (divided by the mass)
    Acceleration,   // m/s², integrated over the next step whatever the mass
    Impulse,        // N·s, now: velocity += J / mass
    VelocityChange  // m/s, now: velocity += v
};

}  // namespace engine
