#include "engine/platform/DateTime.h"

#include "engine/platform/Clock.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::uint64_t LocalMask = 0x8000'0000'0000'0000ULL;
constexpr std::uint64_t UtcMask = 0x4000'0000'0000'0000ULL;
constexpr std::uint64_t TicksMask = 0x3FFF'FFFF'FFFF'FFFFULL;
// One past the largest tick count the binary form can hold; negative UTC ticks of a
// local time just after year 1 are stored counted down from here.
constexpr std::int64_t TicksCeiling = 0x4000'0000'0000'0000LL;

}  // namespace

DateTime DateTime::Now() {
    const std::int64_t utc = Clock::UtcNowTicks();
    const std::int64_t offset = Clock::LocalOffsetTicks(utc);
    return DateTime{utc + offset, DateTimeKind::Local, offset};
}

DateTime DateTime::UtcNow() { return DateTime{Clock::UtcNowTicks(), DateTimeKind::Utc, 0}; }

std::int64_t DateTime::ToBinary() const {
    switch (kind) {
    case DateTimeKind::Local: {
        std::int64_t stored = ticks - offsetTicks;
        if (stored < 0) stored += TicksCeiling;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(stored) | LocalMask);
    }
    case DateTimeKind::Utc:
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | UtcMask);
    case DateTimeKind::Unspecified:
        break;
    }
    return ticks;
}

std::optional<DateTime> DateTime::FromBinary(std::int64_t data) {
    const auto bits = static_cast<std::uint64_t>(data);
    if (bits & LocalMask) {
        std::int64_t utc = static_cast<std::int64_t>(bits & TicksMask);
        if (utc > TicksCeiling - TicksPerDay) utc -= TicksCeiling;
        const std::int64_t offset = Clock::LocalOffsetTicks(std::clamp<std::int64_t>(utc, 0, MaxDateTicks));
        std::int64_t local = utc + offset;
        // A local time a few hours before year 1 wraps into its first day, as the
        // platform does.
        if (local < 0) local += TicksPerDay;
        if (local < 0 || local > MaxDateTicks) return std::nullopt;
        return DateTime{local, DateTimeKind::Local, offset};
    }
    const auto ticks = static_cast<std::int64_t>(bits & TicksMask);
    if (ticks > MaxDateTicks) return std::nullopt;
    return DateTime{ticks, (bits & UtcMask) ? DateTimeKind::Utc : DateTimeKind::Unspecified, 0};
}

std::int64_t ElapsedTicks(const DateTime& from, const DateTime& to) {
    if (from.kind == DateTimeKind::Local && to.kind == DateTimeKind::Local)
        return (to.ticks - to.offsetTicks) - (from.ticks - from.offsetTicks);
    return to.ticks - from.ticks;
}

}  // namespace engine
