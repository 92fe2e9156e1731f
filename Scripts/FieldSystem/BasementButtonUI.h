#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace Tarrowind::FieldSystem::Scriptables {
class BasementSignalScriptable;
}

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
