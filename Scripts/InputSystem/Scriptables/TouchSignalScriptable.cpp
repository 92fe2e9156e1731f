/*
 * Registers the touch event channel for reflection and gives it an asset menu entry; its events
 * are handled inline in the class.
 */
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::InputSystem::Scriptables {

void TouchSignalScriptable::Reflect(engine::TypeBuilder<TouchSignalScriptable>& t) {
    t.CreateAssetMenu("TouchSignal", "Quorrel/Signals/Touch/TouchSignal", 0);
}

ENGINE_REGISTER_TYPE(TouchSignalScriptable);

}  // namespace Tarrowind::InputSystem::Scriptables
