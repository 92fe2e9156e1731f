#pragma once
// Ordered handler lists with the delivery rules the game relies on: a raise delivers to the list
// as it was when the raise began; adding and removing build a new list.
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

template <class... Args>
class Handler {
public:
    // The empty handler every list starts with.
    Handler() : invoke_(&InvokeNothing) {}

    // A receiver's member function. Two handlers are equal when they name the same receiver and the
    // same member function, however they were built.
    template <class R, class T, class... MA>
    static Handler Member(R* receiver, void (T::*method)(MA...)) {
        using M = void (T::*)(MA...);
        static_assert(sizeof(M) <= sizeof(MethodBytes), "member pointer too large");
        Handler h;
        T* target = static_cast<T*>(receiver);
        h.receiver_ = static_cast<void*>(target);
        h.methodType_ = &typeid(M);
        std::memcpy(h.method_.data(), &method, sizeof(M));
        h.invoke_ = [](const Handler& self, Args... args) {
            M m;
            std::memcpy(&m, self.method_.data(), sizeof(M));
            (static_cast<T*>(self.receiver_)->*m)(args...);
        };
        return h;
    }

    // A callable keyed by (receiver, tag), for listeners that are not member functions.
    static Handler Function(const void* receiver, int tag, std::function<void(Args...)> fn) {
        Handler h;
        h.receiver_ = const_cast<void*>(receiver);
        h.tag_ = tag;
        h.fn_ = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        h.invoke_ = [](const Handler& self, Args... args) { (*self.fn_)(args...); };
        return h;
    }

    void operator()(Args... args) const { invoke_(*this, args...); }

    bool operator==(const Handler& o) const {
        if (receiver_ != o.receiver_ || tag_ != o.tag_) return false;
        if (methodType_ == nullptr || o.methodType_ == nullptr) {
            return methodType_ == o.methodType_ && (fn_ != nullptr) == (o.fn_ != nullptr);
        }
        return *methodType_ == *o.methodType_ && method_ == o.method_;
    }

    bool IsEmpty() const { return receiver_ == nullptr && fn_ == nullptr; }
    const void* Receiver() const { return receiver_; }

private:
    using MethodBytes = std::array<unsigned char, 16>;
    static void InvokeNothing(const Handler&, Args...) {}

    void* receiver_ = nullptr;
    const std::type_info* methodType_ = nullptr;
    MethodBytes method_{};
    int tag_ = 0;
    std::shared_ptr<std::function<void(Args...)>> fn_;
    void (*invoke_)(const Handler&, Args...);
};

// An immutable handler list held by value. Combining builds a new list; a copy taken before a
// change keeps delivering to the old one.
template <class... Args>
class Delegate {
public:
    using HandlerType = Handler<Args...>;
    using List = std::vector<HandlerType>;

    Delegate() : list_(EmptyList()) {}

    Delegate operator+(const HandlerType& h) const {
        auto next = std::make_shared<List>(*list_);
        next->push_back(h);
        return Delegate(std::move(next));
    }
    // Drops the last entry equal to `h`; the same list when there is none.
    Delegate operator-(const HandlerType& h) const {
        for (auto it = list_->rbegin(); it != list_->rend(); ++it) {
            if (*it == h) {
                auto next = std::make_shared<List>(*list_);
                next->erase(next->begin() + (std::distance(it, list_->rend()) - 1));
                return Delegate(std::move(next));
            }
        }
        return *this;
    }
    Delegate& operator+=(const HandlerType& h) { return *this = *this + h; }
    Delegate& operator-=(const HandlerType& h) { return *this = *this - h; }

    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_;
        for (const HandlerType& h : *snapshot) h(args...);
    }

    std::size_t Count() const { return list_->size(); }
    const List& Handlers() const { return *list_; }
    bool SameList(const Delegate& o) const { return list_ == o.list_; }

private:
    template <class...>
    friend class Event;
    explicit Delegate(std::shared_ptr<const List> l) : list_(std::move(l)) {}
    static std::shared_ptr<const List> EmptyList() { return std::make_shared<List>(List{HandlerType()}); }

    std::shared_ptr<const List> list_;
};

// An event whose list is private: add and remove replace the whole list by compare-and-swap.
template <class... Args>
class Event {
public:
    using HandlerType = Handler<Args...>;
    using List = typename Delegate<Args...>::List;

    Event() : list_(Delegate<Args...>::EmptyList()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(const HandlerType& h) {
        Update([&](const Delegate<Args...>& d) { return d + h; });
    }
    void Remove(const HandlerType& h) {
        Update([&](const Delegate<Args...>& d) { return d - h; });
    }
    template <class R, class T, class... MA>
    void Add(R* receiver, void (T::*method)(MA...)) { Add(HandlerType::Member(receiver, method)); }
    template <class R, class T, class... MA>
    void Remove(R* receiver, void (T::*method)(MA...)) { Remove(HandlerType::Member(receiver, method)); }

    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_.load();
        for (const HandlerType& h : *snapshot) h(args...);
    }

    std::size_t Count() const { return list_.load()->size(); }
    Delegate<Args...> Snapshot() const { return Delegate<Args...>(list_.load()); }

private:
    template <class F>
    void Update(F&& change) {
        std::shared_ptr<const List> read = list_.load();
        for (;;) {
            Delegate<Args...> next = change(Delegate<Args...>(read));
            if (list_.compare_exchange_weak(read, next.list_)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
