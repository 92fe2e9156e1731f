#pragma once
// Records what the touch channel raises, for the tests of the touch handler and of the window's
// pointer: subscribe it with SubscribeTo and read the clicks and swipes back.
#include <vector>

#include "engine/core/Reflection.h"

#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "engine/core/Math.h"

namespace testing_support {

struct TouchRecorder {
    std::vector<engine::Vector2> clicks, swipes;
    void OnClick(engine::Vector2 p) { clicks.push_back(p); }
    void OnSwipe(engine::Vector2 d) { swipes.push_back(d); }
    void SubscribeTo(Tarrowind::InputSystem::Scriptables::TouchSignalScriptable& signal) {
        signal.AddOnClick(this, &TouchRecorder::OnClick);
        signal.AddOnSwipe(this, &TouchRecorder::OnSwipe);
    }
};

// A scene of one touch handler on the pointer, raising on the asset "TouchSignal".
inline engine::Json TouchHandlerScene(float swipeThreshold, float maxSwipeDistance) {
    return {{"objects",
             {{{"name", "Touch"},
               {"components",
                {{{"type", "TouchHandler"},
                  {"touchSignal", {{"asset", "TouchSignal"}}},
                  {"position", {{"binding", "<Pointer>/position"}}},
                  {"press", {{"binding", "<Pointer>/press"}}},
                  {"swipeThreshold", swipeThreshold},
                  {"maxSwipeDistance", maxSwipeDistance}}}}}}}};
}

}  // namespace testing_support
