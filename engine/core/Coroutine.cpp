/*
 * Runs timed sequences as a chain of coroutine handles, each parent owning the nested routine it
 * waits for. Start gives the outermost routine its clock and runs it to its first wait; an awaiter
 * records in the promise what to wait for, and later Step calls resume the innermost routine once
 * Ready says so.
 */
#include "engine/core/Coroutine.h"

#include "engine/platform/Log.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // A sequence that throws ends there; the frame goes on.
    try {
        // Rethrowing is how the exception's type is recovered. Nothing leaves this function, so
        // the coroutine goes to its final suspend point and counts as done.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("Timed sequence ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Timed sequence ended by an unknown exception");
    }
}

void Routine::Start(const TimeState& clock) {
    if (!h_ || h_.done()) return;
    // Must be set before the first resume, since WaitAwaiter reads the clock through the promise.
    h_.promise().clock = &clock;
    h_.resume();
}

bool Routine::Ready(const promise_type& p) {
    const TimeState& t = *p.clock;
    // A wait begun in frame 10 is not ready before frame 11, even WaitForSeconds(0).
    if (t.frameCount <= p.suspendedFrame) return false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::Frame: return true;
        case WaitKind::Seconds: return t.gameTime >= p.resumeAt;
        case WaitKind::RealSeconds: return t.realTime >= p.resumeAt;
        case WaitKind::Until: return p.condition();
        case WaitKind::While: return !p.condition();
        case WaitKind::Child: return false;  // handled by StepHandle
    }
    return true;
}

bool Routine::StepHandle(Handle h) {
    if (h.done()) return true;
    auto& p = h.promise();
    if (p.wait == WaitKind::Child) {
        // The innermost routine is stepped first; when it finishes, its parent resumes within the
        // same step.
        if (!StepHandle(p.child)) return false;
        p.child.destroy();
        p.child = {};
    } else if (!Ready(p)) {
        return false;
    }
    // Cleared before resuming, because the body records its next wait during resume() and clearing
    // afterwards would erase it.
    p.wait = WaitKind::None;
    p.condition = nullptr;
    h.resume();
    return h.done();
}

bool Routine::Step() { return !h_ || StepHandle(h_); }

bool Routine::await_suspend(Handle parent) {
    // Taken out of this Routine so that its destructor does not destroy the frame; the parent's
    // promise owns it from here if it has to wait.
    Handle child = std::exchange(h_, {});
    if (!child) return false;
    child.promise().clock = parent.promise().clock;
    child.resume();
    if (child.done()) {
        child.destroy();
        return false;  // finished in its first step: the parent goes straight on
    }
    auto& p = parent.promise();
    p.wait = WaitKind::Child;
    p.child = child;
    return true;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    const TimeState& t = *p.clock;
    p.wait = kind;
    p.suspendedFrame = t.frameCount;
    if (kind == Routine::WaitKind::Seconds) p.resumeAt = t.gameTime + seconds;
    if (kind == Routine::WaitKind::RealSeconds) p.resumeAt = t.realTime + seconds;
    p.condition = std::move(condition);
}

}  // namespace engine
