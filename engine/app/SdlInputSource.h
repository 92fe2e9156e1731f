#pragma once
// The window's input: SDL events turned into the engine's pointer and axes. The mouse and the
// first finger are one pointer (press, position, release; pixels with y up). Events SDL made up
// from the other device (a mouse event from a touch, a touch from the mouse) are dropped, so a
// press never arrives twice. Arrow keys and WASD write "Horizontal" and "Vertical" as the
// on-screen stick does, and nothing while none is held, so the stick passes through.
#include <cstdint>
#include <optional>

#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

class InputSystem;

class SdlInputSource {
public:
    explicit SdlInputSource(InputSystem& input) : input_(input) {}

    // The window's size in its own units and its drawable's in pixels (they differ on
    // high-density screens); events are mapped from the one into the other.
    void SetSurface(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    void Handle(const SDL_Event& event);
    // After the frame's events: the key axes, when they changed.
    void EndEvents();

    bool pointerDown() const { return pointerDown_; }

private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromTouch(float x, float y) const;
    void Press(const Vector2& p);
    void Move(const Vector2& p);
    void Release(const Vector2& p);
    void ReleaseKeys();

    InputSystem& input_;
    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    enum class Owner { None, Mouse, Finger } owner_ = Owner::None;
    std::int64_t finger_ = 0;
    bool pointerDown_ = false;
    // Held keys: left, right, down, up.
    bool keys_[4] = {false, false, false, false};
    Vector2 lastAxes_{0.f};
    bool axesDirty_ = false;
};

}  // namespace engine
