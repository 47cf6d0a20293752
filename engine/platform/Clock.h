#pragma once
// The wall clock: UTC now and the local offset from UTC, in ticks of 100 ns counted
// from 0001-01-01 00:00:00 (proleptic Gregorian calendar).
//
// Everything in the game that asks for the date goes through Clock, so tests (and a
// player who moves the system clock) are handled in one place: a test installs a
// ManualClock with ScopedClock and sets the date and the time zone by hand.
#include <cstdint>
#include <functional>

namespace engine {

inline constexpr std::int64_t TicksPerSecond = 10'000'000;
inline constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
// 1970-01-01 00:00:00, the Unix epoch.
inline constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the last moment a date can hold.
inline constexpr std::int64_t MaxDateTicks = 3'155'378'975'999'999'999;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual std::int64_t UtcNowTicks() const = 0;
    // Local time minus UTC at the given UTC moment (daylight saving included).
    virtual std::int64_t LocalOffsetTicks(std::int64_t utcTicks) const = 0;
};

// The machine's clock and time zone (TZ / /etc/localtime).
class SystemClock : public ClockSource {
public:
    std::int64_t UtcNowTicks() const override;
    std::int64_t LocalOffsetTicks(std::int64_t utcTicks) const override;
};

// A clock that stands still until told otherwise. The offset is fixed unless a rule
// is given (a time zone with daylight saving, for instance).
class ManualClock : public ClockSource {
public:
    explicit ManualClock(std::int64_t utcTicks = UnixEpochTicks, std::int64_t offsetTicks = 0)
        : utc_(utcTicks), offset_(offsetTicks) {}

    std::int64_t UtcNowTicks() const override { return utc_; }
    std::int64_t LocalOffsetTicks(std::int64_t utcTicks) const override {
        return rule_ ? rule_(utcTicks) : offset_;
    }

    void SetUtcTicks(std::int64_t utcTicks) { utc_ = utcTicks; }
    // Moves the clock by this many seconds (negative: backwards).
    void Advance(double seconds) { utc_ += static_cast<std::int64_t>(seconds * TicksPerSecond); }
    void SetOffsetSeconds(std::int64_t seconds) {
        offset_ = seconds * TicksPerSecond;
        rule_ = nullptr;
    }
    void SetOffsetRule(std::function<std::int64_t(std::int64_t utcTicks)> rule) { rule_ = std::move(rule); }

private:
    std::int64_t utc_;
    std::int64_t offset_;
    std::function<std::int64_t(std::int64_t)> rule_;
};

class Clock {
public:
    static std::int64_t UtcNowTicks();
    static std::int64_t LocalOffsetTicks(std::int64_t utcTicks);
    // Seconds since the Unix epoch, UTC, with fractions.
    static double UnixNowSeconds();

    // The clock everything reads; nullptr goes back to the system clock. The source is
    // not owned and must outlive its use.
    static void SetSource(const ClockSource* source);
    static const ClockSource& Source();
};

// Installs a clock for as long as it lives, then puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(const ClockSource& source);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const ClockSource* previous_;
};

}  // namespace engine
