/*
 * Builds the outline pass from a configured material and queues it on the renderer. The codec
 * reads the settings from JSON, Create turns their material into a pass, and AddRenderPasses
 * enqueues that pass if one exists. When Create finds no material it logs an error and leaves
 * m_ScriptablePass as it was.
 */
#include "Scripts/Rendering/OutlineRenderFeature.h"

#include "Scripts/Rendering/OutlineRenderFeaturePass.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/graph/Renderer.h"

namespace engine {
// "settings": {"material": {"asset": "..."}}
template <>
struct FieldCodec<Tarrowind::Rendering::OutlineRenderFeature::OutlineRenderFeatureSettings> {
    static const char* TypeName() { return "OutlineRenderFeatureSettings"; }
    // Parses into a local value and assigns it last, so a throw leaves v untouched. An empty
    // object is accepted and gives a null material, while any key other than "material" is an
    // error.
    static void Read(Tarrowind::Rendering::OutlineRenderFeature::OutlineRenderFeatureSettings& v, const Json& j,
                     LoadContext& ctx) {
        if (!j.is_object()) detail::ThrowType(j, "an object {\"material\": ...}");
        Tarrowind::Rendering::OutlineRenderFeature::OutlineRenderFeatureSettings out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "material") throw FieldError("unknown field \"" + it.key() + "\" of the settings");
            try {
                FieldCodec<Material*>::Read(out.material, it.value(), ctx);
            } catch (const FieldError& e) {
                // Rethrown with the field name in front, so the message tells which setting
                // failed.
                throw FieldError(std::string("material: ") + e.what());
            }
        }
        v = out;
    }
    static Json Write(const Tarrowind::Rendering::OutlineRenderFeature::OutlineRenderFeatureSettings&) {
        return Json{{"material", nullptr}};
    }
};
}  // namespace engine

namespace Tarrowind::Rendering {

void OutlineRenderFeature::Reflect(engine::TypeBuilder<OutlineRenderFeature>& t) {
    t.CreateAssetMenu("OutlineRenderFeature", "Quorrel/Rendering/OutlineRenderFeature");
    t.Inherit<engine::RendererFeature>();
    t.Field("settings", &OutlineRenderFeature::settings);
}

// Constructor and destructor are defined here because the class declaration sees only a forward
// declaration of OutlineRenderFeaturePass, and unique_ptr needs the complete type to delete it.
OutlineRenderFeature::OutlineRenderFeature() = default;
OutlineRenderFeature::~OutlineRenderFeature() = default;

void OutlineRenderFeature::Create() {
    if (!settings.material) {
        engine::Debug::LogError("Outline Material not found! Make sure it's located in a Resources folder.");
        return;
    }
    m_ScriptablePass = std::make_unique<OutlineRenderFeaturePass>(settings, settings.material);
    m_ScriptablePass->renderPassEvent = engine::RenderPassEvent::AfterRenderingOpaques;
}

void OutlineRenderFeature::AddRenderPasses(engine::Renderer& renderer, engine::FrameData&) {
    // The renderer gets a raw pointer and the feature keeps ownership, so calling Create again
    // destroys the pass queued here.
    if (m_ScriptablePass) renderer.EnqueuePass(m_ScriptablePass.get());
}

ENGINE_REGISTER_TYPE(OutlineRenderFeature);

}  // namespace Tarrowind::Rendering
