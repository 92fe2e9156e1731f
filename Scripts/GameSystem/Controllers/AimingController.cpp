/*
 * Grades the batting aim by the distance on screen between a fixed point and the ball's
 * projection. The ball and its state arrive through the signal and are only stored; each Update
 * then re-places the crosshair if the window changed size, shows or hides it by state, and tints
 * it by distance. The same distance gives the accuracy label and the force multiplier. Those reads
 * need the crosshair point to be set first, by Start or by SetCrosshairPosition.
 */
#include "Scripts/GameSystem/Controllers/AimingController.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"

namespace Tarrowind::GameSystem::Controllers {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

void AimingController::Reflect(engine::TypeBuilder<AimingController>& t) {
    t.Field("ballStateSignal", &AimingController::ballStateSignal, {.header = "Signals", .required = true})
        .Field("canvas", &AimingController::canvas, {.header = "UI References"})
        .Field("crosshair", &AimingController::crosshair)
        .Field("crosshairImage", &AimingController::crosshairImage)
        .Field("perfectZoneRadius", &AimingController::perfectZoneRadius, {.header = "Aiming Parameters"})
        .Field("goodZoneRadius", &AimingController::goodZoneRadius)
        .Field("maxDistance", &AimingController::maxDistance)
        .Field("minForceMultiplier", &AimingController::minForceMultiplier)
        .Field("maxForceMultiplier", &AimingController::maxForceMultiplier)
        .Field("perfectColor", &AimingController::perfectColor, {.header = "Visual Feedback"})
        .Field("goodColor", &AimingController::goodColor)
        .Field("badColor", &AimingController::badColor)
        .Field("defaultColor", &AimingController::defaultColor)
        .Field("crosshairScreenOffset", &AimingController::crosshairScreenOffset, {.header = "Crosshair Position"})
        .Field("showDebugInfo", &AimingController::showDebugInfo, {.header = "Debug"});
}

void AimingController::Awake() {
    // The canvas's own camera wins; the main camera steps in when the canvas is unset or has none.
    engine::Camera* canvasCamera = canvas ? canvas->camera() : nullptr;
    gameCamera = canvasCamera ? canvasCamera : engine::Camera::Main();
    canvasRectTransform = canvas ? canvas->rectTransform() : nullptr;
    if (ballStateSignal)
        ballStateSignal->AddOnBallStateChanged(this, &AimingController::UpdateActualBallState);
    else
        engine::Debug::LogError("AimingController: falta ballStateSignal; no se escucharán los estados de la pelota");
}

void AimingController::OnDestroy() {
    // Takes off the same receiver and method pair that Awake added, so the channel does not keep
    // calling a destroyed component.
    if (ballStateSignal) ballStateSignal->RemoveOnBallStateChanged(this, &AimingController::UpdateActualBallState);
}

void AimingController::Start() {
    SetFixedCrosshairPosition();
    // Hidden at first; UpdateCrosshairVisibility shows it once the ball's state asks for it.
    if (crosshair) crosshair->gameObject()->SetActive(false);
}

void AimingController::Update() {
    // The window was resized: the crosshair, kept at the screen's centre, is graded from there.
    if (crosshairPositionSet && _fixedForWidth > 0 &&
        (engine::Screen::width() != _fixedForWidth || engine::Screen::height() != _fixedForHeight))
        SetFixedCrosshairPosition();
    // Visibility goes first, because the tint step leaves early while the crosshair is inactive.
    UpdateCrosshairVisibility();
    UpdateCrosshairColor();
}

// Stores only; Update acts on it, so of several changes within one frame just the last one shows.
void AimingController::UpdateActualBallState(IBall* ball, BallState state) {
    currentBall = ball;
    currentBallState = state;
}

// Callers must test `crosshair` beforehand, as it is dereferenced here. `local` is zeroed first,
// so it has a defined value on failure too.
bool AimingController::MoveCrosshairTo(Vector2 screenPoint, Vector2& local) {
    local = Vector2(0.f);
    // Without the canvas's rectangle there is nothing to convert into.
    if (!canvasRectTransform) return false;
    // Takes the canvas's own camera, null when it has none, and not the main-camera fallback
    // chosen in Awake.
    engine::RectTransform::ScreenPointToLocalPointInRectangle(canvasRectTransform.get(), screenPoint,
                                                              canvas ? canvas->camera() : nullptr, local);
    crosshair->SetLocalPosition(Vector3(local.x, local.y, 0.f));
    return true;
}

void AimingController::SetFixedCrosshairPosition() {
    if (!crosshair) return;
    // Screen centre plus the offset: at 1920 by 1080 with an offset of (0, 50) the point is (960,
    // 590).
    const Vector2 screenPoint(static_cast<float>(engine::Screen::width()) * 0.5f + crosshairScreenOffset.x,
                              static_cast<float>(engine::Screen::height()) * 0.5f + crosshairScreenOffset.y);
    Vector2 local;
    if (!MoveCrosshairTo(screenPoint, local)) {
        engine::Debug::LogError("AimingController: falta el canvas; el crosshair queda sin posición fija");
        return;
    }
    // Reached only after a successful move, so a failure keeps the previous point. The stored size
    // is what Update compares with to notice a resize.
    fixedCrosshairPosition = screenPoint;
    crosshairPositionSet = true;
    _fixedForWidth = engine::Screen::width();
    _fixedForHeight = engine::Screen::height();
    if (showDebugInfo)
        engine::Debug::Log(fmt::format("Crosshair posición fija establecida en: Screen({}), Canvas({})",
                                       engine::ToString(screenPoint), engine::ToString(local)));
}

// The point counts for grading even without a crosshair or canvas; only the visible move is
// skipped then. Zeroing the stored width turns off the resize test in Update, which would
// otherwise bring the crosshair back to the centre.
void AimingController::SetCrosshairPosition(Vector2 newScreenPosition) {
    fixedCrosshairPosition = newScreenPosition;
    Vector2 local;
    if (crosshair) MoveCrosshairTo(newScreenPosition, local);
    crosshairPositionSet = true;
    _fixedForWidth = 0;  // a place given on purpose stays where it was put
}

float AimingController::GetDistanceFromCrosshair() const {
    const engine::Camera* cam = gameCamera.get();
    IBall* ball = currentBall.get();
    // With no camera, no placed crosshair or no ball there is nothing to measure, and the answer
    // is 0, the same as for a ball dead on the crosshair.
    if (!cam || !crosshairPositionSet || !ball) return 0.f;
    const Vector3 screen = cam->WorldToScreenPoint(ball->WorldPosition());
    // A negative depth puts the ball behind the camera, where its projected x and y say nothing
    // about the aim, so it grades as far away.
    if (screen.z < 0.f) return std::numeric_limits<float>::max();
    const float d = engine::Math::Distance(Vector2(screen.x, screen.y), fixedCrosshairPosition);
    // A projection that overflows or breaks down grades as far away.
    return std::isfinite(d) ? d : std::numeric_limits<float>::max();
}

std::string AimingController::GetAccuracyLevel() const { return std::string(AccuracyLevelAt(GetDistanceFromCrosshair())); }

float AimingController::GetForceMultiplier() const { return ForceMultiplierAt(GetDistanceFromCrosshair()); }

std::string_view AimingController::AccuracyLevelAt(float d) const { return AccuracyLevelOf(AccuracyZoneAt(d)); }

// Limits are inclusive and tested from the inside out, so they must not decrease from perfect to
// good to maximum. With the defaults 80, 120 and 200, a distance of 80 gives 0, 100 gives 1, 200
// gives 2 and 201 gives 3.
int AimingController::AccuracyZoneAt(float d) const {
    if (d <= perfectZoneRadius) return 0;
    if (d <= goodZoneRadius) return 1;
    if (d <= maxDistance) return 2;
    return 3;
}

// The index is not range-checked: `zone` must be 0 to 3, the values AccuracyZoneAt returns.
std::string_view AimingController::AccuracyLevelOf(int zone) {
    constexpr std::string_view kLevels[] = {"PERFECTO", "BUENO", "REGULAR", "MALO"};
    return kLevels[zone];
}

// Falls in a straight line from the maximum at distance 0 to the minimum at maxDistance. With the
// defaults, a distance of 50 gives a closeness of 1 - 50/200 = 0.75 and a result of 0.3 + 0.75 *
// 1.7 = 1.575.
float AimingController::ForceMultiplierAt(float d) const {
    // Also keeps a maxDistance of zero out of the division below, since distances are not
    // negative.
    if (d >= maxDistance) return minForceMultiplier;
    const float closeness = 1.f - engine::Math::Clamp01(d / maxDistance);
    return minForceMultiplier + closeness * (maxForceMultiplier - minForceMultiplier);
}

// Repeats the limits of AccuracyZoneAt, so a change to them belongs in both places or tint and
// label drift apart.
Color AimingController::ZoneColor(float d) const {
    if (d <= perfectZoneRadius) return perfectColor;
    if (d <= goodZoneRadius) return goodColor;
    if (d <= maxDistance) return badColor;
    return defaultColor;
}

void AimingController::UpdateCrosshairVisibility() {
    if (!crosshair) return;
    // PreTossed counts too, so the player can aim before the ball becomes hittable in Tossed.
    const bool shouldShow = currentBallState == BallState::PreTossed || currentBallState == BallState::Tossed;
    engine::GameObject* go = crosshair->gameObject();
    // Compared before SetActive, after which the two would match and no change would be logged.
    if (showDebugInfo && go->activeSelf() != shouldShow)
        engine::Debug::Log(fmt::format("Crosshair visible: {}, Estado pelota: {}", engine::ToString(shouldShow),
                                       engine::EnumName(currentBallState)));
    go->SetActive(shouldShow);
}

void AimingController::UpdateCrosshairColor() {
    if (!crosshair || !crosshair->gameObject()->activeInHierarchy() || !crosshairImage) return;
    const float d = GetDistanceFromCrosshair();
    const Color target = ZoneColor(d);
    // Writes and logs only when the colour changes, not on every frame the ball stays within one
    // zone.
    if (target == crosshairImage->color) return;
    crosshairImage->color = target;
    if (showDebugInfo)
        engine::Debug::Log(fmt::format("Crosshair color cambiado - Distancia: {}px, Color: {}, Precisión: {}",
                                       engine::FormatF1(d), engine::ToString(target), GetAccuracyLevel()));
}

void AimingController::OnDrawGizmos(engine::Gizmos& gizmos) {
    const engine::Camera* cam = gameCamera.get();
    if (!crosshairPositionSet || !cam) return;
    const engine::Ray ray = cam->ScreenPointToRay(Vector3(fixedCrosshairPosition.x, fixedCrosshairPosition.y, 0.f));
    // A screen point has no depth of its own, so the marker is drawn 10 units along the ray.
    const Vector3 point = ray.GetPoint(10.f);
    gizmos.color = Color(0.f, 1.f, 1.f, 1.f);
    gizmos.DrawWireSphere(point, 0.5f);
    gizmos.color = Color(1.f, 0.92156863f, 0.015686275f, 1.f);
    gizmos.DrawLine(cam->transform()->position(), point);
}

ENGINE_REGISTER_TYPE(AimingController);

}  // namespace Tarrowind::GameSystem::Controllers
