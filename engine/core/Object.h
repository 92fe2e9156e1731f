#pragma once
// Base of everything the engine owns (scene objects, components, data assets) and the weak
// reference that tells a live object from a destroyed one.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

namespace detail {
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_ ? *name_ : NoName(); }
    virtual void SetName(std::string n);
    std::uint64_t GetInstanceID() const { return id_; }
    // False once the object has been destroyed (the end of the frame after Destroy, or at once
    // for DestroyImmediate and a scene unload).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

    // Deferred to the end of the frame; OnDisable and OnDestroy run before memory is freed.
    static void Destroy(Object* obj);
    // Runs the destruction hooks now; memory is still freed at the end of the frame.
    static void DestroyImmediate(Object* obj);
    // Objects not yet freed (live, or destroyed and waiting for the end of the frame): a scene
    // that leaves leaves nothing behind.
    static std::size_t CountInMemory();

protected:
    Object();
    void MarkDead() { life_->alive = false; }

private:
    friend class Scene;
    friend class Engine;
    static const std::string& NoName();
    // Small: a component's hook flags then share the cache line of its table pointer. Components
    // take their object's name, so most objects never hold one.
    std::shared_ptr<detail::Life> life_;
    std::uint64_t id_;
    std::unique_ptr<std::string> name_;
};

// Weak handle to an engine object. Compares equal to an empty reference once its target has been
// destroyed; "present" means live.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(LifeOf(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()), life_(LifeOf(ptr_)) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsPresent() const { return get() != nullptr; }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == Ref(const_cast<T*>(b)).get(); }

private:
    static std::shared_ptr<detail::Life> LifeOf(T* p) {
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(p)->LifeToken();
        } else {
            const Object* o = dynamic_cast<const Object*>(p);
            return o ? o->LifeToken() : std::make_shared<detail::Life>();
        }
    }

    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

// Engine object equality for raw pointers that may name destroyed objects is done through Ref.
template <class T>
bool IsPresent(const T* p) {
    return Ref<T>(const_cast<T*>(p)).IsPresent();
}

}  // namespace engine
