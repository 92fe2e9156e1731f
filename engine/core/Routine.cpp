/*
 * Frees the coroutine frame a Routine still holds, when it is destroyed or another is moved in.
 */
#include "engine/core/Routine.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

}  // namespace engine
