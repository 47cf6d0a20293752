#pragma once
// A date and time in ticks of 100 ns since 0001-01-01 00:00:00, with its kind, and the
// 64-bit binary form the phone platform stores dates in.
//
// Binary form: a local time is stored as its UTC ticks with the top bit set as the
// "local" marker (so the number is negative); reading it back converts to the local
// time of the zone in force at that moment. Bit 62 marks a UTC time; a number with
// neither bit is a plain tick count of unspecified kind.
#include <cstdint>
#include <optional>

namespace engine {

enum class DateTimeKind { Unspecified, Utc, Local };

struct DateTime {
    std::int64_t ticks = 0;        // wall-clock ticks in this kind (local ticks for Local)
    DateTimeKind kind = DateTimeKind::Unspecified;
    std::int64_t offsetTicks = 0;  // Local only: local minus UTC at this moment

    // Local now and UTC now, from engine::Clock.
    static DateTime Now();
    static DateTime UtcNow();

    std::int64_t ToBinary() const;
    // Nothing when the number holds no valid date (ticks beyond year 9999).
    static std::optional<DateTime> FromBinary(std::int64_t data);

    bool operator==(const DateTime&) const = default;
};

// Ticks from `from` to `to`. Two local times are compared on the UTC time line, so a
// change of daylight saving or of time zone in between does not count as time passing;
// any other pair is compared by its ticks as they stand.
std::int64_t ElapsedTicks(const DateTime& from, const DateTime& to);

}  // namespace engine
