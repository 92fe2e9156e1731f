#pragma once
// A parameterless UI event: the listeners a scene file names (a component and one of its
// registered methods, see UIEventRegistry), then listeners added in code. Invoking calls the
// scene's listeners in file order, skipping one whose component is gone, then the code's.
//
// In a scene file: [{"object": "Path/To/Object", "component": "Type", "method": "Name"}, ...].
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIEventRegistry.h"

namespace engine {

class Component;

class UIEvent {
public:
    struct SceneListener {
        Ref<Component> target;
        std::string typeName;
        std::string method;
        UIEventRegistry::Method call;
    };

    void Invoke() const;
    void AddListener(const Handler<>& h) { listeners_.Add(h); }
    void RemoveListener(const Handler<>& h) { listeners_.Remove(h); }
    const std::vector<SceneListener>& sceneListeners() const { return sceneListeners_; }
    // Whether anything would be called.
    bool HasListeners() const { return !sceneListeners_.empty() || listeners_.Count() > 1; }

    // Throws FieldError for a malformed entry, a missing object or component, or a method the
    // component's type has not registered.
    void ReadSceneListeners(const Json& j, LoadContext& ctx);

private:
    std::vector<SceneListener> sceneListeners_;
    Event<> listeners_;
};

template <>
struct FieldCodec<UIEvent> {
    static const char* TypeName() { return "UIEvent"; }
    static void Read(UIEvent& v, const Json& j, LoadContext& ctx) { v.ReadSceneListeners(j, ctx); }
    static Json Write(const UIEvent&) { return Json::array(); }
};

}  // namespace engine
