#pragma once
#include <string>
// The aim read-out: the accuracy word and the force multiplier, as text and on a slider.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem {

class AimingUI : public engine::Component {
public:
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<AimingUI>& t);

private:
    engine::Ref<engine::Text> accuracyText;
    engine::Ref<engine::Text> forceMultiplierText;
    engine::Ref<engine::Slider> accuracySlider;

    engine::Ref<Controllers::AimingController> _aimingController;
    // The force text for the whole percent (or else the multiplier) it was written for: the aim
    // often holds still, and moves by less than a percent.
    bool forceShown_ = false;
    bool shownIsWhole_ = false;
    long long shownWhole_ = 0;
    float shownForce_ = 0.f;
    std::string forceText_;
    int shownZone_ = -1;  // the accuracy zone accuracyText_ was built for
    std::string accuracyText_;
};

}  // namespace Tarrowind::GameSystem
