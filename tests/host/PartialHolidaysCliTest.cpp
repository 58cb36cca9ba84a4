// import-holidays --partial, end to end on the sample project: a timed event takes only its
// times out of a date's working time; on a zoned calendar its times are converted first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/SampleProjectCli.h"

namespace workcal {

namespace {

// Drives an import from a generated file: File writes the events, Import runs the command on them
// with --partial, and Shows looks for a line in the calendar as it is printed afterwards.
class PartialHolidaysCli : public SampleProjectCli {
protected:
    // A file of timed events, each "DTSTART/DTEND" as written in the file.
    std::string File(const std::vector<std::pair<std::string, std::string>>& events) {
        // iCalendar lines end in CR LF, hence the explicit "\r\n" and the binary stream below.
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\n";
        int uid = 0;
        for (const auto& [start, end] : events) {
            // The time follows the property's name directly, so callers pass the colon with it, as
            // in ":20271224T143000". The counter gives each event a UID of its own: e1, e2 and so
            // on.
            text += "BEGIN:VEVENT\r\nUID:e" + std::to_string(++uid) +
                    "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART" + start + "\r\nDTEND" + end +
                    "\r\nSUMMARY:Closed\r\nEND:VEVENT\r\n";
        }
        text += "END:VCALENDAR\r\n";
        // The name is fixed, so a second call replaces the first file; import one before writing
        // the next.
        const std::string path = m_dir.File("events.ics");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    WorkcalOutcome Import(const std::string& calendar, const std::string& file,
                          const std::vector<std::string>& more = {}) {
        // The range covers every date the tests import with this helper, from March 2026 to the
        // end of 2027.
        std::vector<std::string> args = {"import-holidays", Db(),         calendar, file,
                                         "--from",          "2026-01-01", "--to",   "2027-12-31",
                                         "--partial"};
        args.insert(args.end(), more.begin(), more.end());
        return Do(args);
    }
    bool Shows(const std::string& calendar, const std::string& line) {
        // Callers end `line` with a newline, so a date that kept a further shift after the
        // expected ones does not match.
        return Show(calendar).find(line) != std::string::npos;
    }
};

// The order matters: a dry run, the real import, then the same import again, each judged by what
// the one before left in the calendar.
TEST_F(PartialHolidaysCli, ATimedEventTakesOnlyItsTimesOutOfTheDate) {
    // Christmas Eve 2027 (a Friday) from 14:30, and on the inventory Saturday of 2026 (its own
    // exception, 09:00-13:00) an hour from 11:00.
    const std::string file =
        File({{":20271224T143000", ":20271225T000000"}, {":20260314T110000", ":20260314T120000"}});
    const WorkcalOutcome dry = Import("Standard", file, {"--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    // The event of the 24th ends at midnight, the very start of the 25th, so the 25th is not
    // listed. Dates come in calendar order although the file has 2027 first.
    EXPECT_EQ(dry.out,
              "2026-03-14 Sat  Closed: 09:00-11:00, 12:00-13:00\n"
              "2027-12-24 Fri  Closed: 08:00-12:00, 13:00-14:30\n"
              "Would take the events' times out of 2 dates of calendar 1 \"Standard\"; nothing "
              "was saved (--dry-run)\n");
    // Finding the same 2 dates again shows that the dry run saved nothing; otherwise this would
    // answer like the repeated import below.
    const WorkcalOutcome r = Import("Standard", file);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Took the events' times out of 2 dates of calendar 1 \"Standard\"\n");
    EXPECT_TRUE(Shows("Standard", "  2027-12-24                08:00-12:00, 13:00-14:30\n"));
    EXPECT_TRUE(Shows("Standard", "  2026-03-14                09:00-11:00, 12:00-13:00\n"));
    // Again: nothing is worked at those times any more.
    EXPECT_EQ(Import("Standard", file).out,
              "No working time of calendar 1 \"Standard\" lies in the events of " + file +
                  "; 2 dates had no work at the events' times; nothing was changed\n");
}

TEST_F(PartialHolidaysCli, AnEventAcrossMidnightIsCutPerDateAndADateLeftWithoutWorkIsOff) {
    // From 23:00 to 02:00 the event takes the last hour of the 30th's 22:00 shift and the first
    // two hours of the 31st's night shift.
    const std::string night = File({{":20271230T230000", ":20271231T020000"}});
    ASSERT_EQ(Import("Night", night).code, 0);
    EXPECT_TRUE(Shows("Night", "  2027-12-30                00:00-06:00, 22:00-23:00\n"));
    EXPECT_TRUE(Shows("Night", "  2027-12-31                02:00-06:00\n"));
    // 05:00 to 23:00 covers all the work of the date, which then becomes a non-working exception
    // and is counted in the parentheses.
    const std::string day = File({{":20271224T050000", ":20271224T230000"}});
    const WorkcalOutcome r = Import("Two shifts", day);
    EXPECT_EQ(r.out,
              "Took the events' times out of 1 date of calendar 2 \"Two shifts\" (1 with no "
              "work left)\n");
    EXPECT_TRUE(Shows("Two shifts", "  2027-12-24                non-working\n"));
}

TEST_F(PartialHolidaysCli, ADateThatWouldNeedMoreThanFiveShiftsIsRefusedAndNothingChanges) {
    const std::string before = Show("Standard");
    // The 24th alone would fit, with 3 shifts left. On the 27th three cuts split 08:00-12:00 into
    // 4 and one splits 13:00-17:00 into 2, which makes 6.
    const std::string file = File({{":20271224T090000", ":20271224T093000"},
                                   {":20271227T083000", ":20271227T090000"},
                                   {":20271227T093000", ":20271227T100000"},
                                   {":20271227T103000", ":20271227T110000"},
                                   {":20271227T133000", ":20271227T140000"}});
    const WorkcalOutcome r = Import("Standard", file);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("2027-12-27 would keep 6 shifts (08:00-08:30, 09:00-09:30, 10:00-10:30, "
                         "11:00-12:00, 13:00-13:30, 14:00-17:00), more than the 5 a date can "
                         "have; nothing was changed"),
              std::string::npos)
        << r.err;
    // Comparing the whole calendar shows that the 24th, which could have been cut, was left alone
    // too.
    EXPECT_EQ(Show("Standard"), before);
}

TEST_F(PartialHolidaysCli, OnAZonedCalendarTheEventsTimesAreConvertedFirst) {
    // The zone has to be set before the import, since the event's UTC times are converted by it.
    ASSERT_EQ(Do({"zone", Db(), "Night", "America/New_York"}).code, 0);
    // 04:00Z to 07:00Z is 23:00 to 02:00 in New York.
    const std::string file = File({{":20271231T040000Z", ":20271231T070000Z"}});
    // New York is 5 hours behind UTC in December, so an event written wholly on the 31st also
    // reaches back into the 30th.
    ASSERT_EQ(Import("Night", file).code, 0);
    EXPECT_TRUE(Shows("Night", "  2027-12-30                00:00-06:00, 22:00-23:00\n"));
    EXPECT_TRUE(Shows("Night", "  2027-12-31                02:00-06:00\n"));
    // Without --partial the same event makes both dates non-working, as before.
    ASSERT_EQ(Do({"zone", Db(), "Standard", "America/New_York"}).code, 0);
    // Calls the command directly because Import always adds --partial. The event's hours, 23:00 to
    // 02:00, lie outside the office day, yet both dates are made non-working whole.
    const WorkcalOutcome whole = Do(
        {"import-holidays", Db(), "Standard", file, "--from", "2027-12-01", "--to", "2027-12-31"});
    EXPECT_NE(whole.out.find("Made 2 dates"), std::string::npos) << whole.out;
}

}  // namespace

}  // namespace workcal
