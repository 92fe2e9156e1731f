#pragma once
// Base of behaviour-graph event channels: a declared name, message and category that graph assets
// show. The engine raises nothing through them; derived types carry their argument types only.
#include <string>

namespace engine {

class GameObject;

class BehaviorEventChannelBase {
public:
    virtual ~BehaviorEventChannelBase() = default;
    const std::string& Name() const { return name_; }
    const std::string& Message() const { return message_; }
    const std::string& Category() const { return category_; }

protected:
    BehaviorEventChannelBase(std::string name, std::string message, std::string category)
        : name_(std::move(name)), message_(std::move(message)), category_(std::move(category)) {}

private:
    std::string name_;
    std::string message_;
    std::string category_;
};

// A channel whose messages would carry the given argument types.
template <class... Args>
class BehaviorEventChannel : public BehaviorEventChannelBase {
protected:
    using BehaviorEventChannelBase::BehaviorEventChannelBase;
};

}  // namespace engine
