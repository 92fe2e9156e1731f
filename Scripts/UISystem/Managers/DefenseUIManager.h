#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::UISystem::Managers {

// The throw-to-base panel: four buttons announcing their base on the base channel, the panel shown
// and hidden on the throw-UI channel. Sits on an object that stays enabled while the panel is
// hidden, or it would no longer hear the show.
class DefenseUIManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<DefenseUIManager>& t);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ShowButtons();
    void HideButtons();
    void ThrowToFirst();
    void ThrowToSecond();
    void ThrowToThird();
    void ThrowToHome();
    void Announce(FieldSystem::Enums::BasementPosition base) const;

    Scriptables::ThrowUIStateSignalScriptable* throwUIStateSignal = nullptr;
    FieldSystem::Scriptables::BasementSignalScriptable* basementSelectSignal = nullptr;
    engine::Ref<engine::GameObject> throwButtonsPanel;
    engine::Ref<engine::Button> throwToFirstButton;
    engine::Ref<engine::Button> throwToSecondButton;
    engine::Ref<engine::Button> throwToThirdButton;
    engine::Ref<engine::Button> throwToHomeButton;
    // The channel our handlers sit on, so that they leave it even if the field is changed.
    Scriptables::ThrowUIStateSignalScriptable* subscribedTo_ = nullptr;
};

}  // namespace Tarrowind::UISystem::Managers
