#pragma once
// Timed routines: C++20 coroutines resumed by the engine at the point they wait for.
//
//   Routine Component::Wave() {
//       co_await WaitForSeconds(0.5f);
//       co_await NextFrame();
//   }
//   StartRoutine(Wave());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, NextFixedStep, Condition, Routine };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;              // Seconds: game time to reach
    std::int64_t stamp = 0;          // frame or fixed-step count when the wait began
    std::function<bool()> condition; // Condition
    std::uint64_t routine = 0;       // Routine: the awaited routine's id
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
// Filled by the engine when a wait starts; reads the clock it needs.
void BeginWait(RoutineWait& w);
struct WaitBase {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = std::move(wait);
        BeginWait(h.promise().wait);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of scaled game time.
struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(double seconds) { wait.kind = WaitKind::Seconds; wait.until = seconds; }
};
// The next frame, after the update hooks.
struct NextFrame : detail::WaitBase {
    NextFrame() { wait.kind = WaitKind::NextFrame; }
};
// The end of this frame, after rendering.
struct WaitForEndOfFrame : detail::WaitBase {
    WaitForEndOfFrame() { wait.kind = WaitKind::EndOfFrame; }
};
// Right after the next physics step.
struct WaitForFixedUpdate : detail::WaitBase {
    WaitForFixedUpdate() { wait.kind = WaitKind::NextFixedStep; }
};
// The first frame (from the next one on) in which the condition holds; tested once a frame.
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> c) { wait.kind = WaitKind::Condition; wait.condition = std::move(c); }
};
// Until another routine has ended.
struct WaitForRoutine : detail::WaitBase {
    explicit WaitForRoutine(RoutineHandle h) { wait.kind = WaitKind::Routine; wait.routine = h.id; }
};

}  // namespace engine
