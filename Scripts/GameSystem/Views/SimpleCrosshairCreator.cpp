/*
 * Draws a crosshair pixel by pixel into a texture, shows it as a sprite on a new child object, and
 * passes that child's rect and image to the AimingController on this object, adding the controller
 * if there is none. Start does this only when setupOnStart is set, while the "Create Crosshair"
 * action is bound to the same method. A repeated run replaces the earlier child instead of
 * stacking a second one.
 */
#include "Scripts/GameSystem/Views/SimpleCrosshairCreator.h"

#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Tarrowind::GameSystem {

using engine::Color;
using engine::Texture2D;

namespace {
// Half of TextureSize (128). The two are not linked in code, so they must change together. The
// bars run from 64 - 42 = 22 to 64 + 42 = 106, inside the texture.
constexpr int Centre = 64;
constexpr int BarHalfLength = 42;

// Integer division truncates towards zero, so negatives need their own branch: -1 gives -1, where
// plain division would give 0. A negative half width leaves DrawCross's inner loop empty, so
// nothing is drawn instead of a one-pixel line.
int HalfWidth(int thickness) { return thickness >= 0 ? thickness / 2 : -((-thickness + 1) / 2); }  // rounded down

// Each bar is 2 * h + 1 pixels wide, so the width is always odd: thickness 3 gives h = 1 and 3
// pixels, thickness 4 gives h = 2 and 5 pixels. Swapping x and y yields the vertical bar because
// both bars share the same centre.
void DrawCross(Texture2D& t, int thickness, const Color& c) {
    const int h = HalfWidth(thickness);
    for (int x = Centre - BarHalfLength; x <= Centre + BarHalfLength; ++x) {
        for (int y = Centre - h; y <= Centre + h; ++y) {
            t.SetPixel(x, y, c);  // horizontal bar
            t.SetPixel(y, x, c);  // vertical bar
        }
    }
}

void DrawDisc(Texture2D& t, int radius, const Color& c) {
    // Scans the enclosing square and keeps the points within the radius. For radius 4, (4, 0)
    // passes with 16 <= 16, while (3, 3) fails with 18.
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j)
            if (i * i + j * j <= radius * radius) t.SetPixel(Centre + i, Centre + j, c);
}
}  // namespace

void SimpleCrosshairCreator::Reflect(engine::TypeBuilder<SimpleCrosshairCreator>& t) {
    t.Field("crosshairSize", &SimpleCrosshairCreator::crosshairSize, {.header = "Crosshair Settings"})
        .Field("crosshairColor", &SimpleCrosshairCreator::crosshairColor)
        .Field("crosshairThickness", &SimpleCrosshairCreator::crosshairThickness)
        .Field("setupOnStart", &SimpleCrosshairCreator::setupOnStart, {.header = "Auto Setup"})
        .Action("Create Crosshair", &SimpleCrosshairCreator::CreateCrosshair)
        .ExecutionOrder(ExecutionOrder);
}

void SimpleCrosshairCreator::Start() {
    if (setupOnStart) CreateCrosshair();
}

std::shared_ptr<Texture2D> SimpleCrosshairCreator::CreateCrosshairTexture() const {
    auto t = std::make_shared<Texture2D>(TextureSize, TextureSize);
    t->SetPixels(Color(0.f, 0.f, 0.f, 0.f));
    // Later draws overwrite earlier ones, so each black shape must precede its smaller white one.
    // At thickness 3 the black bars are 5 pixels wide and the white ones 3, which leaves a
    // one-pixel edge on each long side; the discs leave a black ring around the white dot.
    DrawCross(*t, crosshairThickness + 2, Color(0.f, 0.f, 0.f, 1.f));
    DrawCross(*t, crosshairThickness, Color(1.f, 1.f, 1.f, 1.f));
    DrawDisc(*t, 6, Color(0.f, 0.f, 0.f, 1.f));
    DrawDisc(*t, 4, Color(1.f, 1.f, 1.f, 1.f));
    t->Apply();
    return t;
}

void SimpleCrosshairCreator::CreateCrosshair() {
    if (engine::Transform* old = transform()->Find("Crosshair")) engine::Object::DestroyImmediate(old->gameObject());

    engine::GameObject* go = gameObject()->scene()->CreateGameObject("Crosshair");
    go->transform()->SetParent(transform(), false);

    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({crosshairSize, crosshairSize});
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0.f, 0.f});

    auto* image = go->AddComponent<engine::Image>();
    // The tint is set on the image alone; the texture holds just black, white and transparent
    // pixels.
    image->color = crosshairColor;
    auto texture = CreateCrosshairTexture();
    image->sprite = engine::Sprite::Create(texture, engine::Rect(0.f, 0.f, static_cast<float>(texture->width()),
                                                                static_cast<float>(texture->height())),
                                           {0.5f, 0.5f});

    auto* aiming = GetComponent<Controllers::AimingController>();
    if (!aiming) aiming = gameObject()->AddComponent<Controllers::AimingController>();
    // By name, as the controller keeps them private; a name it lacks is skipped.
    engine::SetFieldByName(*aiming, "crosshair", engine::Ref<engine::RectTransform>(rect));
    engine::SetFieldByName(*aiming, "crosshairImage", engine::Ref<engine::Image>(image));

    engine::Debug::Log("Crosshair mejorado creado y configurado exitosamente");
}

ENGINE_REGISTER_TYPE(SimpleCrosshairCreator);

}  // namespace Tarrowind::GameSystem
