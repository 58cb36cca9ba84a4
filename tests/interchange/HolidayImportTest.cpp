// Holiday files read into non-working dates: which dates each kind of event gives, and which
// files are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/HolidayImport.h"
#include "platform/IsoTime.h"
#include "platform/TimeZone.h"
#include "support/TestData.h"

namespace workcal {

namespace {

using namespace std::string_literals;

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//holidays//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20260101T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// Turns the dates into text in the order they were handed back, so that a comparison checks order
// and duplicates too, and a failure prints readable dates. Names, times and the all-day mark are
// left out and need checks of their own.
std::vector<std::string> Dates(const HolidayDates& holidays) {
    std::vector<std::string> out;
    for (const HolidayDate& h : holidays.dates) {
        out.push_back(IsoDate(h.date));
    }
    return out;
}

// First and last date of the usual period. Both ends belong to it: the event on 2026-12-31 is
// expected in a read that ends on kEnd2026.
constexpr CivilDate k2026{2026, 1, 1};
constexpr CivilDate kEnd2026{2026, 12, 31};

TEST(HolidayImport, EachKindOfEventGivesItsDates) {
    // One event text with the period to read it for and the dates it must give. COUNT is used up
    // by occurrences that are taken out later: four weeks from 2 March are the 2nd, 9th, 16th and
    // 23rd, EXDATE removes the 9th, and no 30th takes its place; RDATE then adds the 14th.
    struct Case {
        const char* name;
        std::string events;
        // Both bounds are inclusive. The yearly 1 May rule read from 2026-05-02 to 2028-05-01
        // loses 2026, whose date lies a day before the period, and keeps 2028, whose date is the
        // period's last.
        CivilDate first, last;
        // Ascending and without duplicates, whatever the order in the file: the overlapping events
        // come as 1 May first and then 30 April to 2 May, and give three dates, not four.
        std::vector<std::string> dates;
    };
    // Exclusions match moments, not written text: 07:00 UTC on 3 March is 08:00 in Berlin, one
    // hour ahead in winter, so it removes that day's occurrence. The EXRULE row starts on Thursday
    // 1 January 2026; of its 14 days the 3rd, 4th, 10th and 11th are weekends, which leaves ten.
    // The early years check that the Gregorian calendar is carried back: 1500 and 1700 are not
    // leap years, so a week after 1500-02-27 is 6 March.
    const Case cases[] = {
        {"all-day, DTEND exclusive, several days",
         Event("DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261227\r\n"),
         k2026,
         kEnd2026,
         {"2026-12-24", "2026-12-25", "2026-12-26"}},
        {"all-day without DTEND is its one date",
         Event("DTSTART;VALUE=DATE:20260501\r\n"),
         k2026,
         kEnd2026,
         {"2026-05-01"}},
        {"all-day with DURATION",
         Event("DTSTART;VALUE=DATE:20260803\r\nDURATION:P2D\r\n"),
         k2026,
         kEnd2026,
         {"2026-08-03", "2026-08-04"}},
        {"timed within one day touches it",
         Event("DTSTART:20261231T120000\r\nDTEND:20261231T170000\r\n"),
         k2026,
         kEnd2026,
         {"2026-12-31"}},
        {"timed across midnight touches both dates",
         Event("DTSTART:20260310T220000\r\nDTEND:20260311T020000\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-10", "2026-03-11"}},
        {"timed ending at 00:00 leaves the next date",
         Event("DTSTART:20260310T080000\r\nDTEND:20260312T000000\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-10", "2026-03-11"}},
        {"timed without an end touches its start's date",
         Event("DTSTART:20260310T080000\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-10"}},
        {"timed in a zone is read as written",
         Event("DTSTART;TZID=Europe/Berlin:20260310T233000\r\n"
               "DTEND;TZID=Europe/Berlin:20260310T235900\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-10"}},
        {"yearly rule with UNTIL",
         Event("DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=YEARLY;UNTIL=20270101\r\n"),
         {2024, 6, 1},
         {2030, 12, 31},
         {"2025-01-01", "2026-01-01", "2027-01-01"}},
        {"yearly rule on the fourth Thursday of November",
         Event("DTSTART;VALUE=DATE:20001123\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH\r\n"),
         {2025, 1, 1},
         {2027, 12, 31},
         {"2025-11-27", "2026-11-26", "2027-11-25"}},
        {"monthly rule with COUNT",
         Event("DTSTART;VALUE=DATE:20260115\r\nRRULE:FREQ=MONTHLY;COUNT=3\r\n"),
         k2026,
         kEnd2026,
         {"2026-01-15", "2026-02-15", "2026-03-15"}},
        {"weekly rule with COUNT, EXDATE and RDATE",
         Event("DTSTART;VALUE=DATE:20260302\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
               "EXDATE;VALUE=DATE:20260309\r\nRDATE;VALUE=DATE:20260314\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-02", "2026-03-14", "2026-03-16", "2026-03-23"}},
        {"a timed weekly rule with a timed EXDATE",
         Event("DTSTART:20260302T080000\r\nDTEND:20260302T100000\r\n"
               "RRULE:FREQ=WEEKLY;COUNT=3\r\nEXDATE:20260309T080000\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-02", "2026-03-16"}},
        {"only the period's part of an event",
         Event("DTSTART;VALUE=DATE:20251230\r\nDTEND;VALUE=DATE:20260103\r\n"),
         k2026,
         kEnd2026,
         {"2026-01-01", "2026-01-02"}},
        {"a rule expanded within the period only",
         Event("DTSTART;VALUE=DATE:19000501\r\nRRULE:FREQ=YEARLY\r\n"),
         {2026, 5, 2},
         {2028, 5, 1},
         {"2027-05-01", "2028-05-01"}},
        {"a cancelled event gives nothing",
         Event("DTSTART;VALUE=DATE:20260501\r\nSTATUS:CANCELLED\r\n"),
         k2026,
         kEnd2026,
         {}},
        {"an EXDATE in UTC takes out the occurrence at that moment in DTSTART's zone",
         Event("DTSTART;TZID=Europe/Berlin:20260302T080000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
               "EXDATE:20260303T070000Z\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-02", "2026-03-04"}},
        {"an RDATE period with an end covers every date it touches",
         Event("DTSTART;VALUE=DATE:20260101\r\n"
               "RDATE;VALUE=PERIOD:20260310T220000/20260312T020000\r\n"),
         k2026,
         kEnd2026,
         {"2026-01-01", "2026-03-10", "2026-03-11", "2026-03-12"}},
        {"an RDATE period with a duration covers every date it touches",
         Event("DTSTART;VALUE=DATE:20260101\r\nRDATE;VALUE=PERIOD:20260320T230000/PT2H\r\n"),
         k2026,
         kEnd2026,
         {"2026-01-01", "2026-03-20", "2026-03-21"}},
        {"an EXDATE on DTSTART takes the first occurrence out",
         Event("DTSTART;VALUE=DATE:20260302\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
               "EXDATE;VALUE=DATE:20260302\r\n"),
         k2026,
         kEnd2026,
         {"2026-03-09", "2026-03-16"}},
        {"an EXRULE takes out every occurrence it gives",
         Event("DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=DAILY;COUNT=14\r\n"
               "EXRULE:FREQ=WEEKLY;BYDAY=SA,SU\r\n"),
         k2026,
         kEnd2026,
         {"2026-01-01", "2026-01-02", "2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08",
          "2026-01-09", "2026-01-12", "2026-01-13", "2026-01-14"}},
        {"an all-day event across the end of February 1700, which had no 29th",
         Event("DTSTART;VALUE=DATE:17000228\r\nDTEND;VALUE=DATE:17000302\r\n"),
         {1700, 1, 1},
         {1700, 12, 31},
         {"1700-02-28", "1700-03-01"}},
        {"a weekly rule in 1500 steps by the Gregorian calendar",
         Event("DTSTART;VALUE=DATE:15000220\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"),
         {1500, 1, 1},
         {1500, 12, 31},
         {"1500-02-20", "1500-02-27", "1500-03-06"}},
        {"a yearly rule on the last day of February, before and after 1753",
         Event("DTSTART;VALUE=DATE:16990228\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"),
         {1699, 1, 1},
         {1704, 12, 31},
         {"1699-02-28", "1700-02-28", "1701-02-28", "1702-02-28", "1703-02-28", "1704-02-29"}},
        {"a yearly rule on the first Monday of May in a period after 2582",
         Event("DTSTART;VALUE=DATE:29900501\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=1MO\r\n"),
         {3000, 1, 1},
         {3001, 12, 31},
         {"3000-05-05", "3001-05-04"}},
        {"a rule on Mondays in 1500",
         Event("DTSTART;VALUE=DATE:15000219\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\r\n"),
         {1500, 1, 1},
         {1500, 12, 31},
         {"1500-02-19", "1500-02-26", "1500-03-05"}},
        {"a yearly rule over 500 years within libical's own years",
         Event("DTSTART;VALUE=DATE:18000704\r\nRRULE:FREQ=YEARLY\r\n"),
         {2300, 1, 1},
         {2301, 12, 31},
         {"2300-07-04", "2301-07-04"}},
        {"a rule whose COUNT ends it long before a far end of the period",
         Event("DTSTART;VALUE=DATE:20260501\r\nRRULE:FREQ=YEARLY;COUNT=3\r\n"),
         k2026,
         {9999, 12, 31},
         {"2026-05-01", "2027-05-01", "2028-05-01"}},
        {"dates overlapping between events count once",
         Event("DTSTART;VALUE=DATE:20260501\r\n") +
             Event("DTSTART;VALUE=DATE:20260430\r\nDTEND;VALUE=DATE:20260503\r\n"),
         k2026,
         kEnd2026,
         {"2026-04-30", "2026-05-01", "2026-05-02"}},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message below, since the assertions themselves are the
        // same for the whole table.
        SCOPED_TRACE(c.name);
        HolidayDates holidays;
        ICalendarError error;
        // The step cap and the clock are left at their defaults here. A failed read ends the test
        // at this case, because the dates compared below would mean nothing after it.
        ASSERT_TRUE(ReadHolidayDates(Calendar(c.events), c.first, c.last, holidays, error))
            << error.reason;
        EXPECT_EQ(Dates(holidays), c.dates);
        // Dates cut off by the requested period are not counted here. The event from 2025-12-30 to
        // 2026-01-02 loses its first two dates to the period, and the count still stays 0.
        EXPECT_EQ(holidays.outsideRange, 0);
    }
}

// The figures behind the cap: 2026 has 365 days of 1440 minutes, so one minutely rule gives 525600
// times and ten give 5256000, above the 4000000 steps that the message names. A check of each rule
// by itself would let the file through.
TEST(HolidayImport, TheWorkOfAllTheFilesRulesTogetherIsCapped) {
    // Ten rules every minute of the year, under a kilobyte: each alone is within the cap,
    // together they are refused before any is expanded.
    std::string minutely;
    for (int i = 0; i < 10; ++i) {
        minutely += Event("DTSTART:20260101T000000\r\nRRULE:FREQ=MINUTELY\r\n");
    }
    HolidayDates holidays;
    ICalendarError error;
    EXPECT_FALSE(ReadHolidayDates(Calendar(minutely), k2026, kEnd2026, holidays, error));
    EXPECT_NE(error.reason.find("would take more than 4000000 steps"), std::string::npos)
        << error.reason;
    EXPECT_GT(error.line, 8) << "a rule after the first";

    // The same with rules that never give a time, which only the work counted before libical
    // starts can stop.
    std::string never;
    for (int i = 0; i < 10; ++i) {
        // February has no 30th, so a limit on the number of occurrences found would never be
        // reached by these rules.
        never +=
            Event("DTSTART:20260101T000000\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n");
    }
    EXPECT_FALSE(ReadHolidayDates(Calendar(never), k2026, kEnd2026, holidays, error));
    EXPECT_NE(error.reason.find("would take more than 4000000 steps"), std::string::npos)
        << error.reason;

    // With a smaller cap: an hourly rule for a month fits, ten of them do not.
    const std::string hourly =
        Event("DTSTART:20260101T000000\r\nRRULE:FREQ=HOURLY;UNTIL=20260131T235959\r\n");
    // One rule gives 31 times 24, or 744, times. Ten give 7440, which is still below 20000, yet
    // they are refused further down: the work counted is more than the number of occurrences, so
    // this cap can't be read as a limit on those.
    EXPECT_TRUE(ReadHolidayDates(Calendar(hourly), k2026, kEnd2026, holidays, error, 20000))
        << error.reason;
    // The 744 hourly times fall on 31 days, and each day is handed back once.
    EXPECT_EQ(holidays.dates.size(), 31u);
    std::string tenHourly;
    for (int i = 0; i < 10; ++i) {
        tenHourly += hourly;
    }
    EXPECT_FALSE(ReadHolidayDates(Calendar(tenHourly), k2026, kEnd2026, holidays, error, 20000));
    EXPECT_NE(error.reason.find("more than 20000 steps"), std::string::npos) << error.reason;
}

// The event has no rule, so the refusal can't come from expanding one. What uses up the steps is
// the reading of ten EXDATE times in a zone other than that of the floating DTSTART, in the year
// 9999.
TEST(HolidayImport, TimesReadInAnotherZoneFarFromTodayCountAsWork) {
    // libical works such a time out through every year of the zone's rules, each time.
    std::string exdates;
    // Starting at 10 keeps the day at two digits without padding, so the text comes out as
    // 99990110 to 99990119, well-formed dates.
    for (int day = 10; day < 20; ++day) {
        exdates += "EXDATE;TZID=Europe/Berlin:999901" + std::to_string(day) + "T080000\r\n";
    }
    HolidayDates holidays;
    ICalendarError error;
    EXPECT_FALSE(ReadHolidayDates(Calendar(Event("DTSTART:99990101T080000\r\n" + exdates)),
                                  {9999, 1, 1}, {9999, 12, 31}, holidays, error, 200000));
    EXPECT_NE(error.reason.find("more than 200000 steps"), std::string::npos) << error.reason;
    EXPECT_EQ(error.line, 4);
}

// The work grows with the length of the name times the number of dates. A name of 65536 characters
// on 31 dates means about two million characters to copy, from a file of little more than 64 KB.
TEST(HolidayImport, AnEventsNameCopiedToEachOfItsDatesCountsAsWork) {
    const std::string file =
        Calendar(Event("SUMMARY:" + std::string(64 * 1024, 'x') +
                       "\r\nDTSTART;VALUE=DATE:20260101\r\nDURATION:P31D\r\n"));
    HolidayDates holidays;
    ICalendarError error;
    EXPECT_FALSE(ReadHolidayDates(file, k2026, kEnd2026, holidays, error, 20000));
    EXPECT_NE(error.reason.find("more than 20000 steps"), std::string::npos) << error.reason;
    // The same file with a period of five days fits under the same cap, so the copies are counted
    // for the dates within the period and not for the 31 that the event covers.
    EXPECT_TRUE(ReadHolidayDates(file, k2026, {2026, 1, 5}, holidays, error, 20000))
        << error.reason;
    EXPECT_EQ(holidays.dates.size(), 5u);
}

// The period reaches beyond the library's dates on both sides, so that it is the library's range
// that cuts. The first event covers 99-12-30 to 0100-01-01, the second 9999-12-31 to 10000-01-02:
// of six dates one of each event is kept, and the read still succeeds with the other four counted.
TEST(HolidayImport, DatesBeyondTheLibrarysRangeAreSkippedAndCounted) {
    HolidayDates holidays;
    ICalendarError error;
    const std::string file =
        Calendar(Event("DTSTART;VALUE=DATE:00991230\r\nDTEND;VALUE=DATE:01000102\r\n") +
                 Event("DTSTART;VALUE=DATE:99991231\r\nDURATION:P3D\r\n"));
    ASSERT_TRUE(ReadHolidayDates(file, {90, 1, 1}, {10000, 12, 31}, holidays, error))
        << error.reason;
    EXPECT_EQ(Dates(holidays), (std::vector<std::string>{"0100-01-01", "9999-12-31"}));
    EXPECT_EQ(holidays.outsideRange, 4);  // 99-12-30, 99-12-31, 10000-01-01, 10000-01-02
}

TEST(HolidayImport, TheEventsNameTravelsWithItsDates) {
    HolidayDates holidays;
    ICalendarError error;
    // The C++ literal's two backslashes put one into the file, where iCalendar text writes a comma
    // as backslash and comma. The name must come back with the escape undone.
    ASSERT_TRUE(ReadHolidayDates(
        Calendar(Event("DTSTART;VALUE=DATE:20261225\r\nSUMMARY:Christmas\\, first day\r\n")), k2026,
        kEnd2026, holidays, error));
    // Stops the test when the number of dates is wrong, since the next check reads element 0.
    ASSERT_EQ(holidays.dates.size(), 1u);
    EXPECT_EQ(holidays.dates[0].summary, "Christmas, first day");
    EXPECT_EQ(holidays.events, 1);
}

TEST(HolidayImport, AFileThatCannotBeReadIsRefusedWithReasonAndLine) {
    // Holds a whole file instead of an event's lines, as several cases break the text outside the
    // calendar or leave the calendar out.
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // a part of the reason
        int line;
        // The default lets a row leave the end of the period out. The two rows about more than 400
        // years give 9999, since with the end of 2026 their rules would have a single year to
        // cover.
        CivilDate last = kEnd2026;
    };
    const Case cases[] = {
        {"a start that is no date", Calendar(Event("DTSTART;VALUE=DATE:2026x0101\r\n")), "DTSTART",
         7},
        {"a start that is no date, folded",
         Calendar(Event("SUMMARY:A long name\r\n  that goes on\r\nDTSTART;VALUE=DATE:2026\r\n "
                        "x0101\r\n")),
         "2026x0101", 9},
        {"a month 13", Calendar(Event("DTSTART;VALUE=DATE:20261301\r\n")), "2026-13-01", 7},
        {"an end at 25 o'clock",
         Calendar(Event("DTSTART:20260227T080000\r\nDTEND:20260227T250000\r\n")),
         "DTEND 2026-02-27T25:00:00 is no real date", 8},
        {"an RDATE on 30 February",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\nRDATE;VALUE=DATE:20260230\r\n")),
         "RDATE 2026-02-30", 8},
        {"a rule that is no rule",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=YEARLX\r\n")), "RRULE", 8},
        {"a line that is no property, after folded lines",
         Calendar("X-WR-CALDESC:a long description that goes on\r\n and on\r\n and on\r\n" +
                  Event("DTSTART;VALUE=DATE:20260101\r\nthis is no property\r\n")),
         "could not find a property name", 11},
        {"an event without a start", Calendar(Event("SUMMARY:Nothing\r\n")), "without a start", 4},
        {"no calendar at all", "Dear all, the office is closed on Friday.\r\n", "BEGIN:VCALENDAR",
         0},
        {"an unfinished calendar",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20260101\r\n",
         "END line is missing", 4},
        {"an event outside any calendar", "BEGIN:VEVENT\r\nDTSTART:20260101\r\nEND:VEVENT\r\n",
         "not a VCALENDAR", 1},
        {"a component libical has no name for", "BEGIN:VFOO\r\nEND:VFOO\r\n",
         "the file holds a VFOO, not a VCALENDAR", 1},
        {"such a component beside a calendar",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n")) + "BEGIN:VFOO\r\nEND:VFOO\r\n",
         "BEGIN:VFOO outside a VCALENDAR", 10},
        {"an X- component beside a calendar",
         "BEGIN:X-FOO\r\nEND:X-FOO\r\n" + Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n")),
         "BEGIN:X-FOO outside a VCALENDAR", 1},
        {"a second calendar that the file ends in",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n")) +
             "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20260102\r\n",
         "END line is missing for the BEGIN:VCALENDAR of line 10", 12},
        {"a NUL byte", Calendar(Event("SUMMARY:a\0b\r\nDTSTART:20260101\r\n"s)), "NUL", 7},
        {"29 February of a year that had none", Calendar(Event("DTSTART;VALUE=DATE:17000229\r\n")),
         "DTSTART 1700-02-29 is no real date", 7},
        {"an RDATE period that ends on no real date",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n"
                        "RDATE;VALUE=PERIOD:20260310T080000/20261310T090000\r\n")),
         "RDATE 2026-13-10T09:00:00 is no real date", 8},
        {"a monthly rule whose parts never meet",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n"
                        "RRULE:FREQ=MONTHLY;BYMONTHDAY=-31,-30,-29,-28,-27,-26,-25,-24,-23,-22,"
                        "-21,-20,-19,-18,-17,-16,-15,-14,-13,-12,-11,-10,-9,-8,-7,-6,-5,-4,-3,-2,"
                        "-1;BYSETPOS=60\r\n")),
         "the event's RRULE cannot be expanded: its parts never meet", 8},
        {"a yearly rule whose parts never meet",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\n"
                        "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\n")),
         "its parts never meet", 8},
        {"a rule over more than 400 years out of libical's years",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=YEARLY\r\n")),
         "it would be expanded from 2026 to 9999",
         8,
         {9999, 12, 31}},
        {"a rule whose COUNT goes on for more than 400 years out of libical's years",
         Calendar(Event("DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=YEARLY;COUNT=500\r\n")),
         "it would be expanded from 2026 to 9999",
         8,
         {9999, 12, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolidayDates holidays;
        // A value that no read would produce. If a refused read reset the result or filled part of
        // it, the count would no longer be -7 at the end of the case.
        holidays.events = -7;
        ICalendarError error;
        EXPECT_FALSE(ReadHolidayDates(c.text, k2026, c.last, holidays, error));
        // A part of the message is enough, so its wording around that part may change without
        // touching the table.
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        EXPECT_EQ(error.line, c.line) << error.reason;
        EXPECT_EQ(holidays.events, -7) << "nothing handed back";
    }
}

// Two years are read so that the rules have to be expanded beyond their first use. The November
// date moves from the 26th to the 25th, as a fourth Thursday does, while the other dates fall on
// the same day in both years.
TEST(HolidayImport, APublicHolidayFileWithYearlyRules) {
    std::string text;
    // Binary mode keeps the file's line ends as they are on any platform, so the reader gets the
    // bytes as stored.
    std::ifstream in(TestDataPath("holidays-yearly.ics"), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    HolidayDates holidays;
    ICalendarError error;
    ASSERT_TRUE(ReadHolidayDates(text, k2026, {2027, 12, 31}, holidays, error)) << error.reason;
    EXPECT_EQ(Dates(holidays),
              (std::vector<std::string>{"2026-01-01", "2026-05-01", "2026-10-03", "2026-11-26",
                                        "2026-12-25", "2026-12-26", "2027-01-01", "2027-05-01",
                                        "2027-10-03", "2027-11-25", "2027-12-25", "2027-12-26"}));
}

// Unfolding must take out each line break together with the one blank after it and nothing more: a
// blank too many or too few would show inside the long name compared at the end. The name has
// letters outside ASCII, so its bytes must come through unchanged as well.
TEST(HolidayImport, AFileWithFoldedLongLines) {
    std::string text;
    std::ifstream in(TestDataPath("holidays-folded.ics"), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    HolidayDates holidays;
    ICalendarError error;
    ASSERT_TRUE(ReadHolidayDates(text, k2026, kEnd2026, holidays, error)) << error.reason;
    EXPECT_EQ(Dates(holidays), (std::vector<std::string>{"2026-08-03", "2026-08-04", "2026-08-05",
                                                         "2026-08-06", "2026-08-07"}));
    // The comparison above lets the test go on after a failure, so an empty result has to stop it
    // here before element 0 is read.
    ASSERT_FALSE(holidays.dates.empty());
    EXPECT_EQ(holidays.dates[0].summary,
              "Betriebsferien: das Werk steht still, die Wartung der Anlagen läuft, Büros "
              "bleiben geschlossen");
}

// Timed events on the calendar's clock: converted into a zoned calendar's zone from UTC or from
// their TZID (the file's VTIMEZONE), floating times as written; for a floating calendar a TZID
// time kept as written and a UTC one read in the system's zone. Each date gets the times of it
// the events cover, an event across midnight cut per date.
TEST(HolidayImport, TimedEventsAreReadOnTheCalendarsClockWithTheTimesTheyCover) {
    // Berlin's rules as the file itself brings them: one hour ahead of UTC from the last Sunday in
    // October, two from the last Sunday in March. The events that use them are in December, so one
    // hour applies.
    const std::string berlin =
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
        "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
        "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    struct Case {
        const char* name;
        std::string events;
        const char* zone;  // the calendar's; "" floating
        // Put into TZ for the case. It decides the result where a floating calendar reads a UTC
        // time: in São Paulo, three hours behind, 15:00 UTC becomes 12:00. The Berlin event under
        // the same setting keeps its 12:30, which shows that the system's zone is not applied to a
        // TZID time.
        const char* systemZone;
        // each date: "YYYY-MM-DD HH:MM-HH:MM,..." ("all day" for an all-day one)
        std::vector<std::string> covered;
    };
    // Worked through for New York, five hours behind UTC in December: 17:00 UTC is 12:00, and
    // 05:00 UTC on the 25th is midnight, which is written as 24:00 of the 24th and adds no entry
    // for the 25th. From Berlin, 12:30 is 11:30 UTC and so 06:30, and midnight is 23:00 UTC and so
    // 18:00. In the last row two events share a date, and the one entry keeps both the all-day
    // mark and the times.
    const Case cases[] = {
        {"UTC into New York: one date",
         Event("DTSTART:20261224T170000Z\r\nDTEND:20261225T050000Z\r\n"),
         "America/New_York",
         "UTC",
         {"2026-12-24 12:00-24:00"}},
        {"a TZID into New York",
         berlin + Event("DTSTART;TZID=Europe/Berlin:20261224T123000\r\n"
                        "DTEND;TZID=Europe/Berlin:20261225T000000\r\n"),
         "America/New_York",
         "UTC",
         {"2026-12-24 06:30-18:00"}},
        {"floating times as written",
         Event("DTSTART:20261224T123000\r\nDTEND:20261224T160000\r\n"),
         "America/New_York",
         "UTC",
         {"2026-12-24 12:30-16:00"}},
        {"across midnight, cut per date",
         Event("DTSTART:20261231T220000Z\r\nDTEND:20270101T020000Z\r\n"),
         "UTC",
         "UTC",
         {"2026-12-31 22:00-24:00", "2027-01-01 00:00-02:00"}},
        {"a TZID on a floating calendar keeps its times",
         berlin + Event("DTSTART;TZID=Europe/Berlin:20261224T123000\r\n"
                        "DTEND;TZID=Europe/Berlin:20261224T170000\r\n"),
         "",
         "America/Sao_Paulo",
         {"2026-12-24 12:30-17:00"}},
        {"UTC on a floating calendar in the system's zone",
         Event("DTSTART:20261224T150000Z\r\nDTEND:20261224T200000Z\r\n"),
         "",
         "America/Sao_Paulo",
         {"2026-12-24 12:00-17:00"}},
        {"yearly from a TZID, in New York",
         berlin +
             Event("DTSTART;TZID=Europe/Berlin:20261224T123000\r\n"
                   "DTEND;TZID=Europe/Berlin:20261224T170000\r\nRRULE:FREQ=YEARLY;COUNT=2\r\n"),
         "America/New_York",
         "UTC",
         {"2026-12-24 06:30-11:00", "2027-12-24 06:30-11:00"}},
        {"all day beside a timed one",
         Event("DTSTART;VALUE=DATE:20261224\r\n") +
             Event("DTSTART:20261224T080000\r\nDTEND:20261224T090000\r\n"),
         "",
         "UTC",
         {"2026-12-24 all day 08:00-09:00"}},
    };
    const char* before = std::getenv("TZ");
    // Copied before the first setenv, which may change or free the text that getenv pointed to.
    // Afterwards the pointer serves only to tell whether TZ was set at all.
    const std::string saved = before != nullptr ? before : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("TZ", c.systemZone, 1);
        // Makes the C library take up the new TZ; without it, local times could still be worked
        // out in the previous case's zone.
        tzset();
        // Without a zone the clock stands for a floating calendar, so it is filled in only for the
        // rows that name one.
        ImportClock clock;
        if (*c.zone != '\0') {
            clock.zone = zone::TimeZone::Locate(c.zone);
            // A zone missing from the system's database would leave the clock without one, and the
            // case would then run as a floating calendar and fail with misleading times.
            ASSERT_TRUE(clock.zone);
        }
        HolidayDates holidays;
        ICalendarError error;
        // The step cap is passed only because the clock comes after it in the parameter list.
        ASSERT_TRUE(ReadHolidayDates(Calendar(c.events), k2026, CivilDate{2027, 12, 31}, holidays,
                                     error, kMostImportSteps, clock))
            << error.reason;
        std::vector<std::string> covered;
        for (const HolidayDate& h : holidays.dates) {
            // Builds the text form used in the table: the date, the all-day mark if set, then the
            // covered times, with a blank before the first and commas between the rest.
            std::string text = IsoDate(h.date) + (h.allDay ? " all day" : "");
            for (size_t i = 0; i < h.times.size(); ++i) {
                char times[32];
                // The times are seconds from the date's midnight: 45000 gives 12 hours and 30
                // minutes. An end of 86400 gives 24:00, so a stretch that lasts to the end of the
                // day is not mistaken for one that ends at its start. Seconds within a minute are
                // not shown.
                std::snprintf(times, sizeof times, "%s%02d:%02d-%02d:%02d", i == 0 ? " " : ",",
                              h.times[i].first / 3600, h.times[i].first / 60 % 60,
                              h.times[i].second / 3600, h.times[i].second / 60 % 60);
                text += times;
            }
            covered.push_back(text);
        }
        EXPECT_EQ(covered, c.covered);
    }
    // TZ belongs to the whole process, so tests that run later would otherwise work in the last
    // case's zone. Being unset and being set to an empty text are different states, so a variable
    // that did not exist is removed again.
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // Needed after the restore as well, so that the C library drops the zone of the last case.
    tzset();
}

}  // namespace

}  // namespace workcal
