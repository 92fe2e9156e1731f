#pragma once
// A small dense number per C++ type, for per-type tables looked up every frame: indexing a vector
// by it costs no type-name compares, as a map keyed by std::type_index does.
#include <cstddef>

namespace engine {

namespace detail {
std::size_t NextTypeSlot();
}

template <class T>
std::size_t TypeSlot() {
    static const std::size_t slot = detail::NextTypeSlot();
    return slot;
}

}  // namespace engine
