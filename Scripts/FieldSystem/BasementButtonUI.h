#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::FieldSystem {

// A UI button that announces a fixed base on the base-selection channel.
class BasementButtonUI : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<BasementButtonUI>& t);

    void Awake() override;
    void OnDestroy() override;

    void ClickToThrowBase();

private:
    Scriptables::BasementSignalScriptable* basementSignal = nullptr;
    Enums::BasementPosition basementToThrow = Enums::BasementPosition::Home;
    engine::Ref<engine::Button> button;
};

}  // namespace Tarrowind::FieldSystem
