/*
 * Turns SDL events into queued pointer and axis input. Handle filters an event, lets the mouse or
 * one finger claim the pointer through owner_, and queues moves, presses and releases in drawable
 * pixels. Key events just update the held flags and mark the axes dirty; EndEvents then works out
 * the axes once for the whole batch. SetSurface has to be given the current sizes before Handle,
 * because the position conversions scale by them.
 */
#include "engine/app/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/ui/Joystick.h"

namespace engine {

// The floor of 1 keeps the divisions in FromWindow defined when a minimised window reports a size
// of 0.
void SdlInputSource::SetSurface(int ww, int wh, int dw, int dh) {
    windowW_ = std::max(ww, 1);
    windowH_ = std::max(wh, 1);
    drawableW_ = std::max(dw, 1);
    drawableH_ = std::max(dh, 1);
}

// Scales window units to pixels, then flips y. With a 1280x720 window on a 2560x1440 drawable,
// (100, 50) becomes x = 200 and y = 1440 - 100 = 1340.
Vector2 SdlInputSource::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
    return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

// SDL gives touch positions as fractions of the window, so the window size plays no part: (0.25,
// 0.25) on an 800x600 drawable becomes (200, 450).
Vector2 SdlInputSource::FromTouch(float x, float y) const {
    return {x * drawableW_, (1.f - y) * drawableH_};
}

// The move is queued ahead of the press so that the press lands at p and not at the pointer's
// previous place.
void SdlInputSource::Press(const Vector2& p) {
    input_.QueuePointerMove(p);
    input_.QueuePointerPress();
    pointerDown_ = true;
}

void SdlInputSource::Move(const Vector2& p) { input_.QueuePointerMove(p); }

// Clearing owner_ lets either device claim the next press. A finger that went down while the mouse
// held the pointer stays ignored until it is lifted and put down again.
void SdlInputSource::Release(const Vector2& p) {
    input_.QueuePointerMove(p);
    input_.QueuePointerRelease();
    pointerDown_ = false;
    owner_ = Owner::None;
}

void SdlInputSource::ReleaseKeys() {
    for (bool& k : keys_) k = false;
    axesDirty_ = true;
}

void SdlInputSource::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            // A mouse moving with no button held still moves the pointer; just a finger that owns
            // it shuts the mouse out.
            if (owner_ == Owner::Finger) return;
            Move(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            if (owner_ != Owner::None) return;
            owner_ = Owner::Mouse;
            Press(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            // A button release whose press was refused must not end a finger's drag.
            if (owner_ != Owner::Mouse) return;
            Release(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            if (owner_ != Owner::None) return;
            owner_ = Owner::Finger;
            finger_ = e.tfinger.fingerId;
            Press(FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Further fingers have other ids, so they neither move the pointer nor, in the case
            // below, release it.
            if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) return;
            Move(FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) return;
            Release(FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            int slot = -1;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: slot = 0; break;
                case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: slot = 1; break;
                case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: slot = 2; break;
                case SDL_SCANCODE_UP: case SDL_SCANCODE_W: slot = 3; break;
                default: return;
            }
            keys_[slot] = e.type == SDL_KEYDOWN;
            axesDirty_ = true;
            return;
        }
        case SDL_WINDOWEVENT:
            // Keys let go while the window was away would stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseKeys();
            return;
        default:
            return;
    }
}

void SdlInputSource::EndEvents() {
    if (!axesDirty_) return;
    axesDirty_ = false;
    // Opposite keys cancel: left and right held together give 1 - 1 = 0. Right and up give (1, 1),
    // scaled below to about (0.707, 0.707).
    Vector2 axes(static_cast<float>(keys_[1]) - static_cast<float>(keys_[0]),
                 static_cast<float>(keys_[3]) - static_cast<float>(keys_[2]));
    // Diagonals stay inside the unit circle, as the stick's do.
    if (axes.x != 0.f && axes.y != 0.f) axes *= 0.70710678f;
    // A key pressed and let go within one batch ends at the axes last sent, so nothing is queued
    // for it.
    if (axes == lastAxes_) return;
    lastAxes_ = axes;
    input_.QueueAxis(std::string(Joystick::HorizontalAxis), axes.x);
    input_.QueueAxis(std::string(Joystick::VerticalAxis), axes.y);
}

}  // namespace engine
