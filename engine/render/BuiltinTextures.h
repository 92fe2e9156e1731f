#pragma once
// Small pictures the renderers make themselves: a soft round spot (sprites without a picture,
// particles, the on-screen stick) and the magenta that stands for a missing picture.
namespace engine {

class Texture2D;

class BuiltinTextures {
public:
    static const Texture2D* Disc();
    static const Texture2D* Magenta();
};

}  // namespace engine
