#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::InputSystem::Scriptables {

// Clicks and swipes of the touch handler.
class TouchSignalScriptable : public engine::ScriptableObject {
public:
    using SwipeHandler = engine::Handler<engine::Vector2>;
    using ClickHandler = engine::Handler<engine::Vector2>;

    static void Reflect(engine::TypeBuilder<TouchSignalScriptable>& t);
    // Handlers on the channel's events, each event's empty one included (no handler may outlive
    // its scene).
    std::size_t HandlerCount() const { return onSwipe_.Count() + onClick_.Count(); }

    void AddOnSwipe(const SwipeHandler& handler) { onSwipe_.Add(handler); }
    void RemoveOnSwipe(const SwipeHandler& handler) { onSwipe_.Remove(handler); }
    template <class R, class M>
    void AddOnSwipe(R* receiver, M method) { onSwipe_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnSwipe(R* receiver, M method) { onSwipe_.Remove(receiver, method); }
    void RaiseSwipe(engine::Vector2 direction) const { onSwipe_.Raise(direction); }

    void AddOnClick(const ClickHandler& handler) { onClick_.Add(handler); }
    void RemoveOnClick(const ClickHandler& handler) { onClick_.Remove(handler); }
    template <class R, class M>
    void AddOnClick(R* receiver, M method) { onClick_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnClick(R* receiver, M method) { onClick_.Remove(receiver, method); }
    void RaiseClick(engine::Vector2 position) const { onClick_.Raise(position); }

private:
    engine::Event<engine::Vector2> onSwipe_;
    engine::Event<engine::Vector2> onClick_;
};

}  // namespace Tarrowind::InputSystem::Scriptables
