#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace engine {

// Builds scenes from <Name>.scene.json files:
//   {"objects": [{"name": "Ball", "active": true, "position": [x, y, z], "rotation": [x, y, z],
//                 "scale": [x, y, z], "components": [{"type": "BallView", "enabled": true,
//                 "field": value, ...}], "children": [...]}]}
// References: {"object": "Path/To/Object"} (optionally with "component": "Type"), {"asset": "id"}.
// A bad file gives one error line naming the file, the object, the component and the field, and
// no scene at all.
class SceneLoader {
public:
    static std::unique_ptr<Scene> LoadFile(Engine& engine, const std::filesystem::path& file, std::string* error);
    static std::unique_ptr<Scene> LoadJson(Engine& engine, const Json& json, const std::string& sceneName,
                                           const std::string& fileLabel, std::string* error);
    // Engine hook loading <dir>/<Name>.scene.json; errors go to the debug console.
    static Engine::SceneLoader FromDirectory(std::filesystem::path scenesDir);

    // Extra per-object keys that engine layers read (for example whether the object is walkable).
    using ObjectKeyReader = std::function<void(GameObject&, const Json&)>;  // throws FieldError
    static void RegisterObjectKey(std::string key, ObjectKeyReader reader);
};

}  // namespace engine
