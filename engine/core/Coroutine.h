#pragma once
// Timed sequences as C++20 coroutines.
//
//   Routine Blink() {
//       co_await WaitForSeconds(0.5f);   // game time: stands still while the time scale is 0
//       co_await NextFrame();
//       co_await WaitUntil([this] { return ready; });
//       co_await OtherRoutine();         // runs it to its end first
//   }
//   StartCoroutine(Blink());             // the first step runs at once
//
// A routine belongs to the component that started it and ends when that component's
// object is deactivated or destroyed. Every wait lasts at least until the next frame.
#include "engine/core/Time.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind : std::uint8_t { None, Frame, Seconds, RealSeconds, Until, While, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        std::uint64_t suspendedFrame = 0;
        double resumeAt = 0;
        std::function<bool()> condition;
        Handle child;  // owned while waiting on a nested routine
        const TimeState* clock = nullptr;  // the owning world's time; nested routines share it

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (child) child.destroy();
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.done(); }

    // Runs the routine up to its next wait (the first step of a fresh routine); its waits
    // are measured on `clock` (the world that runs it).
    void Start(const TimeState& clock);
    // Resumes it if its wait is over; returns true once it has finished.
    bool Step();

    // Awaiting a routine from another runs it as a nested step.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    static bool Ready(const promise_type& p);
    static bool StepHandle(Handle h);
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
// Marks the awaiting routine with its wait; the scheduler resumes it.
struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time (scaled); never resumes while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {Routine::WaitKind::Seconds, seconds, {}}; }
// Seconds of real (unscaled) time.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {Routine::WaitKind::RealSeconds, seconds, {}};
}
inline detail::WaitAwaiter NextFrame() { return {Routine::WaitKind::Frame, 0, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {Routine::WaitKind::Until, 0, std::move(condition)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return {Routine::WaitKind::While, 0, std::move(condition)};
}

}  // namespace engine
