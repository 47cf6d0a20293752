#include "engine/core/Coroutine.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // A sequence that throws ends there; the frame goes on.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("Timed sequence ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Timed sequence ended by an unknown exception");
    }
}

void Routine::Start() {
    if (h_ && !h_.done()) h_.resume();
}

bool Routine::Ready(promise_type& p) {
    if (Time::FrameCount() <= p.suspendedFrame) return false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::Frame: return true;
        case WaitKind::Seconds: return Time::GameTime() >= p.resumeAt;
        case WaitKind::RealSeconds: return Time::RealTime() >= p.resumeAt;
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
        if (!StepHandle(p.child)) return false;
        p.child.destroy();
        p.child = {};
    } else if (!Ready(p)) {
        return false;
    }
    p.wait = WaitKind::None;
    p.condition = nullptr;
    h.resume();
    return h.done();
}

bool Routine::Step() { return !h_ || StepHandle(h_); }

bool Routine::await_suspend(Handle parent) {
    Handle child = std::exchange(h_, {});
    if (!child) return false;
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
    p.wait = kind;
    p.suspendedFrame = Time::FrameCount();
    if (kind == Routine::WaitKind::Seconds) p.resumeAt = Time::GameTime() + seconds;
    if (kind == Routine::WaitKind::RealSeconds) p.resumeAt = Time::RealTime() + seconds;
    p.condition = std::move(condition);
}

}  // namespace engine
