#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
std::uint64_t g_nextId = 1;
std::size_t g_inMemory = 0;
}  // namespace

Object::Object() : life_(std::make_shared<detail::Life>()), id_(g_nextId++) { ++g_inMemory; }

Object::~Object() {
    life_->alive = false;
    --g_inMemory;
}

std::size_t Object::CountInMemory() { return g_inMemory; }

void Object::Destroy(Object* obj) {
    if (obj && obj->IsAlive()) Engine::Get().QueueDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj && obj->IsAlive()) Engine::Get().DestroyNow(obj);
}

}  // namespace engine
