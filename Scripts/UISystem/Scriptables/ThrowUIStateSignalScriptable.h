#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "engine/core/Event.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::UISystem::Scriptables {

// Shows and hides the throw-to-base panel.
class ThrowUIStateSignalScriptable : public engine::ScriptableObject {
public:
    using ShowThrowUIHandler = engine::Handler<>;
    using HideThrowUIHandler = engine::Handler<>;

    static void Reflect(engine::TypeBuilder<ThrowUIStateSignalScriptable>& t);

    void AddOnShowThrowUI(const ShowThrowUIHandler& handler) { onShowThrowUI_.Add(handler); }
    void RemoveOnShowThrowUI(const ShowThrowUIHandler& handler) { onShowThrowUI_.Remove(handler); }
    template <class R, class M>
    void AddOnShowThrowUI(R* receiver, M method) { onShowThrowUI_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnShowThrowUI(R* receiver, M method) { onShowThrowUI_.Remove(receiver, method); }
    void RaiseShow() const { onShowThrowUI_.Raise(); }

    void AddOnHideThrowUI(const HideThrowUIHandler& handler) { onHideThrowUI_.Add(handler); }
    void RemoveOnHideThrowUI(const HideThrowUIHandler& handler) { onHideThrowUI_.Remove(handler); }
    template <class R, class M>
    void AddOnHideThrowUI(R* receiver, M method) { onHideThrowUI_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnHideThrowUI(R* receiver, M method) { onHideThrowUI_.Remove(receiver, method); }
    void RaiseHide() const { onHideThrowUI_.Raise(); }

    // Handlers held, the empty one included: a listener that forgot to leave shows here.
    std::size_t OnShowThrowUICount() const { return onShowThrowUI_.Count(); }
    std::size_t OnHideThrowUICount() const { return onHideThrowUI_.Count(); }

private:
    engine::Event<> onShowThrowUI_;
    engine::Event<> onHideThrowUI_;
};

}  // namespace Tarrowind::UISystem::Scriptables
