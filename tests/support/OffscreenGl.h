#pragma once
// One offscreen OpenGL context (and its device) for a test program, made on first use. A test
// that needs it starts with QUORREL_REQUIRE_GL(), which skips the test, saying why, when this
// machine can make no context.
#include <string>

#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"

namespace testing_support {

class OffscreenGl {
public:
    // Null when no context can be made; then `reason` says why.
    static engine::gl::Device* Device();
    static const std::string& reason();
};

}  // namespace testing_support

#define QUORREL_REQUIRE_GL()                                                                      \
    do {                                                                                          \
        if (!::testing_support::OffscreenGl::Device())                                           \
            GTEST_SKIP() << "no offscreen OpenGL context: " << ::testing_support::OffscreenGl::reason(); \
    } while (0)
