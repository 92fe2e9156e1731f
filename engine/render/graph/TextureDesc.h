#pragma once
// What a render texture is made of: its size and pixel format, samples, depth, how it is sampled
// and whether a frame starts it cleared. A camera's target is described the same way.
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class GraphicsFormat { RGBA8, RGBA16F };
enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

struct TextureDesc {
    std::string name;
    int width = 1;
    int height = 1;
    GraphicsFormat colorFormat = GraphicsFormat::RGBA8;
    int msaaSamples = 1;
    int depthBufferBits = 0;  // 0: no depth buffer
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    bool clearBuffer = true;
    Color clearColor{0.f, 0.f, 0.f, 0.f};

    // Two descriptions that a pooled texture can serve alike (name and clearing are per use).
    bool SameResource(const TextureDesc& o) const {
        return width == o.width && height == o.height && colorFormat == o.colorFormat &&
               msaaSamples == o.msaaSamples && depthBufferBits == o.depthBufferBits && filterMode == o.filterMode &&
               wrapMode == o.wrapMode;
    }
};

}  // namespace engine
