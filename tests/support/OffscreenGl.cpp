#include "tests/support/OffscreenGl.h"

#include <cstdlib>
#include <memory>

#include "engine/app/HeadlessRunner.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit walks the thread-local blocks it saw each thread ask for, and its record
// of a block of the GL driver (a library loaded at run time) can be garbage: the check then crashes
// after every test has passed ("Tracer caught signal 11"), about one run in five under ctest. The
// driver's thread-locals hold nothing of ours, so those blocks are left out of the walk.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace testing_support {
namespace {
struct Holder {
    bool tried = false;
    std::string reason;
    std::unique_ptr<engine::gl::Context> context;
    std::unique_ptr<engine::gl::Device> device;
};
Holder& Get() {
    static Holder& h = *new Holder;
    if (!h.tried) {
        h.tried = true;
        h.context = engine::gl::Context::CreateOffscreen(64, 64, &h.reason);
        if (h.context) h.device = std::make_unique<engine::gl::Device>(engine::DefaultAssetsRoot() / "Shaders");
        // Registered after the context's own exit handler, so it runs before it: the device and
        // the context go while the video layer is still up.
        std::atexit([] {
            Holder& held = Get();
            held.device.reset();
            held.context.reset();
        });
    }
    return h;
}
}  // namespace

engine::gl::Device* OffscreenGl::Device() { return Get().device.get(); }
const std::string& OffscreenGl::reason() { return Get().reason; }

}  // namespace testing_support
