/*
 * Turns scene JSON into a tree of objects in two passes. LoadFile parses the file, then LoadJson
 * checks the top-level keys and has a Builder create the objects and their components depth first,
 * queuing each component's JSON. ApplyFields reads the component fields only once the whole tree
 * stands, so a reference can name an object that comes later in the file. Problems travel up as
 * exceptions to LoadJson, which turns them into a null result and an error string.
 */
#include "engine/core/SceneLoader.h"

#include <fmt/format.h>

#include <fstream>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// The map is built on first use, so a key can be registered during static initialization, whatever
// order the source files are initialized in.
std::map<std::string, SceneLoader::ObjectKeyReader>& ObjectKeys() {
    static std::map<std::string, SceneLoader::ObjectKeyReader> keys;
    return keys;
}

// A component whose fields are still to be read. json points into the caller's document, which
// must stay unchanged until ApplyFields is done.
struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    std::string objectPath;
};

// Deeper nesting than any scene needs; it bounds the builder's recursion.
constexpr std::size_t kMaxDepth = 256;

struct Builder {
    Scene& scene;
    std::string file;
    std::vector<PendingComponent> components;

    [[noreturn]] void Fail(const std::string& object, const std::string& what) {
        throw LoadError(fmt::format("{}: object '{}': {}", file, object, what));
    }

    // Applies the object's own keys, adds its components without their fields, then recurses into
    // the children. A parent's components are therefore queued, and later filled in, before those
    // of its children.
    void BuildObject(const Json& j, Transform* parent, const std::string& parentPath, std::size_t index, std::size_t depth) {
        // Names the object in errors until its real name is known: the third root is "#2", the
        // second child of "Ball" is "Ball/#1".
        const std::string fallback = parentPath.empty() ? fmt::format("#{}", index) : parentPath + fmt::format("/#{}", index);
        // Roots have depth 0, so depths 0 to 255 pass and 256 fails.
        if (depth >= kMaxDepth) Fail(fallback, fmt::format("field 'children': nested deeper than {} levels", kMaxDepth));
        if (!j.is_object()) Fail(fallback, "an object entry must be a JSON object");
        if (!j.contains("name") || !j["name"].is_string()) Fail(fallback, "field 'name': missing or not a string");
        const std::string name = j["name"].get<std::string>();
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        GameObject* go = scene.CreateGameObject(name, parent);
        // An empty context will do here: these are plain values, and the tree is too incomplete to
        // resolve references.
        LoadContext none;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            try {
                // The name is already taken, and the other two wait until after the loop, so the
                // transform and active state are set before any component is added.
                if (key == "name" || key == "components" || key == "children") continue;
                if (key == "active") {
                    bool active = true;
                    FieldCodec<bool>::Read(active, it.value(), none);
                    go->SetActive(active);  // the scene is not live yet: no hooks run
                } else if (key == "position") {
                    Vector3 p;
                    FieldCodec<Vector3>::Read(p, it.value(), none);
                    go->transform()->SetLocalPosition(p);
                } else if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::Read(q, it.value(), none);
                    go->transform()->SetLocalRotation(q);
                } else if (key == "scale") {
                    Vector3 s;
                    FieldCodec<Vector3>::Read(s, it.value(), none);
                    go->transform()->SetLocalScale(s);
                } else if (auto k = ObjectKeys().find(key); k != ObjectKeys().end()) {
                    // Registered keys come after the built-in ones, so a reader registered as
                    // "position" would not be called.
                    k->second(*go, it.value());
                } else {
                    Fail(path, fmt::format("field '{}': unknown field of a scene object", key));
                }
            } catch (const FieldError& e) {
                Fail(path, fmt::format("field '{}': {}", key, e.what()));
            } catch (const nlohmann::json::exception& e) {
                Fail(path, fmt::format("field '{}': {}", key, e.what()));
            }
        }
        if (j.contains("components")) {
            const Json& list = j["components"];
            if (!list.is_array()) Fail(path, "field 'components': expected an array");
            for (const Json& c : list) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    Fail(path, "field 'components': each component needs a \"type\"");
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
                // A registered type of another kind, or one without a create function, is reported
                // as unknown too.
                if (!type || type->kind != TypeKind::Component || !type->create)
                    Fail(path, fmt::format("component '{}', field 'type': unknown component type", typeName));
                Component* comp = go->AddComponent(*type);
                if (!comp) Fail(path, fmt::format("component '{}': cannot be created", typeName));
                components.push_back({comp, type, &c, path});
            }
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            if (!kids.is_array()) Fail(path, "field 'children': expected an array");
            for (std::size_t i = 0; i < kids.size(); ++i) BuildObject(kids[i], go->transform(), path, i, depth + 1);
        }
    }

    void ApplyFields(AssetRegistry& assets) {
        LoadContext ctx;
        ctx.file = file;
        ctx.assets = &assets;
        // The lookup goes through this builder's scene, so the context must not be used after the
        // builder is gone.
        ctx.findObject = [this](std::string_view p) { return scene.Find(p); };
        for (const PendingComponent& pc : components) {
            for (auto it = pc.json->begin(); it != pc.json->end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                // Handled before the field lookup, so "enabled" works without being a reflected
                // field. Only a JSON boolean passes; 1 or "true" fails.
                if (key == "enabled") {
                    if (!it.value().is_boolean())
                        Fail(pc.objectPath, fmt::format("component '{}', field 'enabled': expected true or false", pc.type->name));
                    pc.component->SetEnabled(it.value().get<bool>());
                    continue;
                }
                const FieldInfo* f = pc.type->FindField(key);
                if (!f) Fail(pc.objectPath, fmt::format("component '{}', field '{}': unknown field", pc.type->name, key));
                try {
                    f->read(*pc.component, it.value(), ctx);
                } catch (const FieldError& e) {
                    Fail(pc.objectPath, fmt::format("component '{}', field '{}': {}", pc.type->name, key, e.what()));
                } catch (const nlohmann::json::exception& e) {
                    Fail(pc.objectPath, fmt::format("component '{}', field '{}': {}", pc.type->name, key, e.what()));
                }
            }
            // Runs after all keys are read and asks the component itself, not the JSON, so a key
            // that is present but leaves its field unset still fails. A field without isSet is not
            // checked.
            for (const FieldInfo& f : pc.type->fields) {
                if (f.options.required && f.isSet && !f.isSet(*pc.component))
                    Fail(pc.objectPath, fmt::format("component '{}', field '{}': missing required {}", pc.type->name, f.name, f.isReference ? "reference" : "value"));
            }
        }
    }
};

}  // namespace

// Registering a key again replaces its earlier reader.
void SceneLoader::RegisterObjectKey(std::string key, ObjectKeyReader reader) { ObjectKeys()[std::move(key)] = std::move(reader); }

std::unique_ptr<Scene> SceneLoader::LoadJson(Engine& engine, const Json& json, const std::string& sceneName,
                                             const std::string& fileLabel, std::string* error) {
    // Owned locally until the return, so a failure at any point destroys the half-built scene with
    // it.
    auto scene = std::make_unique<Scene>(&engine, sceneName);
    try {
        if (!json.is_object()) throw LoadError(fileLabel + ": a scene file holds one JSON object");
        // A "name" key is accepted, but the scene takes its name from sceneName.
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                throw LoadError(fmt::format("{}: field '{}': unknown field of a scene", fileLabel, it.key()));
        if (!json.contains("objects") || !json["objects"].is_array())
            throw LoadError(fileLabel + ": field 'objects': missing or not an array");
        Builder b{*scene, fileLabel, {}};
        const Json& objects = json["objects"];
        for (std::size_t i = 0; i < objects.size(); ++i) b.BuildObject(objects[i], nullptr, "", i, 0);
        b.ApplyFields(engine.assets());
    } catch (const LoadError& e) {
        // These messages already start with the file label; the handler below has to add it.
        if (error) *error = e.what();
        return nullptr;
    } catch (const std::exception& e) {
        // Anything a field reader let through still names the file, and loads nothing.
        if (error) *error = fmt::format("{}: {}", fileLabel, e.what());
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> SceneLoader::LoadFile(Engine& engine, const std::filesystem::path& file, std::string* error) {
    const std::string label = file.string();
    Json j;
    if (!ReadJsonFile(file, label, "scene", &j, error)) return nullptr;
    std::string name = file.filename().string();
    // The suffix has 11 characters: "Arena.scene.json" has 16, leaving "Arena". A file name with
    // another ending is kept whole.
    if (name.ends_with(".scene.json")) name.resize(name.size() - 11);
    return LoadJson(engine, j, name, label, error);
}

Engine::SceneLoader SceneLoader::FromDirectory(std::filesystem::path scenesDir) {
    // The folder is captured by value, so the returned hook can outlive this call.
    return [scenesDir](Engine& engine, const std::string& name) -> std::unique_ptr<Scene> {
        std::string error;
        // Checked before the join, because joining an absolute path would discard scenesDir and
        // ".." could climb out of it.
        if (!IsPathInsideFolder(name)) {
            Debug::LogError(fmt::format("{}: scene name \"{}\" is not a scene file inside this folder", scenesDir.string(), name));
            return nullptr;
        }
        auto scene = LoadFile(engine, scenesDir / (name + ".scene.json"), &error);
        if (!scene) Debug::LogError(error);
        return scene;
    };
}

}  // namespace engine
