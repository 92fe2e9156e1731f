#pragma once
// Keeps a replaced plain object alive to the end of the current frame, for objects that may be
// replaced while one of their own methods is still running (a role whose call hands its owner a
// new role). Freed by an ownerless routine at the end-of-frame phase, or when the engine goes.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace engine {

namespace detail {
inline Routine HoldUntilEndOfFrame(std::shared_ptr<void> kept) {
    co_await WaitForEndOfFrame();
    kept.reset();
}
}  // namespace detail

template <class T>
void Retire(std::unique_ptr<T> object) {
    if (!object) return;
    Engine* engine = Engine::Current();
    // Without an engine no frame runs: freed at once.
    if (!engine) return;
    engine->StartRoutine(nullptr, detail::HoldUntilEndOfFrame(std::shared_ptr<T>(std::move(object))));
}

}  // namespace engine
