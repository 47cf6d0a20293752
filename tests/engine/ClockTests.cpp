// The wall clock service and the platform's binary date-times.
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace engine {
namespace {

constexpr std::int64_t Hour = 3600 * TicksPerSecond;

// Expected numbers below were worked out by hand with Python's datetime:
//   ticks(d) = ((d - datetime(1,1,1)).days * 86400 + seconds) * 10**7
//   local-marked binary = ticks(UTC moment) - 2**63

TEST(DateTimeBinaryTest, LocalMomentsEncodeAsMarkedUtcTicksAndDecodeBackToLocal) {
    struct Case {
        const char* what;
        std::int64_t utcTicks;
        std::int64_t offsetHours;
        std::int64_t binary;
    };
    const Case cases[] = {
        // 2024-03-10 14:30 local at +02:00 = 12:30 UTC, ticks 638456706000000000
        {"east of Greenwich", 638456706000000000, 2, -8584915330854775808LL},
        // 2026-12-23 00:00 local at -05:00 = 05:00 UTC, ticks 639335988000000000
        {"west of Greenwich", 639335988000000000, -5, -8584036048854775808LL},
        // 2026-12-23 06:00 UTC itself, ticks 639336024000000000
        {"at Greenwich", 639336024000000000, 0, -8584036012854775808LL},
        // 0001-01-01 01:00 local at +02:00 is an hour before year 1 in UTC: stored as
        // 2**62 - 36000000000 with the marker, i.e. -(2**62) - 36000000000.
        {"just after year 1", -Hour, 2, -4611686054427387904LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock(c.utcTicks, c.offsetHours * Hour);
        ScopedClock use(clock);
        const DateTime now = DateTime::Now();
        EXPECT_EQ(now.kind, DateTimeKind::Local);
        EXPECT_EQ(now.ticks, c.utcTicks + c.offsetHours * Hour);
        EXPECT_EQ(now.ToBinary(), c.binary);
        EXPECT_LT(now.ToBinary(), 0);

        const auto back = DateTime::FromBinary(c.binary);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, now);
    }
}

TEST(DateTimeBinaryTest, DecodingConvertsToTheZoneInForceNow) {
    // Saved at 12:30 UTC in +02:00; read on a machine set to -05:00: the same moment,
    // shown as 07:30 local.
    ManualClock clock(638456706000000000, -5 * Hour);
    ScopedClock use(clock);
    const auto back = DateTime::FromBinary(-8584915330854775808LL);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ticks, 638456706000000000 - 5 * Hour);
    EXPECT_EQ(back->offsetTicks, -5 * Hour);
}

TEST(DateTimeBinaryTest, UnmarkedNumbersAreTicksAndOutOfRangeOnesAreNoDate) {
    auto one = DateTime::FromBinary(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->ticks, 1);
    EXPECT_EQ(one->kind, DateTimeKind::Unspecified);

    // Bit 62 marks UTC.
    auto utc = DateTime::FromBinary(0x4000000000000000LL | 638456706000000000LL);
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->ticks, 638456706000000000LL);
    EXPECT_EQ(utc->kind, DateTimeKind::Utc);
    EXPECT_EQ(utc->ToBinary(), 0x4000000000000000LL | 638456706000000000LL);

    EXPECT_TRUE(DateTime::FromBinary(MaxDateTicks));
    EXPECT_FALSE(DateTime::FromBinary(MaxDateTicks + 1));
    // Marked, but east of Greenwich the local time lands past year 9999.
    ManualClock east(UnixEpochTicks, 1 * Hour);
    ScopedClock use(east);
    EXPECT_FALSE(DateTime::FromBinary(static_cast<std::int64_t>(0x8000000000000000ULL | MaxDateTicks)));
    EXPECT_FALSE(DateTime::FromBinary(0x3FFFFFFFFFFFFFFFLL));
}

TEST(DateTimeBinaryTest, ElapsedTimeBetweenLocalTimesIgnoresAChangeOfZone) {
    // Saved at +01:00 (winter), read an hour of real time later at +02:00 (summer):
    // the local clock jumped two hours, but only one passed.
    ManualClock clock(638456706000000000, 1 * Hour);
    ScopedClock use(clock);
    const DateTime before = DateTime::Now();
    clock.Advance(3600);
    clock.SetOffsetSeconds(2 * 3600);
    const DateTime after = DateTime::Now();
    EXPECT_EQ(after.ticks - before.ticks, 2 * Hour);
    EXPECT_EQ(ElapsedTicks(before, after), 1 * Hour);
    EXPECT_EQ(ElapsedTicks(after, before), -1 * Hour);
    // A plain tick count is compared as it stands.
    EXPECT_EQ(ElapsedTicks(DateTime{1, DateTimeKind::Unspecified, 0}, after), after.ticks - 1);
}

class SystemClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz) savedTz_ = tz;
    }
    void TearDown() override {
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    std::optional<std::string> savedTz_;
};

TEST_F(SystemClockTest, NowAgreesWithTheSystemTime) {
    SystemClock clock;
    const std::int64_t before = UnixEpochTicks + static_cast<std::int64_t>(std::time(nullptr)) * TicksPerSecond;
    const std::int64_t now = clock.UtcNowTicks();
    const std::int64_t after = UnixEpochTicks + (static_cast<std::int64_t>(std::time(nullptr)) + 1) * TicksPerSecond;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // Without a test clock installed, Clock reads the system.
    EXPECT_NEAR(Clock::UnixNowSeconds(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST_F(SystemClockTest, OffsetFollowsTheTimeZoneAndItsDaylightSaving) {
    // POSIX zone strings, so the test needs no zone database: "AAA-3" is three hours
    // east of UTC; the second is US Eastern time with its 2007 rules.
    SystemClock clock;
    UseZone("AAA-3");
    EXPECT_EQ(clock.LocalOffsetTicks(638456706000000000), 3 * Hour);
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    // 2024-01-15 12:00 UTC: winter, -05:00. Ticks by hand: 638409168000000000.
    EXPECT_EQ(clock.LocalOffsetTicks(638409168000000000), -5 * Hour);
    // 2024-07-15 12:00 UTC: summer, -04:00. Ticks by hand: 638566416000000000.
    EXPECT_EQ(clock.LocalOffsetTicks(638566416000000000), -4 * Hour);
}

TEST(ScopedClockTest, PutsThePreviousClockBack) {
    ManualClock outer(1000 * TicksPerSecond + UnixEpochTicks);
    ManualClock inner(2000 * TicksPerSecond + UnixEpochTicks);
    ScopedClock a(outer);
    {
        ScopedClock b(inner);
        EXPECT_DOUBLE_EQ(Clock::UnixNowSeconds(), 2000);
    }
    EXPECT_DOUBLE_EQ(Clock::UnixNowSeconds(), 1000);
}

}  // namespace
}  // namespace engine
