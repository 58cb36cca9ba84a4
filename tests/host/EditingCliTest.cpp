// The editing commands (week, except, default, rename) and the JSON forms of list and show, run
// end to end on temporary databases.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/dao/DaoDatabase.h"
#include "support/SampleProjectCli.h"

namespace workcal {

namespace {

// Drives workcal's editing commands from the outside: a test runs a command with its arguments,
// checks the exit code and both output streams, and then usually runs show, list or times to see
// what was really stored. Exit 2 stands for bad usage, 1 for a failure, 0 for success. Tests on
// this fixture work on the sample project in a temporary database file; some open that file
// directly to add triggers, locks or unreadable rows. The later tests need a PostgreSQL server and
// are skipped without one. Within a test the steps often build on one another, so their order
// matters.
class EditingCli : public SampleProjectCli {
protected:
    // Searches the text of show for a substring. Callers pass the indent and the closing "\n", so
    // a line with a further shift after the expected ones does not match.
    bool Shows(const std::string& calendar, const std::string& line) {
        return Show(calendar).find(line) != std::string::npos;
    }
    // Here --to is the first day left out, unlike in except and default, where it is the last day
    // changed. So 2026-03-17 to 2026-03-18 lists the shifts of the 17th only. Just the output is
    // returned: a failed command shows up as text that does not match.
    std::string Csv(const std::string& calendar, const std::string& from, const std::string& to) {
        return Do({"times", Db(), calendar, "--from", from, "--to", to, "--format", "csv"}).out;
    }
};

TEST_F(EditingCli, WeekReplacesTheNamedWeekdaysOnly) {
    // Three spellings of a day are mixed: a short name, a full name with a capital, and a range
    // that gives both its days the same shifts. Tuesday is not named and must keep the sample's
    // hours.
    const WorkcalOutcome r = Do({"week", Db(), "Standard", "--day", "sat=09:00-12:00", "--day",
                                 "Monday=off", "--day", "wed-thu=07:00-11:00,11:30-24:00"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string show = Show("Standard");
    EXPECT_NE(show.find("  Monday     -\n"), std::string::npos) << show;
    EXPECT_NE(show.find("  Tuesday    08:00-12:00, 13:00-17:00\n"), std::string::npos) << show;
    EXPECT_NE(show.find("  Wednesday  07:00-11:00, 11:30-24:00\n"), std::string::npos) << show;
    EXPECT_NE(show.find("  Thursday   07:00-11:00, 11:30-24:00\n"), std::string::npos) << show;
    EXPECT_NE(show.find("  Saturday   09:00-12:00\n"), std::string::npos) << show;
    // The command's own output shows the new week too, in the same form as show.
    EXPECT_NE(r.out.find("  Saturday   09:00-12:00\n"), std::string::npos) << r.out;
    // 21 March 2026 is a Saturday that takes its hours from the week. The 14th would prove
    // nothing, as the sample gives that Saturday shifts of its own.
    EXPECT_EQ(Csv("Standard", "2026-03-21", "2026-03-22"),
              "start,end\n2026-03-21T09:00:00,2026-03-21T12:00:00\n");
}

TEST_F(EditingCli, ShiftsAreCheckedAsTheEditorChecksItsRows) {
    // The first of args is the command and the rest are its options; the loop puts the database
    // and the calendar between them. The text in says need only be a part of the error output.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // A line in these messages is the position of a shift in its list, counted from 1. A shift
    // must start later than the one before it ends, so 12:00 after 08:00-12:00 is refused just as
    // 11:00 is. Repeated days are found by the weekday, not by the spelling: mon-fri covers
    // Wednesday, so a further Wednesday=off clashes with it. The range fri-mon is refused because
    // it would run past Saturday, the last day of the week here.
    const Case cases[] = {
        {{"week", "--day", "mon=08:00-12:00,11:00-13:00"}, "Line 2 is before line 1"},
        {{"week", "--day", "mon=08:00-12:00,12:00-13:00"}, "Line 2 is before line 1"},
        {{"week", "--day", "mon=17:00-08:00"}, "Line 1 is invalid"},
        // The line and the reason: 24:00 only ends a day; a night shift is two; touching shifts.
        {{"week", "--day", "mon=24:00-24:00"},
         "Line 1 is invalid: 24:00 is the end of a day and starts no shift (a shift from midnight "
         "starts at 00:00)"},
        {{"week", "--day", "mon=08:00-12:00,24:00-08:00"}, "Line 2 is invalid: 24:00 is the end"},
        {{"week", "--day", "mon=22:00-06:00"},
         "Line 1 is invalid: it ends before it starts; a night shift is written as 22:00-24:00 on "
         "its day and 00:00-06:00 on the next"},
        {{"week", "--day", "mon=08:00-12:00,12:00-16:00"},
         "Line 2 is before line 1: line 2 starts at 12:00, where line 1 ends; a shift must start "
         "later than the one before it ends (or write the two as one shift, 08:00-16:00)"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02", "--shifts",
          "22:00-24:00,00:00-06:00"},
         "Line 2 is before line 1: line 1 runs to 24:00, the end of the day, so no shift may "
         "follow it"},
        {{"week", "--day", "mon=08:00"}, "Line 1 is invalid"},
        {{"week", "--day", "mon=08:00-12:00,13:00-1x:00"}, "Line 2 is invalid"},
        {{"week", "--day", "mon=1:00-2:00,3:00-4:00,5:00-6:00,7:00-8:00,9:00-10:00,11:00-12:00"},
         "at most 5 shifts"},
        {{"week", "--day", "someday=off"}, "\"someday\" is no weekday"},
        {{"week", "--day", "t=off"}, "\"t\" is no weekday"},  // not Tuesday: a name is whole
        {{"week", "--day", "fri-mon=off"}, "run from Sunday to Saturday"},
        {{"week", "--day", "mon"}, "is not DAY=SHIFTS"},
        {{"week"}, "--day is required"},
        {{"week", "--day", "mon=off", "--day", "mon=08:00-12:00"},
         "Monday is given twice (--day mon and --day mon)"},
        {{"week", "--day", "mon-fri=08:00-12:00", "--day", "Wednesday=off"},
         "Wednesday is given twice (--day mon-fri and --day Wednesday)"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02", "--off", "--to", "2026-03-03"},
         "--to is given more than once"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02", "--shifts", "10:00-09:00"},
         "Line 1 is invalid"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02", "--off", "--shifts", "8:00-9:00"},
         "either --off or --shifts"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02"}, "either --off or --shifts"},
        {{"except", "--from", "2026-03-02", "--to", "2026-03-02", "--shifts", "off"},
         "--shifts off makes the dates non-working: say --off"},
        {{"except", "--from", "2026-03-03", "--to", "2026-03-02", "--off"}, "before --from"},
        {{"default", "--from", "2026-03-02"}, "--to is required"},
    };
    // Taken once before the loop and compared once after it, so a refused command that still
    // stored a part of its change makes the test fail, though not under the name of its case.
    const std::string before = Show("Standard");
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.args[0], Db(), "Standard"};
        // For {"week"} alone, begin() + 1 is already end(), so nothing is added and the command
        // runs without any --day.
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        // The last argument is the one that tells most cases apart, so a failure is traced by it,
        // for example by "mon=17:00-08:00".
        SCOPED_TRACE(args.back());
        const WorkcalOutcome r = Do(args);
        // Exit 2 throughout: these are errors in what was typed, not failures of the database.
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(Show("Standard"), before);
}

// Whatever the editor's five rows accept, week stores as it was written.
TEST_F(EditingCli, WeekStoresTheShiftListsTheEditorsRowsAccept) {
    // The text given to --day and the text show prints for it. They differ in form only: hours are
    // padded to two digits, and seconds of :00 are left out.
    struct Case {
        const char* shifts;
        const char* shown;
    };
    // Five shifts is the most a day can hold; the refused list of six in the test above is the
    // other side of this limit.
    const Case cases[] = {
        {"1:00-2:00,3:00-4:00,5:00-6:00,7:00-8:00,9:00-10:00",  // five, one per row
         "01:00-02:00, 03:00-04:00, 05:00-06:00, 07:00-08:00, 09:00-10:00"},
        {"08:00-24:00:00", "08:00-24:00"},  // 24:00:00 is the end of the day, as 24:00 is
    };
    // The cases share one database, and each replaces the Monday that the case before it stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shifts);
        const WorkcalOutcome r =
            Do({"week", Db(), "Standard", "--day", std::string("mon=") + c.shifts});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(Shows("Standard", std::string("  Monday     ") + c.shown + "\n"))
            << Show("Standard");
    }
}

TEST_F(EditingCli, ExceptOffMakesADateWithShiftsOfItsOwnNonWorking) {
    // The sample's Standard works 09:00-13:00 on Saturday 14 March 2026.
    const WorkcalOutcome r =
        Do({"except", Db(), "Standard", "--from", "2026-03-13", "--to", "2026-03-14", "--off"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Friday the 13th had no shifts of its own and Saturday the 14th had, hence 2 dates but only 1
    // in the brackets.
    EXPECT_EQ(r.out,
              "Made 2 dates of calendar 1 \"Standard\" non-working (1 had shifts of their own) "
              "(2026-03-13 to 2026-03-14)\n");
    // Neighbouring dates with the same content are shown as one range, although they were
    // different before the command.
    EXPECT_TRUE(Shows("Standard", "  2026-03-13 to 2026-03-14  non-working\n"));
    // Only the header is left. The end date is the 15th so that the 14th, whose own shifts have to
    // be gone, is still covered.
    EXPECT_EQ(Csv("Standard", "2026-03-13", "2026-03-15"), "start,end\n");
}

TEST_F(EditingCli, ExceptShiftsAndDefaultBackToTheWeek) {
    // Sets up three dates in a row with the same shift, so that the next command can take the
    // middle one out.
    ASSERT_EQ(Do({"except", Db(), "Two shifts", "--from", "2026-03-16", "--to", "2026-03-18",
                  "--shifts", "06:00-14:00"})
                  .code,
              0);
    EXPECT_TRUE(Shows("Two shifts", "  2026-03-16 to 2026-03-18  06:00-14:00\n"));
    const WorkcalOutcome r =
        Do({"default", Db(), "Two shifts", "--from", "2026-03-17", "--to", "2026-03-17"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Gave 1 date of calendar 2 \"Two shifts\" back to the weekly pattern\n");
    // Giving back the 17th splits the range of three dates into two single ones. A single date is
    // padded to the width of a range, which is where the long run of spaces comes from.
    EXPECT_TRUE(Shows("Two shifts", "  2026-03-16                06:00-14:00\n"));
    EXPECT_TRUE(Shows("Two shifts", "  2026-03-18                06:00-14:00\n"));
    // The 17th has both shifts of the weekly pattern again, not the single one the exception gave
    // it. The 18th still has its exception but is not listed, as --to is left out.
    EXPECT_EQ(Csv("Two shifts", "2026-03-17", "2026-03-18"),
              "start,end\n2026-03-17T06:00:00,2026-03-17T14:00:00\n"
              "2026-03-17T14:30:00,2026-03-17T22:30:00\n");
    // No date from 1 to 15 March has an exception in this calendar. Having nothing to give back is
    // a success that says so, not an error.
    const WorkcalOutcome none =
        Do({"default", Db(), "Two shifts", "--from", "2026-03-01", "--to", "2026-03-15"});
    EXPECT_EQ(none.code, 0);
    EXPECT_NE(none.out.find("nothing was changed"), std::string::npos) << none.out;
}

// A day worked round the clock is stored so that the next command reads it back as one shift of
// 24 hours: an exception, and a weekday of the weekly pattern.
TEST_F(EditingCli, ARoundTheClockDayIsStoredAsOneShiftOfTwentyFourHours) {
    ASSERT_EQ(Do({"except", Db(), "Standard", "--from", "2026-03-03", "--to", "2026-03-03",
                  "--shifts", "00:00-24:00"})
                  .code,
              0);
    // 2 March 2026 is a Monday, so this weekday and the exception on the 3rd are two neighbouring
    // days, one from each place a shift can be stored.
    ASSERT_EQ(Do({"week", Db(), "Standard", "--day", "mon=00:00-24:00"}).code, 0);
    EXPECT_TRUE(Shows("Standard", "  2026-03-03                00:00-24:00\n")) << Show("Standard");
    EXPECT_TRUE(Shows("Standard", "  Monday     00:00-24:00\n")) << Show("Standard");
    // 24 hours for Monday the 2nd and 24 for Tuesday the 3rd make 48:00; the 4th, given as --to,
    // adds nothing. A shift read back with 24:00 taken as 00:00 would have no length and spoil the
    // sum.
    const WorkcalOutcome hours =
        Do({"hours", Db(), "Standard", "--from", "2026-03-02", "--to", "2026-03-04"});
    EXPECT_EQ(hours.out, "48:00\n") << hours.err;
}

TEST_F(EditingCli, RenameRewritesTheStoredNameByTheNewCalendarDialogsRules) {
    // The calendar is given by its number here and by its name further down; both are accepted.
    // The new name has a letter outside ASCII, which must come back unchanged in the message and
    // in the list.
    const WorkcalOutcome r = Do({"rename", Db(), "2", "Früh, spät"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Renamed calendar 2 \"Two shifts\" to \"Früh, spät\"\n");
    // The renamed calendar keeps its number and its place in the list.
    EXPECT_EQ(Do({"list", Db()}).out, "     1  Standard\n     2  Früh, spät\n     3  Night\n");
    EXPECT_EQ(Do({"rename", Db(), "Night", "Night"}).code, 0) << "its own name is no clash";

    // A name already in use is exit 1, since it depends on what the database holds. The empty name
    // below is exit 2, since it is wrong for any database.
    const WorkcalOutcome taken = Do({"rename", Db(), "Night", "Standard"});
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("The name you entered is not unique."), std::string::npos)
        << taken.err;
    const WorkcalOutcome empty = Do({"rename", Db(), "Night", ""});
    EXPECT_EQ(empty.code, 2);
    EXPECT_NE(empty.err.find("You must enter a name."), std::string::npos) << empty.err;
    // "standard" and "Standard" are different names, so the two stand side by side in the list
    // below.
    EXPECT_EQ(Do({"rename", Db(), "Night", "standard"}).code, 0) << "letter case counts";
    EXPECT_EQ(Do({"list", Db()}).out, "     1  Standard\n     2  Früh, spät\n     3  standard\n");
}

// Names are checked before anything is saved: too long for the tables, holding what a person
// cannot see truly, or no UTF-8 is bad usage with the reason; the joiners are names' own.
TEST_F(EditingCli, NewAndRenameRefuseNamesThatCannotBeStoredOrReadTruly) {
    // says need only be a part of the error output, so the reason can be tested without the whole
    // sentence.
    struct Case {
        std::string name;
        int code;
        const char* says;
    };
    // Positions count from 1, in characters while the text is UTF-8 and in bytes where it is not:
    // "Standard" has 8 characters, so what follows it is character 9. The second name is 257 bytes
    // long but is reported as 256 characters. Two literals are split after an escape because the
    // next letters are hex digits: without the split, C, B and A, or the e, would be read as part
    // of the escape.
    const Case cases[] = {
        {std::string(256, 'x'), 2,
         "The name has 256 characters: names have at most 255 characters."},
        {std::string(256, 'x').replace(0, 1, "\xc3\xa4"), 2, "The name has 256 characters"},
        {"A\xe2\x80\xae"
         "CBA",
         2,  // U+202E: it would show as AABC
         "Character 2 of the name, U+202E, is a bidirectional control: names may hold no control "
         "characters"},
        {"Standard\xe2\x80\x8b", 2, "Character 9 of the name, U+200B, is an invisible character"},
        {"Tab\tbed", 2, "Character 4 of the name, U+0009, is a control character"},
        {"Gr\xfc\xdf"
         "e",
         2, "Byte 3 of the name (0xFC) begins no UTF-8 character"},  // Latin-1
    };
    const std::string before = Do({"list", Db()}).out;
    for (const Case& c : cases) {
        // Each name is tried both for a new calendar and for an existing one, as the two commands
        // have to refuse the same names with the same reason.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"new", Db(), c.name}, {"rename", Db(), "Night", c.name}}) {
            // Cut to 20 bytes, so that the names of 256 characters do not fill the trace.
            SCOPED_TRACE(args[0] + " " + c.name.substr(0, 20));
            const WorkcalOutcome r = Do(args);
            EXPECT_EQ(r.code, c.code) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            // The reason must not be the text of a failed CHECK constraint: the name is refused
            // before the tables get to see it.
            EXPECT_EQ(r.err.find("CHECK"), std::string::npos) << r.err;
        }
    }
    // Covers all the refusals above at once: no calendar was added, and Night still has its name.
    EXPECT_EQ(Do({"list", Db()}).out, before);
    // At the limit, counted in characters as the database counts them, and with the joiners.
    std::string umlauts;
    for (int i = 0; i < 255; ++i) {
        umlauts += "\xc3\xa4";  // 255 characters in 510 bytes
    }
    // 255 is the last length accepted, both where a character takes one byte and where it takes
    // two. The third name ends in the joiner U+200D, which is allowed although the equally
    // invisible U+200B is refused above.
    for (const std::string& name : {std::string(255, 'x'), umlauts,
                                    std::string("Karte \xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d")}) {
        const WorkcalOutcome r = Do({"new", Db(), name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(Do({"list", Db()}).out.find(name), std::string::npos);
    }
}

// A write the database refuses leaves every row as it was and is told as a failure.
TEST_F(EditingCli, RenameAndDeleteTheDatabaseRefusesChangeNothing) {
    // The text of show covers the week and the exceptions as well as the name, so the comparison
    // at the end also finds rows that a refused delete took away before it failed.
    const std::string before = Show("Two shifts");
    {
        // The block ends the life of this connection before the commands run. The triggers stay,
        // as they are part of the database file.
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        // RAISE(ABORT) makes the statement that fired the trigger fail with the given text. That
        // text is looked for in the error output below, which proves that the database's own
        // reason is passed on.
        database.Execute(
            L"CREATE TRIGGER frozen BEFORE UPDATE ON CalendarSummary BEGIN "
            L"SELECT RAISE(ABORT, 'names are frozen'); END");
        database.Execute(
            L"CREATE TRIGGER kept BEFORE DELETE ON CalendarSummary BEGIN "
            L"SELECT RAISE(ABORT, 'calendars are kept'); END");
    }
    // The name is valid and not taken, so the refusal can come only from the trigger, after the
    // command's own checks have passed.
    const WorkcalOutcome renamed = Do({"rename", Db(), "2", "Other"});
    EXPECT_EQ(renamed.code, 1);
    EXPECT_NE(renamed.err.find(": nothing was saved: "), std::string::npos) << renamed.err;
    EXPECT_NE(renamed.err.find("names are frozen"), std::string::npos) << renamed.err;
    EXPECT_EQ(renamed.out, "");
    const WorkcalOutcome deleted = Do({"delete", Db(), "2"});
    EXPECT_EQ(deleted.code, 1);
    // Delete has its own wording, "nothing was deleted", where rename says "nothing was saved".
    EXPECT_NE(deleted.err.find(": nothing was deleted: "), std::string::npos) << deleted.err;
    EXPECT_NE(deleted.err.find("calendars are kept"), std::string::npos) << deleted.err;
    EXPECT_EQ(deleted.out, "");
    EXPECT_EQ(Show("Two shifts"), before);
}

// A database error is a failure (exit 1), not bad usage: here another connection holds the write
// lock for longer than the busy timeout.
TEST_F(EditingCli, RenameAndDeleteBehindAWriteLockFailWithTheDatabasesReason) {
    const std::string before = Show("Two shifts");
    CDaoDatabase other;
    other.Open(CStringFromUtf8(Db()));
    // Starting the transaction for writing takes the lock at once, without any row being written.
    // It is held across both commands, so each of them waits out its busy timeout and the test is
    // slow by design.
    other.BeginTrans(DaoTransaction::write);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"rename", Db(), "2", "Other"},
             {"delete", Db(), "2"},
         }) {
        SCOPED_TRACE(args[0]);
        const WorkcalOutcome r = Do(args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("database is locked"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Gives the lock back before the calendar is read again. The transaction wrote nothing, so a
    // difference could come only from the two commands.
    other.Rollback();
    EXPECT_EQ(Show("Two shifts"), before);
}

TEST_F(EditingCli, ListAndShowAsJson) {
    // The quotation marks in the new name have to be escaped in the JSON that follows.
    ASSERT_EQ(Do({"rename", Db(), "2", "Two \"quoted\" shifts"}).code, 0);
    EXPECT_EQ(Do({"list", Db(), "--format", "json"}).out,
              "[\n  {\"id\": 1, \"name\": \"Standard\", \"zone\": null},\n"
              "  {\"id\": 2, \"name\": \"Two \\\"quoted\\\" shifts\", \"zone\": null},\n"
              "  {\"id\": 3, \"name\": \"Night\", \"zone\": null}\n]\n");
    // A night shift is stored in two parts, so 22:00 to 06:00 from Sunday to Monday is 22:00-24:00
    // on Sunday and 00:00-06:00 on Monday. Friday therefore has only the early part, and Saturday
    // has an empty list. A non-working exception also carries an empty list of shifts, so every
    // entry has the same members.
    EXPECT_EQ(Do({"show", Db(), "3", "--format", "json"}).out,
              "{\"id\": 3, \"name\": \"Night\", \"zone\": null,\n"
              " \"week\": [\n"
              "  {\"day\": \"Sunday\", \"shifts\": [{\"from\": \"22:00\", \"to\": \"24:00\"}]},\n"
              "  {\"day\": \"Monday\", \"shifts\": [{\"from\": \"00:00\", \"to\": \"06:00\"}, "
              "{\"from\": \"22:00\", \"to\": \"24:00\"}]},\n"
              "  {\"day\": \"Tuesday\", \"shifts\": [{\"from\": \"00:00\", \"to\": \"06:00\"}, "
              "{\"from\": \"22:00\", \"to\": \"24:00\"}]},\n"
              "  {\"day\": \"Wednesday\", \"shifts\": [{\"from\": \"00:00\", \"to\": \"06:00\"}, "
              "{\"from\": \"22:00\", \"to\": \"24:00\"}]},\n"
              "  {\"day\": \"Thursday\", \"shifts\": [{\"from\": \"00:00\", \"to\": \"06:00\"}, "
              "{\"from\": \"22:00\", \"to\": \"24:00\"}]},\n"
              "  {\"day\": \"Friday\", \"shifts\": [{\"from\": \"00:00\", \"to\": \"06:00\"}]},\n"
              "  {\"day\": \"Saturday\", \"shifts\": []}],\n"
              " \"exceptions\": [\n"
              "  {\"from\": \"2026-12-24\", \"to\": \"2026-12-24\", \"working\": false, "
              "\"shifts\": []},\n"
              "  {\"from\": \"2026-12-31\", \"to\": \"2026-12-31\", \"working\": false, "
              "\"shifts\": []}\n ]}\n");
    // csv is a format of times but not of list, and a format the command does not have is bad
    // usage.
    const WorkcalOutcome bad = Do({"list", Db(), "--format", "csv"});
    EXPECT_EQ(bad.code, 2);
}

// A change that was saved is not lost because its confirmation could not be written (standard
// output on a full disk): the command succeeds, says so, and a script does not make it again.
TEST_F(EditingCli, AChangeSavedWhoseConfirmationCannotBeWrittenSucceedsAndSaysSo) {
    // The stream is a temporary object that ends with this statement, so the file is written and
    // closed before a command reads it. The event has a date without a time and no end, which in
    // iCalendar means that one whole day.
    std::ofstream(m_dir.File("new-year.ics"))
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
           "UID:ny\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270101\r\n"
           "SUMMARY:New Year\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The change is looked up by a second command, because the output of the first one is lost.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> check;  // a command whose output shows the change
        const char* shows;
    };
    // The order matters: Site B is made, renamed to Site C and deleted under that name, and
    // default takes back the date that except made non-working. For default, the text begins at
    // the heading, so 24 December must be the first exception and 2 March is gone. The import
    // makes 1 January non-working, which joins it to 31 December in one range.
    const Case cases[] = {
        {{"new", Db(), "Site B"}, {"list", Db()}, "  Site B\n"},
        {{"rename", Db(), "Site B", "Site C"}, {"list", Db()}, "  Site C\n"},
        {{"week", Db(), "Night", "--day", "sat=08:00-12:00"},
         {"show", Db(), "Night"},
         "  Saturday   08:00-12:00\n"},
        {{"except", Db(), "Night", "--from", "2026-03-02", "--to", "2026-03-02", "--off"},
         {"show", Db(), "Night"},
         "  2026-03-02                non-working\n"},
        {{"default", Db(), "Night", "--from", "2026-03-02", "--to", "2026-03-02"},
         {"show", Db(), "Night"},
         "Exceptions:\n  2026-12-24                non-working\n"},
        {{"import-holidays", Db(), "Night", "new-year.ics", "--from", "2027-01-01", "--to",
          "2027-01-01"},
         {"show", Db(), "Night"},
         "  2026-12-31 to 2027-01-01  non-working\n"},
        {{"delete", Db(), "Site C"}, {"list", Db()}, "     3  Night\n"},
        {{"init", m_dir.File("other.db"), "--sample"},
         {"list", m_dir.File("other.db")},
         "     3  Night\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The third argument is where standard output goes. Every write to /dev/full fails with
        // "No space left on device", while standard error still works and carries the notice.
        const WorkcalOutcome r = RunWorkcal(c.args, m_dir.Path(), "/dev/full");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "workcal " + c.args[0] +
                             ": the change was saved, but its confirmation could not be written: "
                             "No space left on device\n");
        // Run with its output captured as usual, so this is what the database holds and not what
        // the first command claimed.
        const WorkcalOutcome check = Do(c.check);
        EXPECT_NE(check.out.find(c.shows), std::string::npos) << check.out;
    }
    // The check listed with the delete finds Night whether or not the delete worked; this line is
    // what shows that Site C is gone.
    EXPECT_EQ(Do({"list", Db()}).out.find("Site"), std::string::npos) << "deleted";
    // Nothing to change, nothing saved: the lost output is the command's failure.
    const WorkcalOutcome none =
        RunWorkcal({"default", Db(), "Night", "--from", "2026-03-02", "--to", "2026-03-02"},
                   m_dir.Path(), "/dev/full");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("cannot write the output: No space left on device"), std::string::npos)
        << none.err;
}

// Stored rows the load could not read are not written back by a save of their calendar. A command
// whose save would remove some says which and why, and saves nothing unless --drop-unreadable is
// given; a dry run lists them; saves of other calendars, rename and delete keep them.
TEST_F(EditingCli, ASaveThatWouldRemoveUnreadableRowsNamesThemAndNeedsDropUnreadable) {
    std::ofstream(m_dir.File("new-year.ics"))
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
           "UID:ny\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270101\r\n"
           "SUMMARY:New Year\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    {
        // Written straight into the table, because the commands refuse such dates and shifts. One
        // row ends before it starts, the other has a start time without an end time.
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        db.Execute(
            L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) "
            L"VALUES (1, '2026-12-26 00:00:00', '2026-12-24 00:00:00', 0)");
        db.Execute(
            L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working, "
            L"FromTime1) VALUES (1, '2026-12-30 00:00:00', '2026-12-30 00:00:00', 1, "
            L"'1899-12-30 08:00:00')");
    }
    // The form a save uses, with the calendar named on each line. It is compared with the whole
    // error output below, so the order of the rows counts too.
    const std::string rows =
        "  calendar 1 \"Standard\": CalendarExceptionSummary row 2026-12-26 to 2026-12-24: "
        "FromDate is after ToDate\n"
        "  calendar 1 \"Standard\": CalendarExceptionSummary row 2026-12-30 to 2026-12-30: "
        "FromTime1 has no ToTime1\n";
    // As show lists them, under the calendar.
    const std::string listed =
        "\nSkipped when loading:\n"
        "  CalendarExceptionSummary row 2026-12-26 to 2026-12-24: FromDate is after ToDate\n"
        "  CalendarExceptionSummary row 2026-12-30 to 2026-12-30: FromTime1 has no ToTime1\n";
    // Keeps a copy of the database as it is now, with both unreadable rows, for the cases to start
    // from.
    const std::filesystem::path project = Db();
    const std::filesystem::path unreadable = m_dir.File("unreadable.db");
    std::filesystem::copy_file(project, unreadable);
    struct Case {
        std::vector<std::string> args;  // after DB
        const char* shows;              // a line of show Standard after the change
    };
    // For default, the text runs from the April range straight to 24 December, which proves that 1
    // May is no longer between them.
    const Case cases[] = {
        {{"week", "Standard", "--day", "sat=09:00-12:00"}, "  Saturday   09:00-12:00\n"},
        {{"except", "Standard", "--from", "2026-03-02", "--to", "2026-03-02", "--off"},
         "  2026-03-02                non-working\n"},
        {{"default", "Standard", "--from", "2026-05-01", "--to", "2026-05-01"},
         "  2026-04-03 to 2026-04-06  non-working\n  2026-12-24"},
        {{"import-holidays", "Standard", "new-year.ics", "--from", "2027-01-01", "--to",
          "2027-01-01"},
         "  2026-12-30 to 2027-01-01  non-working\n"},
        {{"import-holidays", "Standard", "new-year.ics", "--from", "2027-01-01", "--to",
          "2027-01-01", "--partial"},
         "  2026-12-30 to 2027-01-01  non-working\n"},
        {{"zone", "Standard", "Europe/Berlin"}, "Time zone: Europe/Berlin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Needed for each case, because the one before it ended by removing the unreadable rows.
        // Without the option, copy_file fails when the target exists.
        std::filesystem::copy_file(unreadable, project,
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args = c.args;
        // The database goes in right after the command, so {"week", "Standard", ...} becomes
        // {"week", DB, "Standard", ...}.
        args.insert(args.begin() + 1, Db());
        const std::string before = FileText(Db());
        const WorkcalOutcome refused = Do(args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "workcal " + c.args[0] + ": " + Db() +
                                   ": nothing was saved: the save would remove 2 stored rows "
                                   "that could not be read:\n" +
                                   rows +
                                   "Add --drop-unreadable to remove them and save, or mend the "
                                   "stored rows first (workcal show lists them).\n");
        // The whole file is compared byte by byte, which is stricter than comparing what show
        // prints. Testing the result of == keeps a failure from printing the database.
        EXPECT_TRUE(FileText(Db()) == before) << "nothing was written";
        EXPECT_NE(Show("Standard").find(listed), std::string::npos) << "still listed";

        // The same command once more with only the option added, so the refusal above was due to
        // the unreadable rows alone.
        args.push_back("--drop-unreadable");
        const WorkcalOutcome dropped = Do(args);
        EXPECT_EQ(dropped.code, 0) << dropped.err;
        EXPECT_NE(
            dropped.out.find(
                "\nRemoved 2 stored rows that could not be read (--drop-unreadable):\n" + rows),
            std::string::npos)
            << dropped.out;
        // Both halves of the save are checked: the change itself is there, and nothing is left to
        // be skipped when loading.
        const std::string show = Show("Standard");
        EXPECT_NE(show.find(c.shows), std::string::npos) << show;
        EXPECT_EQ(show.find("Skipped"), std::string::npos) << show;
    }

    // A dry run says what the save would remove.
    std::filesystem::copy_file(unreadable, project,
                               std::filesystem::copy_options::overwrite_existing);
    const WorkcalOutcome dryRun = Do({"import-holidays", Db(), "Standard", "new-year.ics", "--from",
                                      "2027-01-01", "--to", "2027-01-01", "--dry-run"});
    // A dry run succeeds where the real import would be refused, as it saves nothing and so
    // removes nothing.
    EXPECT_EQ(dryRun.code, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("; nothing was saved (--dry-run)\nThe save would remove 2 stored "
                              "rows that could not be read, and so needs --drop-unreadable:\n" +
                              rows),
              std::string::npos)
        << dryRun.out;
    // A save that writes other calendars only leaves this one's rows as they are: nothing to
    // ask. Nor do rename and delete, which write rows of their own.
    const WorkcalOutcome other = Do({"week", Db(), "Night", "--day", "sat=08:00-12:00"});
    EXPECT_EQ(other.code, 0) << other.err;
    EXPECT_EQ(other.out.find("Removed"), std::string::npos) << other.out;
    EXPECT_EQ(Do({"new", Db(), "Site B"}).code, 0);
    // Renames the very calendar that owns the unreadable rows, so from here on it has to be looked
    // up as Day.
    EXPECT_EQ(Do({"rename", Db(), "Standard", "Day"}).code, 0);
    EXPECT_EQ(Do({"delete", Db(), "Night"}).code, 0);
    // Checked once after all four commands: the week, the new calendar, the rename and the delete
    // have each left the two rows in place.
    EXPECT_NE(Show("Day").find(listed), std::string::npos);
}

TEST(EditingCliOnPostgres, EditsReachTheServer) {
    if (PostgresTestUri() == nullptr) {
        GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
    }
    TestDatabase database(TestEngine::Postgres);
    const std::string db = database.Path();
    const std::string dir = database.Dir().Path();
    ASSERT_EQ(RunWorkcal({"init", db, "--sample"}, dir).code, 0);
    // The rename has to come last, as the edits before it find the calendar by the name Night.
    for (const std::vector<std::string>& edit : std::vector<std::vector<std::string>>{
             {"week", db, "Night", "--day", "sat=08:00-12:00"},
             {"except", db, "Night", "--from", "2026-12-31", "--to", "2026-12-31", "--shifts",
              "06:00-10:00"},
             {"default", db, "Night", "--from", "2026-12-24", "--to", "2026-12-24"},
             {"rename", db, "Night", "Nights"}}) {
        const WorkcalOutcome r = RunWorkcal(edit, dir);
        EXPECT_EQ(r.code, 0) << edit[0] << ": " << r.err;
    }
    // Read with SQL from the server itself, so the result does not depend on workcal reading back
    // its own writes.
    EXPECT_EQ(database.Rows("SELECT CalendarName FROM CalendarSummary WHERE CalendarID = 3"),
              (std::vector<std::vector<std::string>>{{"Nights"}}));
    const std::string show = RunWorkcal({"show", db, "Nights"}, dir).out;
    EXPECT_NE(show.find("  Saturday   08:00-12:00\n"), std::string::npos) << show;
    // The heading is followed directly by 31 December, so 24 December, which default gave back to
    // the week, is no longer an exception. The 31st now has a shift where the sample has it
    // non-working.
    EXPECT_NE(show.find("Exceptions:\n  2026-12-31                06:00-10:00\n"),
              std::string::npos)
        << show;
}

// The editing commands' saves on a shared server: one sentence for a database that takes no
// writes, and a COMMIT whose answer came too late is found to be stored (exit 0), not reported
// as lost.
class EditingCliSaves : public testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can use
    // m_database without checking it for null.
    void SetUp() override {
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(TestEngine::Postgres);
        ASSERT_EQ(Run({"init", m_database->Path(), "--sample"}).code, 0);
    }
    WorkcalOutcome Run(const std::vector<std::string>& args) {
        return RunWorkcal(args, m_database->Dir().Path());
    }
    // Empty until SetUp has seen that a server is configured; a plain member would be built before
    // that check.
    std::unique_ptr<TestDatabase> m_database;
};

TEST_F(EditingCliSaves, AReadOnlyDatabaseIsToldInOneSentence) {
    // The URI's options end it: the sessions it opens are read-only.
    const std::string readOnly = m_database->Path() + "%20-cdefault_transaction_read_only%3Don";
    const WorkcalOutcome r = Run(
        {"except", readOnly, "Standard", "--from", "2026-03-03", "--to", "2026-03-03", "--off"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Cuts off what stands before the sentence, the command and the database. The comparison then
    // runs to the end of the output, so any further text from the server would fail it. If the
    // sentence is not there at all, substr throws and the test fails that way.
    const std::string shown = r.err.substr(r.err.find(": nothing"));
    EXPECT_EQ(shown, ": nothing was saved: the database is read-only\n") << r.err;
}

TEST_F(EditingCliSaves, ACommitAnsweredTooLateButCarriedOutIsReportedAsSaved) {
    // The first row the save writes makes its COMMIT take 7 s: longer than the 6 s the command
    // waits for an answer (busy timeout 5 s, connection timeout 1 s), shorter than that and
    // its wait for the write lock on a fresh connection together.
    m_database->Exec("CREATE TABLE slept (once integer)");
    m_database->Exec(
        "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF NOT "
        "EXISTS (SELECT 1 FROM slept) THEN INSERT INTO slept VALUES (1); PERFORM pg_sleep(7); "
        "END IF; RETURN NULL; END$$");
    // INITIALLY DEFERRED moves the trigger to the COMMIT. An ordinary trigger would sleep during
    // the INSERT, and the test would then be about a slow statement instead of an unanswered
    // COMMIT.
    m_database->Exec(
        "CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON CalendarExceptionSummary DEFERRABLE "
        "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");
    // Sets the connection timeout to the 1 s that the sum above counts on. It is joined with &
    // because the path already has parameters.
    const std::string db = m_database->Path() + "&connect_timeout=1";
    const WorkcalOutcome r = Run({"except", db, "Standard", "--from", "2026-03-03", "--to",
                                  "2026-03-03", "--shifts", "06:00-10:00"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Gave 1 date"), std::string::npos) << r.out;
    // Proves that the slow path was really taken and committed; without it, a save that was never
    // delayed would pass as well.
    EXPECT_EQ(m_database->Rows("SELECT count(*) FROM slept")[0][0], "1");
    // Read through the plain path, without the short connection timeout.
    const std::string show = Run({"show", m_database->Path(), "Standard"}).out;
    EXPECT_NE(show.find("  2026-03-03                06:00-10:00\n"), std::string::npos) << show;
}

TEST_F(EditingCliSaves, ACommitThatCannotBeConfirmedIsToldAsMaybeStored) {
    // The COMMIT takes 15 s: longer than the command's wait for its answer and its look on a
    // fresh connection together. The command cannot tell, and says so (exit 1); the save is in
    // fact stored once the COMMIT ends, as the sentence allows.
    m_database->Exec("CREATE TABLE slept (once integer)");
    m_database->Exec(
        "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF NOT "
        "EXISTS (SELECT 1 FROM slept) THEN INSERT INTO slept VALUES (1); PERFORM pg_sleep(15); "
        "END IF; RETURN NULL; END$$");
    m_database->Exec(
        "CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON CalendarExceptionSummary DEFERRABLE "
        "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");
    // Measured before the command starts: the 15 s of the sleep and 1 s for what comes before the
    // COMMIT. If the sleep is changed, this has to change with it.
    const auto committed = std::chrono::steady_clock::now() + std::chrono::seconds(16);
    const std::string db = m_database->Path() + "&connect_timeout=1";
    const WorkcalOutcome r = Run({"except", db, "Standard", "--from", "2026-03-03", "--to",
                                  "2026-03-03", "--shifts", "06:00-10:00"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(": the server did not confirm the save; it may have been stored "
                         "(workcal show tells what is stored now)\n"),
              std::string::npos)
        << r.err;
    // Saying that nothing was saved would be false here, as the end of the test shows.
    EXPECT_EQ(r.err.find("nothing was saved"), std::string::npos) << r.err;
    // The command gives up while the server is still in the COMMIT, so the row cannot be seen yet.
    // The wait runs to a fixed point in time, so the time the command itself took is not added to
    // it.
    std::this_thread::sleep_until(committed);
    const std::string show = Run({"show", m_database->Path(), "Standard"}).out;
    EXPECT_NE(show.find("  2026-03-03                06:00-10:00\n"), std::string::npos) << show;
}

}  // namespace

}  // namespace workcal
