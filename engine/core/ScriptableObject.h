#pragma once
#include <string>

#include "engine/core/Object.h"

namespace engine {

// A data asset: one JSON file under Assets/Data, loaded once at start and shared by every scene.
class ScriptableObject : public Object {
public:
    const std::string& id() const { return name(); }
    virtual void OnEnable() {}
    virtual void OnDisable() {}

protected:
    ScriptableObject() = default;
};

}  // namespace engine
