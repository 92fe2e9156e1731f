/*
 * Turns the UI trees into textured quads for one camera at a time. Build is registered with the
 * render pipeline, picks the root canvases that belong to the camera and walks each tree, drawing
 * a parent before its children. Images and sliders become quads directly, while text is first laid
 * out in lines and then placed by its alignment. Positions are in pixels with y pointing up, and
 * all quads pass through Quad, which drops those that would show nothing.
 */
#include "engine/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinTextures.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RichText.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

DrawState UIState(const Texture2D* texture) {
    DrawState s;
    s.texture = texture;
    s.blend = BlendMode::Alpha;
    // Without depth testing the order of the quads in the list decides what covers what.
    s.depthTest = false;
    s.depthWrite = false;
    return s;
}

void Quad(DrawList& list, const Texture2D* tex, const Vector2& lo, const Vector2& hi, const Vector2& uv0, const Vector2& uv1,
          const Color& color) {
    // The negated comparisons reject empty and inverted rectangles as well as NaN corners.
    if (color.a <= 0.f || !(hi.x > lo.x) || !(hi.y > lo.y)) return;
    const std::uint32_t c = Vertex::Pack(color);
    list.AddQuad(UIState(tex), {{lo.x, lo.y, 0}, {uv0.x, uv0.y}, c}, {{hi.x, lo.y, 0}, {uv1.x, uv0.y}, c},
                 {{hi.x, hi.y, 0}, {uv1.x, uv1.y}, c}, {{lo.x, hi.y, 0}, {uv0.x, uv1.y}, c});
}

// True for the object holding the Joystick and for its direct child that is the stick's handle;
// DrawImage gives these a disc when they have no sprite texture.
bool IsStickPart(const GameObject* go) {
    if (go->GetComponent<Joystick>()) return true;
    const Transform* parent = go->transform()->parent();
    if (!parent) return false;
    const Joystick* j = parent->gameObject()->GetComponent<Joystick>();
    return j && j->handle.get() == go->GetComponent<RectTransform>();
}

void DrawImage(const Image& image, const Vector2& lo, const Vector2& hi, DrawList& list) {
    const Color color = image.DrawColor();
    const Sprite* sp = image.sprite.get();
    if (sp && sp->texture()) {
        const Vector2 size(static_cast<float>(sp->texture()->width()), static_cast<float>(sp->texture()->height()));
        // Converts the sprite's pixel rectangle to texture coordinates: x from 64 to 128 in a
        // texture 256 wide becomes 0.25 to 0.5.
        Quad(list, sp->texture().get(), lo, hi, sp->rect().min() / size, sp->rect().max() / size, color);
    } else if (IsStickPart(image.gameObject())) {
        Quad(list, BuiltinTextures::Disc(), lo, hi, {0, 0}, {1, 1}, color);
    } else {
        Quad(list, nullptr, lo, hi, {0, 0}, {1, 1}, color);
    }
}

void DrawSlider(const Slider& slider, const Vector2& lo, const Vector2& hi, DrawList& list) {
    Quad(list, nullptr, lo, hi, {0, 0}, {1, 1}, Color(0.05f, 0.05f, 0.08f, 0.65f));
    // The border shrinks on thin bars: a height of 20 gives 2 pixels, a height of 8 gives 1.6.
    const float inset = std::min(2.f, (hi.y - lo.y) * 0.2f);
    const Vector2 a = lo + Vector2(inset), b = hi - Vector2(inset);
    const float t = Math::Clamp01(slider.normalizedValue());
    // Red at the bottom of the range, through yellow, to green at the top.
    const Color fill = t < 0.5f ? Color(1.f, 0.25f + 1.5f * t, 0.15f, 1.f) : Color(2.f * (1.f - t), 1.f, 0.2f, 1.f);
    // At t = 0 the fill has no width and Quad drops it.
    Quad(list, nullptr, a, {a.x + (b.x - a.x) * t, b.y}, {0, 0}, {1, 1}, fill);
}

void Walk(const GameObject* go, DrawList& list, Font& font, float scale) {
    // Stops here for the whole subtree, whereas an object without a usable rectangle below only
    // skips its own drawing.
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = go->GetComponent<RectTransform>();
    Vector2 lo, hi;
    if (rt && rt->PixelCorners(lo, hi)) {
        for (const auto& c : go->Components()) {
            if (!c->enabled()) continue;
            if (const auto* image = dynamic_cast<const Image*>(c.get()))
                DrawImage(*image, lo, hi, list);
            else if (const auto* slider = dynamic_cast<const Slider*>(c.get()))
                DrawSlider(*slider, lo, hi, list);
            else if (const auto* text = dynamic_cast<const Text*>(c.get()))
                CanvasRenderer::BuildText(*text, font, lo, hi, scale, list);
        }
    }
    // Children come after their parent's components and in sibling order, so later siblings cover
    // earlier ones.
    for (const Transform* child : go->transform()->children()) Walk(child->gameObject(), list, font, scale);
}

// One character with its style; its x counts from the line's start, so alignment can shift a whole
// line later.
struct Item {
    char32_t cp;
    Color color;
    bool bold;
    int px;
    float x;  // pen position in the line
};
struct Line {
    std::vector<Item> items;
    float width = 0.f;
};

}  // namespace

// Works in two passes: the first breaks the runs into lines and measures them, the second places
// the lines in the rectangle and emits glyph quads. The widths must be final before centred or
// right-aligned text can be placed.
void CanvasRenderer::BuildText(const Text& text, Font& font, const Vector2& lo, const Vector2& hi, float scale, DrawList& list) {
    if (text.text().empty()) return;
    // A font size of 24 at scale 1.5 gives 36 pixels.
    const int basePx = std::clamp(static_cast<int>(std::lround(text.fontSize * scale)), 1, 512);
    const float maxWidth = hi.x - lo.x;
    // Line spacing follows the base size, so a run with a larger size does not push lines apart.
    const float lineHeight = font.LineHeight(basePx);
    std::vector<Line> lines(1);
    // npos means the line has no place to break; a single word that is too long then runs past the
    // edge.
    std::size_t lastSpace = std::string::npos;  // index in the current line's items
    for (const RichTextRun& run : RichText::Parse(text.text(), text.color, text.richText)) {
        const int px = run.size > 0.f ? std::clamp(static_cast<int>(std::lround(run.size * scale)), 1, 512) : basePx;
        const Color color = font.valid() ? run.color : Color(1, 0, 1, 1);
        for (char32_t cp : run.text) {
            if (cp == U'\n') {
                lines.emplace_back();
                lastSpace = std::string::npos;
                continue;
            }
            if (cp == U'\r') continue;
            Line& line = lines.back();
            const float advance = font.GetGlyph(cp, px).advance;
            if (cp == U' ') lastSpace = line.items.size();
            // Wrap at the last space when the word runs past the rectangle.
            if (line.width + advance > maxWidth + 0.5f && cp != U' ' && lastSpace != std::string::npos) {
                Line next;
                // With advances of 10 and a width of 42, "ab cd" overflows at d (40 + 10 > 42.5):
                // c moves to the next line at x 0, the first line keeps "ab" with width 20, and d
                // lands at x 10.
                for (std::size_t i = lastSpace + 1; i < line.items.size(); ++i) next.items.push_back(line.items[i]);
                // Drops the space itself along with the moved word.
                line.items.resize(lastSpace);
                line.width = line.items.empty() ? 0.f : line.items.back().x + font.GetGlyph(line.items.back().cp, line.items.back().px).advance;
                float x = 0.f;
                for (Item& it : next.items) {
                    it.x = x;
                    x += font.GetGlyph(it.cp, it.px).advance;
                }
                next.width = x;
                lines.push_back(std::move(next));
                // The moved characters follow the last space, so the new line has no break point
                // yet.
                lastSpace = std::string::npos;
            }
            // Fetched again because a wrap adds to `lines`, which may reallocate and leave `line`
            // dangling.
            Line& cur = lines.back();
            cur.items.push_back({cp, color, run.bold, px, cur.width});
            cur.width += advance;
        }
    }
    const auto anchor = static_cast<int>(text.alignment);
    // The alignment value counts row by row from the top left: 5 gives column 2 and row 1, the
    // right edge at middle height.
    const int column = anchor % 3, row = anchor / 3;
    const float total = lineHeight * static_cast<float>(lines.size());
    const float ascender = font.Ascender(basePx);
    float top = hi.y;
    if (row == 1) top = (lo.y + hi.y) * 0.5f + total * 0.5f;
    if (row == 2) top = lo.y + total;
    const Vector2 atlasSize(static_cast<float>(font.atlas()->width()), static_cast<float>(font.atlas()->height()));
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float left = lo.x;
        if (column == 1) left = (lo.x + hi.x - line.width) * 0.5f;
        if (column == 2) left = hi.x - line.width;
        // Later lines go downwards: with top 100, ascender 20 and line height 25, the second
        // baseline is 55. Rounding puts each line's origin on a whole pixel.
        const float baseline = std::round(top - ascender - lineHeight * static_cast<float>(l));
        left = std::round(left);
        for (const Item& it : line.items) {
            const Font::Glyph& g = font.GetGlyph(it.cp, it.px);
            // Glyphs with no area in the atlas, such as a blank, only take up their advance.
            if (g.atlasRect.width <= 0.f) continue;
            Vector2 a(left + it.x + g.offset.x, baseline + g.offset.y);
            Vector2 b = a + g.atlasRect.size();
            Vector2 uv0 = g.atlasRect.min() / atlasSize, uv1 = g.atlasRect.max() / atlasSize;
            if (!font.valid()) {
                // Without a valid font each glyph becomes a plain box: at 20 pixels, 10 wide and
                // 14 high.
                b = a + Vector2(it.px * 0.5f, it.px * 0.7f);
                uv0 = uv1 = font.whiteUV();
            }
            // Light text gets a soft drop shadow, so it reads over the sky and the chalk as well.
            if (0.3f * it.color.r + 0.59f * it.color.g + 0.11f * it.color.b > 0.55f && it.color.a > 0.f) {
                // The offset grows with the size, 1 pixel at 18 and 2 at 36, and never falls below
                // 1.
                const Vector2 drop(std::max(1.f, std::round(it.px / 18.f)), -std::max(1.f, std::round(it.px / 18.f)));
                // Added before the glyph so that it lies underneath, and fades with the text's
                // alpha.
                Quad(list, font.atlas(), a + drop, b + drop, uv0, uv1, Color(0.f, 0.f, 0.f, 0.55f * it.color.a));
            }
            Quad(list, font.atlas(), a, b, uv0, uv1, it.color);
            // Bold is a second copy one pixel to the right; the layout does not widen for it.
            if (it.bold) Quad(list, font.atlas(), a + Vector2(1.f, 0.f), b + Vector2(1.f, 0.f), uv0, uv1, it.color);
        }
    }
}

void CanvasRenderer::Build(Engine& engine, const Camera* camera, int, int, DrawList& list) {
    Font& font = Font::Default();
    for (const Canvas* canvas : engine.scene().FindObjectsOfType<Canvas>()) {
        if (!canvas->enabled()) continue;
        const RectTransform* root = canvas->rectTransform();
        // A canvas nested under another rectangle is not a root; its objects are drawn by the walk
        // of the outer tree.
        if (!root || !root->IsRoot()) continue;
        // A null camera selects overlay canvases, and also camera-mode ones whose camera is unset
        // or gone.
        if (canvas->camera() != camera) continue;
        Walk(canvas->gameObject(), list, font, canvas->EffectiveScale());
    }
}

namespace {
// Registers Build during static initialisation; the comma expression only supplies a value for the
// constant.
[[maybe_unused]] const bool registered = (RenderPipeline::SetUIBuilder(&CanvasRenderer::Build), true);
}

}  // namespace engine
