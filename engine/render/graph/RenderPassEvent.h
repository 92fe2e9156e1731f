#pragma once

namespace engine {

// Where in a camera's frame a render pass is recorded.
enum class RenderPassEvent { AfterRenderingOpaques };

}  // namespace engine
