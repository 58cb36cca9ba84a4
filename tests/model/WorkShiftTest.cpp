/*
 * Covers a single work shift, a start and an end time: when it is null or valid, what Clear
 * leaves, which shift may follow which, and how closely two must agree to be equal. An end at
 * midnight has day count 0 but is read as 24:00, so 22:00 to midnight is valid although its end is
 * the smaller number.
 */
#include <gtest/gtest.h>

#include "model/WorkShift.h"
#include "support/Times.h"

namespace workcal {

namespace {

TEST(CWorkShift, NewShiftIsNullWithZeroDayCounts) {
    CWorkShift s;
    EXPECT_TRUE(s.IsNull());
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetStart().m_dt, 0.0);
    EXPECT_EQ(s.GetEnd().GetStatus(), COleDateTime::null);
}

TEST(CWorkShift, Validity) {
    // Null and valid are separate answers: a shift with just a start is neither, so a failed
    // IsValid does not mean an empty shift.
    struct Case {
        const char* name;
        CWorkShift shift;
        bool valid;
        bool null;
    };
    const Case cases[] = {
        {"08:00-12:00", Shift(8, 12), true, false},
        {"09:00-09:00 zero length", Shift(9, 9), true, false},
        {"22:00-midnight runs to 24:00", Shift(22, 24), true, false},
        {"00:00-midnight is the whole day", Shift(0, 24), true, false},
        {"17:00-08:00 ends before it starts", Shift(17, 8), false, false},
        {"From time only", Shift(At(8), NullTime()), false, false},
        {"both null", Shift(NullTime(), NullTime()), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shift.IsValid(), c.valid);
        EXPECT_EQ(c.shift.IsNull(), c.null);
    }
}

TEST(CWorkShift, ClearNullsBothTimesButKeepsTheirDayCounts) {
    CWorkShift s = Shift(8, 12);
    s.Clear();
    EXPECT_TRUE(s.IsNull());
    // The times survive as fractions of a day, 8/24 and 12/24, so m_dt means nothing until the
    // shift is known not to be null.
    EXPECT_DOUBLE_EQ(s.GetStart().m_dt, 8.0 / 24.0);
    EXPECT_DOUBLE_EQ(s.GetEnd().m_dt, 0.5);
}

TEST(CWorkShift, FollowsOnlyAnEarlierShiftThatDoesNotEndAtMidnight) {
    EXPECT_TRUE(Shift(13, 17) > Shift(8, 12));
    EXPECT_FALSE(Shift(12, 16) > Shift(8, 12));  // starts exactly where the other ends
    EXPECT_FALSE(Shift(0, 6) > Shift(22, 24));   // nothing follows a shift to midnight
    // ... not even one that starts after 00:00, though its start is later than the end's 0.
    EXPECT_FALSE(Shift(At(23), At(23, 30)) > Shift(22, 24));
    EXPECT_FALSE(Shift(8, 12) > Shift(13, 17));
}

TEST(CWorkShift, EqualityToleratesLessThanHalfASecond) {
    CWorkShift a = Shift(8, 12);
    CWorkShift b = Shift(COleDateTime(At(8).m_dt + 0.4 / 86400.0), At(12));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != Shift(8, 13));
}

TEST(ParseMidnight, IsZeroOnTheZeroDate) {
    // The start of a new, null shift has the day count 0.0 as well; the status is what tells
    // midnight from no time.
    COleDateTime midnight = ParseMidnight();
    EXPECT_EQ(midnight.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(midnight.m_dt, 0.0);
}

}  // namespace

}  // namespace workcal
