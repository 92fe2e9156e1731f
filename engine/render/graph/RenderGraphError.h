#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A pass declared or used something the render graph does not allow.
class RenderGraphError : public std::runtime_error {
public:
    explicit RenderGraphError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace engine
