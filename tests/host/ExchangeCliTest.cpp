// workcal export and import-holidays, run end to end on temporary databases.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <filesystem>
#include <fstream>

#include "platform/dao/DaoDatabase.h"
#include "support/SampleProjectCli.h"
#include "support/TestData.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

// Runs workcal commands through Do and checks the exit code, the text on both output streams and
// what the database holds afterwards. Write puts input files into the fixture's own directory, and
// the tests pass the path it returns to import-holidays. Tests that expect no change record Show,
// or the bytes of the database file, before the command and compare afterwards, so that reading
// has to come first. Exported calendars are checked against the times command or against literal
// text.
class ExchangeCli : public SampleProjectCli {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. Binary mode keeps the CRLF line ends as given. A name used
    // before is overwritten, which the repeated import test relies on.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir.File(name), std::ios::binary) << text;
        return m_dir.File(name);
    }
};

// Gives the form that times prints as CSV, such as 2026-03-09T08:00:00, so the two can be compared
// as strings. The zone of the value is ignored.
std::string IsoOf(icaltimetype t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

TEST_F(ExchangeCli, AnExportedFileReadByLibicalGivesExactlyTheIntervalsTimesLists) {
    struct Query {
        std::string calendar, from, to;
    };
    // Bounds come both as plain dates and with a time of day, including 24:00 for the end of a
    // day; export and times must treat each form alike.
    const Query queries[] = {
        {"Standard", "2026-03-09", "2026-03-16"},  // an exception with shifts on the 14th
        {"Night", "2026-03-08T23:00", "2026-03-11T05:30"},
        {"Two shifts", "2026-12-21", "2026-12-28T24:00"},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.calendar + " " + q.from);
        // The expected rows come from this command and not from literals, so the test holds the
        // two commands to each other.
        const WorkcalOutcome times =
            Do({"times", Db(), q.calendar, "--from", q.from, "--to", q.to, "--format", "csv"});
        ASSERT_EQ(times.code, 0) << times.err;
        // The relative name must end up in m_dir, where the file is read back below. Each pass of
        // the loop writes over the file of the pass before.
        const WorkcalOutcome exported =
            Do({"export", Db(), q.calendar, "--from", q.from, "--to", q.to, "-o", "week.ics"});
        ASSERT_EQ(exported.code, 0) << exported.err;
        EXPECT_NE(exported.out.find("Wrote "), std::string::npos) << exported.out;

        icalcomponent* root = icalparser_parse_string(FileText(m_dir.File("week.ics")).c_str());
        ASSERT_NE(root, nullptr);
        // libical can return a tree even when parts of the text did not parse; it records those as
        // errors inside the tree, so a non-null root is not enough.
        EXPECT_EQ(icalcomponent_count_errors(root), 0);
        std::string read = "start,end\n";
        // Events are taken in file order, so the string comparison below also checks the order and
        // number of intervals.
        for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
             e != nullptr; e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
            read += IsoOf(icalcomponent_get_dtstart(e)) + "," + IsoOf(icalcomponent_get_dtend(e)) +
                    "\n";
            EXPECT_EQ(std::string(icalcomponent_get_summary(e)), q.calendar);
        }
        // The parsed tree belongs to the caller; the strings built from it are copies and outlive
        // it.
        icalcomponent_free(root);
        EXPECT_EQ(read, times.out);
        // Without this, two results holding only the header would count as a match.
        EXPECT_GT(read.size(), std::string("start,end\n").size());
    }
}

TEST_F(ExchangeCli, ExportToStandardOutput) {
    const WorkcalOutcome r =
        Do({"export", Db(), "1", "--from", "2026-03-09", "--to", "2026-03-10", "-o", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind with position 0 matches only at the very start, so no message may come before the
    // calendar on standard output.
    EXPECT_EQ(r.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << r.out;
    // The CRLF straight after the seconds shows that the time carries no Z suffix.
    EXPECT_NE(r.out.find("DTSTART:20260309T080000\r\n"), std::string::npos);
}

TEST_F(ExchangeCli, YearlyHolidaysBecomeNonWorkingDaysInShowAndTimes) {
    const std::string file = Write("holidays.ics", FileText(TestDataPath("holidays-yearly.ics")));
    const std::string before = Show("Standard");
    // Six dates are in range: four already non-working and two new. The two-day Christmas event
    // must appear as two lines with the same summary.
    const WorkcalOutcome dry = Do({"import-holidays", Db(), "Standard", file, "--from",
                                   "2026-01-01", "--to", "2026-12-31", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    // The sample's Standard already has the four fixed holidays as non-working exceptions.
    EXPECT_EQ(dry.out,
              "2026-01-01 Thu  New Year's Day (already non-working)\n"
              "2026-05-01 Fri  Labour Day (already non-working)\n"
              "2026-10-03 Sat  Day of German Unity\n"
              "2026-11-26 Thu  Thanksgiving\n"
              "2026-12-25 Fri  Christmas Day and Boxing Day (already non-working)\n"
              "2026-12-26 Sat  Christmas Day and Boxing Day (already non-working)\n"
              "Would make 2 dates of calendar 1 \"Standard\" non-working; 4 were already "
              "non-working; nothing was saved (--dry-run)\n");
    EXPECT_EQ(Show("Standard"), before) << "a dry run changes nothing";

    const WorkcalOutcome done = Do(
        {"import-holidays", Db(), "Standard", file, "--from", "2026-01-01", "--to", "2026-12-31"});
    ASSERT_EQ(done.code, 0) << done.err;
    // The split is still 2 and 4. Had the dry run saved its dates, all 6 would now be already
    // non-working.
    EXPECT_EQ(done.out,
              "Made 2 dates of calendar 1 \"Standard\" non-working; 4 were already non-working\n");
    const std::string after = Show("Standard");
    EXPECT_NE(after.find("  2026-10-03                non-working\n"), std::string::npos) << after;
    EXPECT_NE(after.find("  2026-11-26                non-working\n"), std::string::npos) << after;
    // Checks that the stored date also reaches the interval calculation: Wednesday 25 and Friday
    // 27 November keep two shifts each, and Thursday 26 has none.
    const WorkcalOutcome thanksgiving = Do({"times", Db(), "Standard", "--from", "2026-11-25",
                                            "--to", "2026-11-28", "--format", "csv"});
    EXPECT_EQ(thanksgiving.out,
              "start,end\n"
              "2026-11-25T08:00:00,2026-11-25T12:00:00\n"
              "2026-11-25T13:00:00,2026-11-25T17:00:00\n"
              "2026-11-27T08:00:00,2026-11-27T12:00:00\n"
              "2026-11-27T13:00:00,2026-11-27T17:00:00\n");
}

TEST_F(ExchangeCli, ImportingAgainCountsTheDatesAlreadyNonWorkingAndWritesNothingUnchanged) {
    const std::string file = Write("holidays.ics", FileText(TestDataPath("holidays-yearly.ics")));
    const std::vector<std::string> import = {"import-holidays", Db(),   "Standard",  file, "--from",
                                             "2026-01-01",      "--to", "2026-12-31"};
    ASSERT_EQ(Do(import).code, 0);
    // Comparing the raw bytes is stricter than comparing Show, since rewriting rows with equal
    // values can still alter the file.
    const std::string stored = FileText(Db());
    const WorkcalOutcome again = Do(import);
    ASSERT_EQ(again.code, 0) << again.err;
    // The 6 are the sample's four dates plus the two added by the first import.
    EXPECT_EQ(again.out, "All 6 dates of " + file +
                             " between 2026-01-01 and 2026-12-31 were already non-working in "
                             "calendar 1 \"Standard\"; nothing was changed\n");
    EXPECT_EQ(FileText(Db()), stored) << "nothing was written";

    // One holiday more: only it changes.
    std::string text = FileText(TestDataPath("holidays-yearly.ics"));
    // Inserting before the last END:VCALENDAR keeps the new event inside the calendar object.
    text.insert(text.rfind("END:VCALENDAR"),
                "BEGIN:VEVENT\r\nUID:inventory\r\nDTSTAMP:20260101T000000Z\r\n"
                "DTSTART;VALUE=DATE:20260313\r\nSUMMARY:Inventory\r\nEND:VEVENT\r\n");
    // The same name gives the same path, so the argument list in import now reads the longer file.
    Write("holidays.ics", text);
    const WorkcalOutcome dry = Do({"import-holidays", Db(), "Standard", file, "--from",
                                   "2026-01-01", "--to", "2026-12-31", "--dry-run"});
    EXPECT_NE(dry.out.find("2026-05-01 Fri  Labour Day (already non-working)\n"), std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("2026-03-13 Fri  Inventory\n"), std::string::npos) << dry.out;
    // The preceding dry run must have saved nothing, or 13 March would be counted as already
    // non-working here: 1 new and 6 old dates make the 7.
    const WorkcalOutcome more = Do(import);
    ASSERT_EQ(more.code, 0) << more.err;
    EXPECT_EQ(more.out,
              "Made 1 date of calendar 1 \"Standard\" non-working; 6 were already non-working\n");
}

TEST_F(ExchangeCli, AHolidayReplacesADatesOwnShifts) {
    // The sample's Standard works 09:00-13:00 on Saturday 14 March 2026.
    const std::string file = Write("inventory.ics",
                                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\nBEGIN:VEVENT\r\n"
                                   "UID:a\r\nDTSTAMP:20260101T000000Z\r\n"
                                   "DTSTART;VALUE=DATE:20260313\r\nDTEND;VALUE=DATE:20260315\r\n"
                                   "SUMMARY:Closed\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const WorkcalOutcome r = Do(
        {"import-holidays", Db(), "Standard", file, "--from", "2026-03-01", "--to", "2026-03-31"});
    ASSERT_EQ(r.code, 0) << r.err;
    // DTEND is exclusive in iCalendar, so 13 to 15 March covers the 13th and 14th. Of these 2
    // dates only the 14th had shifts of its own.
    EXPECT_EQ(r.out,
              "Made 2 dates of calendar 1 \"Standard\" non-working (1 had shifts of their own)\n");
    // Show joins the two neighbouring dates into one range, and the 14th no longer lists its
    // shifts.
    EXPECT_NE(Show("Standard").find("  2026-03-13 to 2026-03-14  non-working\n"),
              std::string::npos);
}

// The date has month 13 and stands on the sixth line of the text, hence bad.ics:6 in the message.
TEST_F(ExchangeCli, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
    const std::string file =
        Write("bad.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\nBEGIN:VEVENT\r\nUID:a\r\n"
              "DTSTART;VALUE=DATE:20261301\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const std::string before = Show("Standard");
    const WorkcalOutcome r = Do(
        {"import-holidays", Db(), "Standard", file, "--from", "2026-01-01", "--to", "2026-12-31"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.ics:6: not a usable iCalendar file: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
    EXPECT_EQ(Show("Standard"), before);
}

// The trigger rejects only the row for 3 October. ABORT undoes the failing statement but not
// earlier ones in the same transaction, so an unchanged Show means the command itself discards a
// partly done save. The inner scope ends the test's own database object before the command runs.
TEST_F(ExchangeCli, ASaveThatFailsKeepsEveryStoredRow) {
    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        database.Execute(
            L"CREATE TRIGGER refuse_unity_day BEFORE INSERT ON CalendarExceptionSummary "
            L"WHEN NEW.FromDate LIKE '2026-10-03%' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const std::string file = Write("holidays.ics", FileText(TestDataPath("holidays-yearly.ics")));
    const std::string before = Show("Standard");
    const WorkcalOutcome r = Do(
        {"import-holidays", Db(), "Standard", file, "--from", "2026-01-01", "--to", "2026-12-31"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nothing was saved"), std::string::npos) << r.err;
    EXPECT_EQ(Show("Standard"), before);
}

// Exit code 2 stands for arguments that are wrong in themselves, and 1 for a calendar or file that
// cannot be found or used. Each case also looks for a piece of the error text, so a refusal for
// another reason does not pass.
TEST_F(ExchangeCli, BadUsage) {
    const std::string file = Write("h.ics", FileText(TestDataPath("holidays-yearly.ics")));
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Building the table also writes vfoo.ics, before any command runs. Import takes whole dates
    // only, so a bound with 08:00 is refused there although export accepts times of day.
    const Case cases[] = {
        {{"export", Db(), "1", "--from", "2026-03-09", "--to", "2026-03-10"}, 2, "-o FILE.ics"},
        {{"export", Db(), "1", "--from", "2026-03-09", "--to", "2026-03-10", "-o", Db()},
         2,
         "is the database itself"},
        {{"export", Db(), "1", "--from", "2026-03-10", "--to", "2026-03-09", "-o", "x.ics"},
         2,
         "before --from"},
        {{"export", Db(), "Nobody", "--from", "2026-03-09", "--to", "2026-03-10", "-o", "x.ics"},
         1,
         "no calendar"},
        {{"import-holidays", Db(), "1", file, "--from", "2026-01-01T08:00", "--to", "2026-12-31"},
         2,
         "is not a date like"},
        {{"import-holidays", Db(), "1", file, "--from", "2026-02-01", "--to", "2026-01-31"},
         2,
         "before --from"},
        {{"import-holidays", Db(), "1", "--from", "2026-01-01", "--to", "2026-12-31"},
         2,
         "FILE.ics is missing"},
        {{"import-holidays", Db(), "1", m_dir.File("none.ics"), "--from", "2026-01-01", "--to",
          "2026-12-31"},
         1,
         "cannot read the file: No such file or directory"},
        {{"import-holidays", Db(), "1", Write("vfoo.ics", "BEGIN:VFOO\r\nEND:VFOO\r\n"), "--from",
          "2026-01-01", "--to", "2026-12-31"},
         1,
         "vfoo.ics:1: not a usable iCalendar file: the file holds a VFOO, not a VCALENDAR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.says);
        const WorkcalOutcome r = Do(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Two of the refused exports name x.ics; neither may leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("x.ics")));
}

}  // namespace

}  // namespace workcal
