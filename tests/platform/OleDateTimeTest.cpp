/*
 * Checks date-times held as a day count (m_dt) together with a status of valid, null or invalid.
 * The comparison tests take their odd operands from Null() and Invalid(), which set the status by
 * hand; later tests build values from fields, text or the clock and read back status, number or
 * text. One test replaces the clock for its own scope, and the next relies on the system clock
 * being back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Clock.h"
#include "platform/OleDateTime.h"
#include "support/Printers.h"

namespace workcal {

namespace {

COleDateTime Null() {
    COleDateTime d;
    d.SetStatus(COleDateTime::null);
    return d;
}

COleDateTime Invalid(double dayCount = 0.0) {
    COleDateTime d(dayCount);
    d.SetStatus(COleDateTime::invalid);
    return d;
}

TEST(COleDateTime, EqualityAllowsHalfASecondAndNeedsTheSameStatus) {
    // A day has 86400 seconds, so half a second is 1/172800 of a day. The operands below lie 0.4
    // s, 0.495 s and 0.505 s from 08:00, on both sides of the tolerance.
    const double halfSecond = 1.0 / 172800.0;
    COleDateTime eight(1.0 / 3.0);
    EXPECT_TRUE(eight == COleDateTime(1.0 / 3.0 + 0.4 / 86400.0));
    EXPECT_TRUE(eight == COleDateTime(1.0 / 3.0 - halfSecond * 0.99));
    EXPECT_FALSE(eight == COleDateTime(1.0 / 3.0 + halfSecond * 1.01));
    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Invalid() == Invalid());  // two invalid times are never equal
    EXPECT_FALSE(COleDateTime(0.0) == Null());
    EXPECT_FALSE(COleDateTime(0.0) == Invalid(0.0));
    EXPECT_TRUE(eight != Null());
}

TEST(COleDateTime, OrderingIsStrictAndOnlyBetweenValidTimes) {
    COleDateTime a(1.0);
    COleDateTime b(1.0 + 0.001 / 86400.0);  // 1 ms later: later, though equal
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(Null() < a);
    EXPECT_FALSE(a < Null());
    // By number alone 0.0 is greater than -5.0, so only the status can make this false.
    EXPECT_FALSE(Invalid(0.0) > Invalid(-5.0));
    EXPECT_TRUE(a <= a);
    EXPECT_FALSE(a >= Null());
}

// Below zero the whole part picks the day and the size of the fraction the time of day, so raw
// numbers sort backwards within a day. On a continuous scale -1.25 becomes -1 + 0.25 = -0.75, and
// -1.75 becomes -0.25.
TEST(COleDateTime, NegativeDayCountsOrderOnTheContinuousScale) {
    // -1.25 is 29 December 1899 06:00, -1.75 the same day 18:00, -0.5 30 December 12:00.
    EXPECT_TRUE(COleDateTime(-1.25) < COleDateTime(-1.75));
    EXPECT_TRUE(COleDateTime(-1.75) < COleDateTime(-0.5));
    EXPECT_TRUE(COleDateTime(-2.0) < COleDateTime(-1.0));
    EXPECT_TRUE(COleDateTime(-0.5) < COleDateTime(0.75));
}

TEST(COleDateTime, DayArithmeticStepsAcrossTheEpoch) {
    COleDateTime d(1899, 12, 28, 6, 0, 0);  // -2.25
    EXPECT_DOUBLE_EQ(d.m_dt, -2.25);
    d += COleDateTimeSpan(1.0);
    EXPECT_DOUBLE_EQ(d.m_dt, -1.25);
    // -1.25 is -0.75 on the continuous scale, and a day more gives 0.25. Adding 1 to the stored
    // number would give -0.25 instead.
    d += COleDateTimeSpan(1.0);
    EXPECT_DOUBLE_EQ(d.m_dt, 0.25);
    EXPECT_EQ(d.GetDay(), 30);
    EXPECT_EQ(d.GetHour(), 6);
    COleDateTime n = Null() + COleDateTimeSpan(1.0);
    EXPECT_EQ(n.GetStatus(), COleDateTime::null);
    // 29 December 1899 06:00 to 1 January 1900 12:00.
    EXPECT_DOUBLE_EQ((COleDateTime(2.5) - COleDateTime(-1.25)).GetTotalDays(), 3.25);
}

TEST(COleDateTime, FieldsAreValidOnlyWhenTheyRoundTrip) {
    EXPECT_EQ(COleDateTime(2021, 3, 1, 14, 30, 0).GetStatus(), COleDateTime::valid);
    EXPECT_EQ(COleDateTime(2021, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2021, 4, 31, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2021, 3, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-1, -1, -1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(10000, 1, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(99, 1, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    COleDateTime t;
    EXPECT_EQ(t.SetTime(8, 0, 0), 0);
    EXPECT_DOUBLE_EQ(t.m_dt, 1.0 / 3.0);
    EXPECT_NE(t.SetDate(2021, 13, 1), 0);
    EXPECT_EQ(t.GetYear(), -1);  // fields of an invalid date are -1
    COleDateTime d(2015, 8, 1, 0, 0, 0);
    EXPECT_EQ(d.GetDayOfWeek(), 7);  // a Saturday
    EXPECT_EQ(d.GetDayOfYear(), 213);
}

TEST(COleDateTime, ParseFailureLeavesTheTypeMismatchValue) {
    // Starts from a non-zero count, so the 0.0 after the failure must have been written by it.
    // Midnight parses to 0.0 as well, which leaves the status to tell the two apart.
    COleDateTime d(5.0);
    EXPECT_FALSE(d.ParseDateTime(L"noon"));
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(d.m_dt, 0.0);
    EXPECT_TRUE(d.ParseDateTime(L"12:00:00 AM"));
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.m_dt, 0.0);
    EXPECT_TRUE(d.ParseDateTime(nullptr));
    EXPECT_EQ(d.GetStatus(), COleDateTime::null);
}

TEST(COleDateTime, FormatsByStatus) {
    EXPECT_EQ(Null().Format(), CString());
    EXPECT_EQ(Invalid().Format(), CString(L"Invalid DateTime"));
    EXPECT_EQ(COleDateTime(2021, 3, 1, 14, 30, 5).Format(), CString(L"3/1/2021 2:30:05 PM"));
    EXPECT_EQ(COleDateTime(2021, 3, 1, 14, 30, 5).Format(L"%Y-%m-%dT%H:%M:%S"),
              CString(L"2021-03-01T14:30:05"));
    EXPECT_EQ(COleDateTime(2021, 3, 1, 0, 0, 0).Format(L"%A %d %B"), CString(L"Monday 01 March"));
}

TEST(COleDateTime, CurrentTimeComesFromTheReplaceableClock) {
    ScopedLocalTime clock(2026, 12, 22, 14, 43, 21);
    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_TRUE(now == COleDateTime(2026, 12, 22, 14, 43, 21));
}

TEST(COleDateTime, SystemClockGivesAValidTimeToTheSecond) {
    COleDateTime now = COleDateTime::GetCurrentTime();
    ASSERT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_GE(now.GetYear(), 2024);
    // For day counts near 46000 neighbouring doubles are less than a microsecond apart, so 1e-3 s
    // absorbs rounding but still catches a stray fraction of a second.
    double seconds = now.m_dt * 86400.0;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-3);
}

// A span's whole days, truncated toward zero, as the platform's 32-bit long: a span too long
// for it saturates, and one that is not a number has none.
TEST(COleDateTimeSpan, GetDaysTruncatesAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double days;
        long expected;
    };
    // 2147483647.9 and -2147483648.9 still truncate to values that fit; one step further out
    // saturates. C++ leaves converting an out-of-range or NaN double to an integer undefined, so
    // those rows need a check before the conversion. The lowest value is written as a subtraction
    // because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {1.75, 1},
        {-1.75, -1},
        {0.999, 0},
        {3615899.5, 3615899},  // the longest span between two dates
        {2147483647.9, 2147483647},
        {2147483648.0, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {-2147483649.0, -2147483647 - 1},
        {1e300, 2147483647},
        {-1e300, -2147483647 - 1},
        {inf, 2147483647},
        {-inf, -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(COleDateTimeSpan(c.days).GetDays(), c.expected);
    }
}

}  // namespace

}  // namespace workcal
