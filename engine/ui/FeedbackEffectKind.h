#pragma once

namespace engine {

// What one timed effect of a feedback player does to its target object:
//  ScalePunch  the scale swells by `punch` (relative) and comes back to rest;
//  ColorFlash  the colour (not the alpha) of its Image (else its Text) goes to `color` and back;
//  Fade        the alpha of its Image (else its Text) goes from what it is when the effect begins
//              to `alpha`, and stays.
enum class FeedbackEffectKind { ScalePunch, ColorFlash, Fade };

}  // namespace engine
