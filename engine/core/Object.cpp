#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
namespace {
std::uint64_t g_nextId = 1;
std::size_t g_inMemory = 0;

// Every object's life block, side by side in slabs. A frame checks the refs of many objects; blocks
// made one after another (a figure's components) then share cache lines instead of each sitting
// apart in the heap. Slots are reused, and the slabs live as long as the process.
class LifeSlots {
public:
    static constexpr std::size_t kSize = 24;
    static constexpr std::size_t kAlign = 8;

    void* Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_) {
            Free* f = free_;
            free_ = f->next;
            return f;
        }
        if (used_ == kPerSlab) {
            slabs_.push_back(std::make_unique<std::byte[]>(kSize * kPerSlab));
            used_ = 0;
        }
        return slabs_.back().get() + kSize * used_++;
    }
    void Give(void* p) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_ = new (p) Free{free_};
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kPerSlab = 4096 / kSize;
    std::mutex mutex_;
    std::vector<std::unique_ptr<std::byte[]>> slabs_;
    std::size_t used_ = kPerSlab;
    Free* free_ = nullptr;
};

// Never destroyed: a static object's life block may be let go after static destruction began.
LifeSlots& Slots() {
    static LifeSlots* slots = new LifeSlots;
    return *slots;
}

// Hands the shared block of each life (counts and flag together) a slot when it fits one.
template <class T>
struct LifeAllocator {
    using value_type = T;
    LifeAllocator() = default;
    template <class U>
    LifeAllocator(const LifeAllocator<U>&) {}
    static constexpr bool kFits = sizeof(T) <= LifeSlots::kSize && alignof(T) <= LifeSlots::kAlign;
    T* allocate(std::size_t n) {
        if (kFits && n == 1) return static_cast<T*>(Slots().Take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (kFits && n == 1)
            Slots().Give(p);
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const LifeAllocator<U>&) const {
        return true;
    }
};
}  // namespace

Object::Object() : life_(std::allocate_shared<detail::Life>(LifeAllocator<detail::Life>())), id_(g_nextId++) {
    ++g_inMemory;
}

Object::~Object() {
    life_->alive = false;
    --g_inMemory;
}

const std::string& Object::NoName() {
    static const std::string none;
    return none;
}

void Object::SetName(std::string n) {
    if (name_)
        *name_ = std::move(n);
    else
        name_ = std::make_unique<std::string>(std::move(n));
}

std::size_t Object::CountInMemory() { return g_inMemory; }

void Object::Destroy(Object* obj) {
    if (obj && obj->IsAlive()) Engine::Get().QueueDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj && obj->IsAlive()) Engine::Get().DestroyNow(obj);
}

}  // namespace engine
