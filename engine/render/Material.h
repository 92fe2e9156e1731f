#pragma once
// A shader with the values its passes read. A data asset:
//   {"type": "Material", "id": "...", "shader": "File.shader", "properties": {"_Color": [r, g, b, a], "_Width": 2}}
// Numbers become floats, arrays of two to four numbers vectors. A sampler the material leaves
// unbound reads a 1x1 white texture.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/ScriptableObject.h"
#include "engine/render/Shader.h"

namespace engine {

template <class T>
class TypeBuilder;
class Texture2D;

// Named shader inputs: a float or a vector (x y z w).
struct MaterialProperties {
    std::map<std::string, Vector4, std::less<>> values;
};

class Material : public ScriptableObject {
public:
    static void Reflect(TypeBuilder<Material>& t);

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
    int passCount() const { return shader_ ? shader_->passCount() : 0; }

    void SetFloat(std::string_view name, float v) { SetVector(name, Vector4(v, 0.f, 0.f, 0.f)); }
    void SetVector(std::string_view name, const Vector4& v);
    void SetColor(std::string_view name, const Color& c) { SetVector(name, Vector4(c.r, c.g, c.b, c.a)); }
    const MaterialProperties& properties() const { return properties_; }

    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
    // Null when the material leaves that sampler unbound.
    const Texture2D* GetTexture(std::string_view name) const;
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& textures() const { return textures_; }

private:
    std::shared_ptr<Shader> shader_;
    MaterialProperties properties_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
};

}  // namespace engine
