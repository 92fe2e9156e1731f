#include "Scripts/GameSystem/Views/AimingUI.h"

#include <cstring>

#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Tarrowind::GameSystem {

namespace {
engine::FieldOptions Header(const char* text) {
    engine::FieldOptions o;
    o.header = text;
    return o;
}
}  // namespace

void AimingUI::Reflect(engine::TypeBuilder<AimingUI>& t) {
    t.Field("accuracyText", &AimingUI::accuracyText, Header("UI Elements"))
        .Field("forceMultiplierText", &AimingUI::forceMultiplierText)
        .Field("accuracySlider", &AimingUI::accuracySlider);
}

void AimingUI::Start() {
    _aimingController = gameObject()->scene()->FindObjectOfType<Controllers::AimingController>();
    if (!_aimingController) engine::Debug::LogError("No se encontró AimingSystem en la escena");
}

void AimingUI::Update() {
    Controllers::AimingController* aim = _aimingController.get();
    if (!aim) return;
    // Both read-outs grade the same distance: measured once.
    const float distance = aim->GetDistanceFromCrosshair();
    if (accuracyText) {
        // The level is a function of its zone: the text is made again when the zone changes.
        const int zone = aim->AccuracyZoneAt(distance);
        if (zone != shownZone_) {
            accuracyText_.assign("Precisión: ").append(Controllers::AimingController::AccuracyLevelOf(zone));
            shownZone_ = zone;
        }
        accuracyText->SetText(accuracyText_);
    }
    const float force = aim->ForceMultiplierAt(distance);
    if (forceMultiplierText) {
        // The text is made again only when what it prints changes: the whole percent, or else the
        // multiplier's bits.
        long long whole = 0;
        const bool isWhole = engine::WholePercent(force, &whole);
        const bool same = forceShown_ && isWhole == shownIsWhole_ &&
                          (isWhole ? whole == shownWhole_ : std::memcmp(&force, &shownForce_, sizeof force) == 0);
        if (!same) {
            forceText_ = "Fuerza: " + engine::FormatPercent(force, 0);
            shownForce_ = force;
            shownIsWhole_ = isWhole;
            shownWhole_ = whole;
            forceShown_ = true;
        }
        forceMultiplierText->SetText(forceText_);
    }
    if (accuracySlider) accuracySlider->SetValue(force);
}

ENGINE_REGISTER_TYPE(AimingUI);

}  // namespace Tarrowind::GameSystem
