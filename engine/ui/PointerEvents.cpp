/*
 * Exposes three pointer events as scene fields and, when enabled, asks the engine for the UISystem
 * module that raises them.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace engine {

void PointerEvents::Reflect(TypeBuilder<PointerEvents>& t) {
    t.Field("onPointerClick", &PointerEvents::onPointerClick)
        .Field("onPointerEnter", &PointerEvents::onPointerEnter)
        .Field("onPointerExit", &PointerEvents::onPointerExit);
}

void PointerEvents::OnEnable() { Engine::Get().Module<UISystem>(); }

ENGINE_REGISTER_TYPE(PointerEvents);

}  // namespace engine
