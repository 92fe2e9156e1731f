/*
 * Hands out slot numbers from 0 up, distinct even across threads.
 */
#include "engine/core/TypeSlot.h"

#include <atomic>

namespace engine::detail {

std::size_t NextTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

}  // namespace engine::detail
