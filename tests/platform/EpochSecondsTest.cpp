// Whole seconds since 1970 and the platform's day counts: the epoch, the day arithmetic before
// and after it, and date values to seconds and back over the platform's whole range.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <random>

#include "platform/EpochSeconds.h"

namespace workcal {

namespace {

TEST(EpochSeconds, CountsFromTheFirstOf1970OnEitherClock) {
    EXPECT_EQ(EpochSecondsOf(kUnixEpochDayNumber), 0);
    EXPECT_EQ(EpochSecondsOf(civil::DayNumberOf(2027, 3, 28), 2 * 3600), 1806199200);
    EXPECT_EQ(EpochSecondsOf(civil::DayNumberOf(1969, 12, 31), 86399), -1);
    EXPECT_EQ(EpochSecondsOf(0), -2209161600);  // 30 December 1899
    EXPECT_EQ(DayNumberOfEpochSeconds(-1), kUnixEpochDayNumber - 1);
    EXPECT_EQ(SecondOfDayOfEpochSeconds(-1), 86399);
    EXPECT_EQ(DayNumberOfEpochSeconds(-86400), kUnixEpochDayNumber - 1);
    EXPECT_EQ(SecondOfDayOfEpochSeconds(-86400), 0);
    // 24:00 is the next day's 00:00.
    EXPECT_EQ(EpochSecondsOf(100, 86400), EpochSecondsOf(101));
    // The same count as the C library's and <chrono>'s.
    std::tm fields{};
    fields.tm_year = 2027 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 28;
    fields.tm_hour = 2;
    EXPECT_EQ(timegm(&fields), 1806199200);
    EXPECT_EQ(EpochSecondsOf(AsSysSeconds(1806199200)), 1806199200);
    EXPECT_EQ(AsSysSeconds(0), std::chrono::sys_seconds{});
    EXPECT_EQ(EpochSecondsOf(AsLocalSeconds(-5)), -5);
}

TEST(EpochSeconds, DateValuesRoundTripToTheSecondOverTheWholeRange) {
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(100, 1, 1, 0, 0, 0)), kFirstEpochSecond);
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(9999, 12, 31, 23, 59, 59)), kLastEpochSecond);
    EXPECT_EQ(OleDateOfEpochSeconds(kFirstEpochSecond).m_dt, COleDateTime(100, 1, 1, 0, 0, 0).m_dt);
    EXPECT_EQ(OleDateOfEpochSeconds(kLastEpochSecond).m_dt,
              COleDateTime(9999, 12, 31, 23, 59, 59).m_dt);
    EXPECT_EQ(OleDateOfEpochSeconds(kLastEpochSecond).GetStatus(), COleDateTime::valid);
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(1970, 1, 1, 0, 0, 0)), 0);
    // Negative day counts carry their time of day mirrored: -1.25 is 29 December 1899 06:00.
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(-1.25)), EpochSecondsOf(-1, 6 * 3600));
    EXPECT_EQ(OleDateOfEpochSeconds(EpochSecondsOf(-1, 6 * 3600)).m_dt, -1.25);
    // Rounded to the nearest second, as the platform rounds a date to its fields.
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(1.0 + 0.4 / 86400)), EpochSecondsOf(1));
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(1.0 + 0.6 / 86400)), EpochSecondsOf(1, 1));

    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t seconds =
            kFirstEpochSecond +
            static_cast<std::int64_t>(
                rng() % static_cast<std::uint64_t>(kLastEpochSecond - kFirstEpochSecond + 1));
        const COleDateTime date = OleDateOfEpochSeconds(seconds);
        ASSERT_EQ(date.GetStatus(), COleDateTime::valid) << seconds;
        ASSERT_EQ(EpochSecondsOfOleDate(date), seconds);
        // Field by field, as the platform builds the same moment.
        const std::int64_t day = DayNumberOfEpochSeconds(seconds);
        const int second = SecondOfDayOfEpochSeconds(seconds);
        const civil::YearMonthDay ymd = civil::CivilOf(day);
        const COleDateTime fields(ymd.year, static_cast<int>(ymd.month), static_cast<int>(ymd.day),
                                  second / 3600, second / 60 % 60, second % 60);
        ASSERT_EQ(date.m_dt, fields.m_dt) << seconds;
    }
}

TEST(EpochSeconds, NothingOutsideTheRangeOrForADateThatIsNotValid) {
    EXPECT_EQ(OleDateOfEpochSeconds(kFirstEpochSecond - 1).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(OleDateOfEpochSeconds(kLastEpochSecond + 1).GetStatus(), COleDateTime::invalid);
    COleDateTime empty;
    empty.SetStatus(COleDateTime::null);
    EXPECT_EQ(EpochSecondsOfOleDate(empty), std::nullopt);
    COleDateTime invalid(5.0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(EpochSecondsOfOleDate(invalid), std::nullopt);
    EXPECT_EQ(EpochSecondsOfOleDate(COleDateTime(kOleDateUpperBound)), std::nullopt);
}

}  // namespace

}  // namespace workcal
