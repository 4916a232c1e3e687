#pragma once
// engine/core: waiting routines — coroutines that wait seconds of game time or a frame between their steps.
//
//   sk::Routine blink() { for (;;) { light.toggle(); co_await sk::waitSeconds(0.5f); } }
//   startRoutine(blink());
//
// A routine runs at once up to its first wait, then from the scheduler after each frame's onFrame callbacks.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace sk {

using RoutineHandle = std::uint64_t;

class Routine {
public:
    enum class WaitKind { None, Seconds, UnscaledSeconds, Frame };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitFor = 0.0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { destroy(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    Handle release() { return std::exchange(handle_, {}); }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct RoutineWait {
    Routine::WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().waitFor = amount;
    }
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (frozen while the time scale is 0).
inline RoutineWait waitSeconds(double seconds) { return {Routine::WaitKind::Seconds, seconds}; }
// Waits this many seconds of real time.
inline RoutineWait waitRealSeconds(double seconds) { return {Routine::WaitKind::UnscaledSeconds, seconds}; }
// Waits until the next frame.
inline RoutineWait nextFrame() { return {Routine::WaitKind::Frame, 0.0}; }

}  // namespace sk
