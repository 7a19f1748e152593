#pragma once
// Timed routines on C++20 coroutines. A routine is a function returning Routine that
// co_awaits one of the waits below; it belongs to a component and dies with it.
//
//   Routine Blink() {
//       while (true) { co_await WaitForSeconds(0.5f); Toggle(); }
//   }
//   StartCoroutine(Blink());
//
// A routine runs synchronously up to its first wait when started. Game-time waits stand
// still while the time scale is 0; real-time waits do not.
// A routine that throws, or whose WaitUntil condition throws, ends there with a log
// line naming its owner; whoever waited for it goes on.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Child };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double remaining = 0;               // seconds left for GameSeconds / RealSeconds
    std::function<bool()> predicate;    // Until
    uint64_t child = 0;                 // Child: id of the awaited routine
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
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
        if (this != &o) { Destroy(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from inside another runs it as a nested routine of the same
    // owner; the outer one resumes when the nested one has finished.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<promise_type> outer);
    void await_resume() const noexcept {}

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Base of the simple waits: records what the routine waits for in its promise.
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

// Resumes after `seconds` of game time (scaled by the time scale).
inline WaitAwaiter WaitForSeconds(double seconds) { return {{WaitKind::GameSeconds, seconds, {}, 0}}; }
// Resumes after `seconds` of real time.
inline WaitAwaiter WaitForSecondsRealtime(double seconds) { return {{WaitKind::RealSeconds, seconds, {}, 0}}; }
// Resumes in the routine phase of the next frame.
inline WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}, 0}}; }
// Resumes at the end of this frame, after every LateUpdate.
inline WaitAwaiter WaitForEndOfFrame() { return {{WaitKind::EndOfFrame, 0, {}, 0}}; }
// Resumes in the first routine phase where the predicate holds (checked from the next frame).
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{WaitKind::Until, 0, std::move(predicate), 0}};
}

// Identifies a started routine; 0 is none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
