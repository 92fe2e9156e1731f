#pragma once

namespace engine {

// How a button looks: its colour tint is picked by this state.
enum class ButtonState { Normal, Hovered, Pressed, NotInteractable };

}  // namespace engine
