/*
 * Answers every time query through one process-wide source pointer, with the machine's own clock
 * standing in while that pointer is null. ScopedClock saves the pointer and puts it back, so
 * nested scopes must end in reverse order.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {

const ClockSource* current = nullptr;

const SystemClock& System() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

std::int64_t SystemClock::UtcNowTicks() const {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return UnixEpochTicks + sinceEpoch / 100;
}

std::int64_t SystemClock::LocalOffsetTicks(std::int64_t utcTicks) const {
    // Floor division, so moments before 1970 land in the right second.
    std::int64_t seconds = (utcTicks - UnixEpochTicks) / TicksPerSecond;
    // One tick before 1970 divides to 0 with remainder -1, so this steps down to second -1.
    if ((utcTicks - UnixEpochTicks) % TicksPerSecond < 0) --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // When the conversion fails, local time is taken to equal UTC.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

std::int64_t Clock::UtcNowTicks() { return Source().UtcNowTicks(); }

std::int64_t Clock::LocalOffsetTicks(std::int64_t utcTicks) { return Source().LocalOffsetTicks(utcTicks); }

double Clock::UnixNowSeconds() {
    // Subtract as integers first: ticks since year 1 exceed 2^53, beyond which a double skips
    // whole numbers.
    return static_cast<double>(UtcNowTicks() - UnixEpochTicks) / static_cast<double>(TicksPerSecond);
}

void Clock::SetSource(const ClockSource* source) { current = source; }

const ClockSource& Clock::Source() { return current ? *current : System(); }

ScopedClock::ScopedClock(const ClockSource& source) : previous_(current) { Clock::SetSource(&source); }

ScopedClock::~ScopedClock() { Clock::SetSource(previous_); }

}  // namespace engine
