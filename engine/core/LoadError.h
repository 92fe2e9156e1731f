#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A bad value inside one field; the loader adds the file, object and field to the message.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

// A data file that cannot be loaded; the message names the file, the object and the field.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace engine
