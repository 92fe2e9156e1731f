#pragma once
// Builds the draw list of the UI: every active canvas's widgets in hierarchy order (parents under
// their children): images with their sprite and their draw colour (a button's state tint
// included), texts through the font with their colour tags as colours, sliders as a bar with its
// fill, on-screen sticks as a round base and knob. Registered with the render pipeline.
#include "engine/render/DrawList.h"

namespace engine {

class Camera;
class Engine;
class Font;
class Text;

class CanvasRenderer {
public:
    // The canvases drawn by `camera` (null: the screen-overlay ones) into `list`, in pixels.
    static void Build(Engine& engine, const Camera* camera, int width, int height, DrawList& list);
    // One label in the pixel rectangle [lo, hi], sizes times `scale`.
    static void BuildText(const Text& text, Font& font, const Vector2& lo, const Vector2& hi, float scale, DrawList& list);
};

}  // namespace engine
