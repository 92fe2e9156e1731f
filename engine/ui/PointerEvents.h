#pragma once
// Scene-bound pointer events of a UI object with a RectTransform: a click (a press that begins and
// ends over it), the pointer coming over it and leaving it. The pointer layer (UISystem) raises
// them for the topmost target under the pointer; see UISystem.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class PointerEvents : public Component {
public:
    UIEvent onPointerClick;
    UIEvent onPointerEnter;
    UIEvent onPointerExit;

    void OnEnable() override;

    static void Reflect(TypeBuilder<PointerEvents>& t);
};

}  // namespace engine
