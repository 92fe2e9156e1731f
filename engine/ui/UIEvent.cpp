/*
 * Reads listeners from scene data and later calls them. ReadSceneListeners checks each entry,
 * finds its method in UIEventRegistry and its component in the scene, and stores both. Invoke then
 * needs no lookup by name: it calls the stored functions on the components that still exist, then
 * raises the event for listeners added in code.
 */
#include "engine/ui/UIEvent.h"

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

void UIEvent::Invoke() const {
    const std::vector<SceneListener> calls = sceneListeners_;  // a listener may reload the scene
    // The target is looked up just before its own call, so a component destroyed by an earlier
    // listener is skipped.
    for (const SceneListener& l : calls)
        if (Component* c = l.target.get()) l.call(*c);
    listeners_.Raise();
}

void UIEvent::ReadSceneListeners(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) detail::ThrowType(j, "an array of {\"object\", \"component\", \"method\"}");
    // Entries gather here and replace the old list only at the end; a throw midway leaves the
    // event's earlier listeners as they were.
    std::vector<SceneListener> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        // Errors carry the entry's place counted from zero, so the third entry's begin with "[2]:
        // ".
        const std::string at = fmt::format("[{}]: ", i);
        if (!e.is_object()) throw FieldError(at + "expected {\"object\", \"component\", \"method\"}");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "object" && it.key() != "component" && it.key() != "method")
                throw FieldError(at + "unknown key \"" + it.key() + "\" in a listener");
        if (!e.contains("component") || !e["component"].is_string()) throw FieldError(at + "\"component\" missing or not a string");
        if (!e.contains("method") || !e["method"].is_string()) throw FieldError(at + "\"method\" missing or not a string");
        SceneListener l;
        l.typeName = e["component"].get<std::string>();
        l.method = e["method"].get<std::string>();
        const UIEventRegistry::Method* call = UIEventRegistry::Find(l.typeName, l.method);
        if (!call) throw FieldError(at + fmt::format("unknown method \"{}\" of {}", l.method, l.typeName));
        Json ref = Json::object();
        if (e.contains("object")) ref["object"] = e["object"];
        try {
            GameObject* go = detail::ResolveObject(ref, ctx);
            Component* c = detail::FindComponentByTypeName(go, l.typeName);
            l.target = Ref<Component>(c);
        } catch (const FieldError& err) {
            throw FieldError(at + err.what());
        }
        l.call = *call;
        out.push_back(std::move(l));
    }
    sceneListeners_ = std::move(out);
}

}  // namespace engine
