// ISO 8601 moments and months: the grammar the command line reads, and the texts it writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/IsoTime.h"

namespace workcal {

namespace {

// One row of the tables for both parsers, moments and months alike.
struct MomentCase {
    const char* text;
    std::optional<COleDateTime> expected;  // nothing: refused
};

// Builds the expected value from its fields and does not check them, so the rows name real dates:
// the text 2026-12-31T24:00 is paired with 1 January 2027. It returns an optional so that a row
// can hold either this or std::nullopt.
std::optional<COleDateTime> Moment(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return COleDateTime(y, mo, d, h, mi, s);
}

TEST(ParseIsoMoment, ReadsItsGrammarAndNothingElse) {
    // The accepted rows come first, then values out of range, then wrong shapes. A new form needs
    // a row on both sides: what is read, and the nearest text that must still be refused.
    const MomentCase cases[] = {
        {"2026-03-02", Moment(2026, 3, 2)},
        {"2026-03-02T08:00", Moment(2026, 3, 2, 8)},
        {"2026-03-02 08:00", Moment(2026, 3, 2, 8)},  // a blank may stand for the T
        {"2026-03-02T08:00:30", Moment(2026, 3, 2, 8, 0, 30)},
        {"2026-03-02T23:59:59", Moment(2026, 3, 2, 23, 59, 59)},
        {"2026-03-02T24:00", Moment(2026, 3, 3)},  // the end of the day
        {"2026-03-02T24:00:00", Moment(2026, 3, 3)},
        {"2026-12-31T24:00", Moment(2027, 1, 1)},
        {"2024-02-29", Moment(2024, 2, 29)},
        {"0100-01-01", Moment(100, 1, 1)},  // the first day a date can have
        {"9999-12-31T23:59:59", Moment(9999, 12, 31, 23, 59, 59)},
        {"1899-12-29T06:00", Moment(1899, 12, 29, 6)},  // a negative day count
        // Refused: days that do not exist, years out of range, fields out of range.
        {"2026-02-29", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"2026-03-00", std::nullopt},
        {"0099-12-31", std::nullopt},
        {"10000-01-01", std::nullopt},
        {"9999-12-31T24:00", std::nullopt},  // would be in year 10000
        {"2026-03-02T24:01", std::nullopt},
        {"2026-03-02T25:00", std::nullopt},
        {"2026-03-02T23:60", std::nullopt},
        {"2026-03-02T08:00:60", std::nullopt},
        // Refused: anything but the exact shape.
        {"", std::nullopt},
        {"2026-3-02", std::nullopt},
        {"2026-03-2", std::nullopt},
        {"26-03-02", std::nullopt},
        {"2026/03/02", std::nullopt},
        {"2026-03-02T8:00", std::nullopt},
        {"2026-03-02T08", std::nullopt},
        {"2026-03-02T", std::nullopt},
        {"2026-03-02T08:00:", std::nullopt},
        {"2026-03-02t08:00", std::nullopt},
        {"2026-03-02  08:00", std::nullopt},
        {" 2026-03-02", std::nullopt},
        {"2026-03-02 ", std::nullopt},
        {"2026-03-02T08:00Z", std::nullopt},
        {"2026-03-02T08:00+01:00", std::nullopt},
        {"2026-03-02T08:00:00.5", std::nullopt},
        {"+2026-03-02", std::nullopt},
        {"2026-03-02T08:00:00\n", std::nullopt},
    };
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<COleDateTime> got = ParseIsoMoment(c.text);
        // Stops the test when only one side has a value, so that expected can be dereferenced
        // below whenever got is set.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->GetStatus(), COleDateTime::valid);
            // Allows a difference in the last few bits, as a time of day is a binary fraction of a
            // day and seldom exact.
            EXPECT_DOUBLE_EQ(got->m_dt, c.expected->m_dt);
        }
    }
}

TEST(ParseIsoMonth, ReadsTheFirstOfTheMonth) {
    // The text names no day, so the result is midnight on the 1st. A full date is refused rather
    // than cut down to its month.
    const MomentCase cases[] = {
        {"2026-03", Moment(2026, 3, 1)},  {"0100-01", Moment(100, 1, 1)},
        {"9999-12", Moment(9999, 12, 1)}, {"2026-3", std::nullopt},
        {"2026-13", std::nullopt},        {"2026-00", std::nullopt},
        {"0099-12", std::nullopt},        {"10000-01", std::nullopt},
        {"2026-03-01", std::nullopt},     {"", std::nullopt},
        {"2026-03 ", std::nullopt},
    };
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<COleDateTime> got = ParseIsoMonth(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(got->m_dt, c.expected->m_dt);
        }
    }
}

// The texts are all in the full form with T and seconds, because that is what gets written: a
// shorter one such as 2026-03-02 is read too, but would come back as 2026-03-02T00:00:00.
TEST(IsoMoment, WritesWhatItReads) {
    for (const char* text : {"2026-03-02T08:00:30", "0100-01-01T00:00:00", "9999-12-31T23:59:59",
                             "1899-12-29T06:00:00", "1899-12-30T00:00:00"}) {
        SCOPED_TRACE(text);
        const std::optional<COleDateTime> moment = ParseIsoMoment(text);
        // Must hold before the value is dereferenced in the lines below.
        ASSERT_TRUE(moment);
        EXPECT_EQ(IsoMoment(*moment), text);
        // The date text is the first ten characters of the moment's, also for years below 1000,
        // which keep their leading zero.
        EXPECT_EQ(IsoDate(*moment), std::string(text).substr(0, 10));
    }
}

TEST(IsoMoment, RoundsToTheNearestSecond) {
    // 29 seconds plus 0.6 make 29.6, which rounds to 30; cutting off the fraction would give 29.
    const COleDateTime almostHalfPast(COleDateTime(2026, 3, 2, 8, 0, 29).m_dt + 0.6 / 86400);
    EXPECT_EQ(IsoMoment(almostHalfPast), "2026-03-02T08:00:30");
}

TEST(ClockTime, WritesHoursAndMinutesAndMidnightAsTheEndOfTheDayWhenAsked) {
    COleDateTime midnight;
    // A time alone cannot tell the start of a day from its end, so the caller says which is meant
    // through the second argument.
    midnight.SetTime(0, 0, 0);
    COleDateTime eight;
    eight.SetTime(8, 5, 0);
    EXPECT_EQ(ClockTime(eight), "08:05");
    // The argument changes nothing for a time other than midnight.
    EXPECT_EQ(ClockTime(eight, true), "08:05");
    EXPECT_EQ(ClockTime(midnight), "00:00");
    EXPECT_EQ(ClockTime(midnight, true), "24:00");
}

// A time with seconds shows them; 00:00:30 is no end of a day.
TEST(ClockTime, ShowsTheSecondsWhenTheTimeHasThem) {
    COleDateTime t;
    t.SetTime(8, 5, 30);
    // The seconds appear only when they are not zero: 08:05:00 above is written as 08:05.
    EXPECT_EQ(ClockTime(t), "08:05:30");
    t.SetTime(0, 0, 30);
    EXPECT_EQ(ClockTime(t, true), "00:00:30");
    t.SetTime(23, 59, 59);
    // The last second of the day is still a time within it and does not become 24:00.
    EXPECT_EQ(ClockTime(t, true), "23:59:59");
}

}  // namespace

}  // namespace workcal
