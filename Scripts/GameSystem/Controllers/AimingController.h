#pragma once
// The batting aim: a crosshair fixed on the screen, shown while the tossed ball rises and tinted
// by how far the ball's projection is from it; that distance grades the swing.
#include <string>
#include <string_view>

#include "Scripts/GameSystem/Enums/BallState.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Controllers {

class AimingController : public engine::Component {
public:
    using IBall = Interfaces::IBall;
    using BallState = Enums::BallState;

    float GetDistanceFromCrosshair() const;
    std::string GetAccuracyLevel() const;
    float GetForceMultiplier() const;
    // The two grades of one distance from the crosshair (GetDistanceFromCrosshair): a read-out of
    // both measures the distance once.
    std::string_view AccuracyLevelAt(float distance) const;
    float ForceMultiplierAt(float distance) const;
    engine::Vector2 GetCrosshairScreenPosition() const { return fixedCrosshairPosition; }
    void SetCrosshairPosition(engine::Vector2 newScreenPosition);

    void UpdateActualBallState(IBall* ball, BallState state);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnDrawGizmos(engine::Gizmos& gizmos) override;

    static void Reflect(engine::TypeBuilder<AimingController>& t);

private:
    void SetFixedCrosshairPosition();
    void UpdateCrosshairVisibility();
    void UpdateCrosshairColor();
    engine::Color ZoneColor(float distance) const;
    // Converts into the canvas's rectangle and moves the crosshair; false without a canvas.
    bool MoveCrosshairTo(engine::Vector2 screenPoint, engine::Vector2& local);

    // Editor-set.
    // What the crosshair and the aim read-out read every frame comes first, on as few cache lines
    // as it fits; the colours, read when the crosshair shows, and what only set-up reads follow.
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<IBall> currentBall;
    engine::Ref<engine::RectTransform> crosshair;
    BallState currentBallState = BallState::Waiting;
    bool showDebugInfo = true;
    bool crosshairPositionSet = false;
    int _fixedForWidth = 0;
    int _fixedForHeight = 0;
    engine::Vector2 fixedCrosshairPosition{0.f, 0.f};
    float perfectZoneRadius = 80.f;
    float goodZoneRadius = 120.f;
    float maxDistance = 200.f;
    float minForceMultiplier = 0.3f;
    float maxForceMultiplier = 2.0f;
    engine::Ref<engine::Image> crosshairImage;
    engine::Color perfectColor{0.f, 1.f, 0.f, 1.f};
    engine::Color goodColor{1.f, 0.92156863f, 0.015686275f, 1.f};
    engine::Color badColor{1.f, 0.f, 0.f, 1.f};
    engine::Color defaultColor{1.f, 1.f, 1.f, 1.f};
    engine::Vector2 crosshairScreenOffset{0.f, 0.f};
    Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> canvasRectTransform;
};

}  // namespace Tarrowind::GameSystem::Controllers
