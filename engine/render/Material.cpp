/*
 * Loads and saves a material's shader and named values through the reflection system, and holds
 * the textures bound to it in code. The two codecs turn JSON into a shared shader or a property
 * map and back, reporting bad input as a FieldError. The setters then change single entries by
 * name.
 */
#include "engine/render/Material.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"

namespace engine {

// "shader": a file name under the shader folder; a missing or malformed file fails the load.
template <>
struct FieldCodec<std::shared_ptr<Shader>> {
    static constexpr bool IsReference = true;
    static const char* TypeName() { return "Shader"; }
    // Null clears the shader. A name is resolved by the running engine's ShaderLibrary, whose
    // error text becomes the load error.
    static void Read(std::shared_ptr<Shader>& v, const Json& j, LoadContext&) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) detail::ThrowType(j, "a shader file name");
        if (!Engine::Current()) throw FieldError("shaders load only inside a running engine");
        std::string error;
        v = Engine::Get().Module<ShaderLibrary>().Load(j.get<std::string>(), &error);
        if (!v) throw FieldError(error);
    }
    static Json Write(const std::shared_ptr<Shader>& v) { return v ? Json(v->file()) : Json(nullptr); }
    static bool IsSet(const std::shared_ptr<Shader>& v) { return v != nullptr; }
};

template <>
struct FieldCodec<MaterialProperties> {
    static const char* TypeName() { return "MaterialProperties"; }
    static void Read(MaterialProperties& v, const Json& j, LoadContext&) {
        if (!j.is_object()) detail::ThrowType(j, "an object of property names");
        // Filled apart and moved in at the end, so a bad property leaves v as it was.
        MaterialProperties out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            Vector4 value(0.f);
            if (it.value().is_number()) {
                // A lone number goes into x and the rest stay 0, the same layout SetFloat writes.
                value.x = detail::ReadNumber(it.value());
            } else if (it.value().is_array() && it.value().size() >= 2 && it.value().size() <= 4) {
                try {
                    // Fills the vector's components in order from x: [1, 2] becomes (1, 2, 0, 0).
                    detail::ReadFloats(it.value(), &value.x, it.value().size(), "numbers");
                } catch (const FieldError& e) {
                    throw FieldError("property \"" + it.key() + "\": " + e.what());
                }
            } else {
                throw FieldError("property \"" + it.key() + "\": a number or an array of 2 to 4 numbers");
            }
            out.values[it.key()] = value;
        }
        v = std::move(out);
    }
    static Json Write(const MaterialProperties& v) {
        Json o = Json::object();
        // Four numbers whatever was read: 2 is written as [2, 0, 0, 0], which loads back as the
        // same vector.
        for (const auto& [name, value] : v.values) o[name] = detail::Vec({value.x, value.y, value.z, value.w});
        return o;
    }
};

void Material::Reflect(TypeBuilder<Material>& t) {
    t.CreateAssetMenu("Material", "Quorrel/Rendering/Material");
    t.Field("shader", &Material::shader_, {.tooltip = "Shader file under Assets/Shaders", .required = true});
    // Textures are not listed as a field, so they have to be bound through SetTexture.
    t.Field("properties", &Material::properties_);
}

void Material::SetVector(std::string_view name, const Vector4& v) {
    // The map compares string views directly, so overwriting an existing value builds no string;
    // only a new name does.
    auto it = properties_.values.find(name);
    if (it == properties_.values.end()) {
        properties_.values.emplace(std::string(name), v);
    } else {
        it->second = v;
    }
}

// A null texture removes the entry, so the map holds no null pointers and GetTexture returns null
// just for unbound names.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    if (!texture) {
        if (auto it = textures_.find(name); it != textures_.end()) textures_.erase(it);
        return;
    }
    textures_[std::string(name)] = std::move(texture);
}

const Texture2D* Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

ENGINE_REGISTER_TYPE(Material);

}  // namespace engine
