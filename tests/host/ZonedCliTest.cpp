// Calendars with a time zone on the command line, end to end on temporary databases: the zone
// command, moments with offsets, answers in instants with their offsets or in UTC, elapsed
// hours, new with --zone and --copy-of, show and list, and what the database keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "persistence/FacilityCalendar.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/dao/DaoDatabase.h"
#include "support/SampleProjectCli.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

// "2027-10-30T20:00:00Z".
std::string UtcText(std::chrono::sys_seconds t) {
    // The day number and the second of the day come from the same count, so date and clock cannot
    // disagree. A remainder of 72000 prints as 20:00:00: 72000 / 3600 is 20, and minutes and
    // seconds are 0. The text is 20 characters for a four-digit year, well within the buffer.
    const std::int64_t count = t.time_since_epoch().count();
    const civil::YearMonthDay d = civil::CivilOf(DayNumberOfEpochSeconds(count));
    const int s = SecondOfDayOfEpochSeconds(count);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", d.year, d.month, d.day,
                  s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Do, Db and Show come from the base fixture, whose sample project holds calendars 1 "Standard", 2
// "Two shifts" and 3 "Night", all floating at the start. Tests that need a calendar in Berlin call
// BerlinNights first, which adds "Nights" beside them.
class ZonedCli : public SampleProjectCli {
protected:
    // A night shift 22:00-06:00 every night in Berlin, as the manual page's example makes it.
    void BerlinNights() {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the
        // calling test still runs on and its own checks fail as well.
        WorkcalOutcome r = Do({"new", Db(), "Nights", "--zone", "Europe/Berlin"});
        ASSERT_EQ(r.code, 0) << r.err;
        // Hours belong to a day of the week, so a night is entered as two pieces that meet at
        // midnight, 22:00-24:00 on one day and 00:00-06:00 on the next. The times command joins
        // them again, which is why the tests expect one interval per night.
        r = Do({"week", Db(), "Nights", "--day", "sun-sat=00:00-06:00,22:00-24:00"});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // For commands that must succeed. It uses EXPECT because gtest's ASSERT macros return without
    // a value and do not compile in a function that returns one; after a failure the caller still
    // gets the outcome to compare.
    WorkcalOutcome Ok(const std::vector<std::string>& args) {
        const WorkcalOutcome r = Do(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return r;
    }
    // Reads the table directly instead of asking the program, so a test sees what was really
    // stored. Each call opens its own connection, and ordering by the first column, the calendar
    // id, makes the result comparable as a whole.
    std::vector<std::vector<std::string>> ZoneRows() {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        std::vector<std::vector<std::string>> rows;
        for (const dao::Row& row :
             dao::Run(database, "SELECT CalendarID, TimeZone FROM CalendarTimeZone ORDER BY 1")
                 .rows) {
            rows.push_back({std::to_string(row.at(0).integer), row.at(1).text});
        }
        return rows;
    }
};

// The manual page's example: a Berlin night shift across both switches of 2027.
TEST_F(ZonedCli, ABerlinNightShiftAcrossBothSwitchesOf2027) {
    BerlinNights();
    // 22:00+01:00 is 21:00Z and 06:00+02:00 is 04:00Z, so the night lasts 7 hours although the
    // wall clock suggests 8.
    EXPECT_EQ(
        Ok({"times", Db(), "Nights", "--from", "2027-03-27T12:00", "--to", "2027-03-28T12:00"}).out,
        "Sat 2027-03-27 22:00+01:00 - Sun 2027-03-28 06:00+02:00   7:00\n"
        "Total 7:00 in 1 interval\n");
    // In autumn the night runs from 20:00Z to 05:00Z, 9 hours, because the hour from 02:00 to
    // 03:00 is passed twice.
    EXPECT_EQ(
        Ok({"times", Db(), "Nights", "--from", "2027-10-30T12:00", "--to", "2027-10-31T12:00"}).out,
        "Sat 2027-10-30 22:00+02:00 - Sun 2027-10-31 06:00+01:00   9:00\n"
        "Total 9:00 in 1 interval\n");
    // The bounds are read as Berlin times even with --utc, which changes only the output: noon is
    // 11:00Z on the first day and 10:00Z on the second. The 7 hours worked are 25200 seconds.
    EXPECT_EQ(Ok({"hours", Db(), "Nights", "--from", "2027-03-27T12:00", "--to", "2027-03-28T12:00",
                  "--utc", "--format", "json"})
                  .out,
              "{\"from\": \"2027-03-27T11:00:00Z\", \"to\": \"2027-03-28T10:00:00Z\", "
              "\"seconds\": 25200, \"hours\": \"7:00\"}\n");
    EXPECT_EQ(Ok({"times", Db(), "Nights", "--from", "2027-10-30T12:00", "--to", "2027-10-31T12:00",
                  "--format", "csv", "--utc"})
                  .out,
              "start,end\n2027-10-30T20:00:00Z,2027-10-31T05:00:00Z\n");
    EXPECT_EQ(Ok({"times", Db(), "Nights", "--from", "2027-10-30T12:00", "--to", "2027-10-31T12:00",
                  "--format", "json"})
                  .out,
              "{\"intervals\": [\n  {\"start\": \"2027-10-30T22:00:00+02:00\", \"end\": "
              "\"2027-10-31T06:00:00+01:00\", \"seconds\": 32400}\n], \"total_seconds\": 32400}\n");
    // Where the two nights start, in UTC.
    EXPECT_EQ(Ok({"next", Db(), "Nights", "--at", "2027-03-27T12:00", "--utc"}).out,
              "2027-03-27T21:00:00Z\n");
    EXPECT_EQ(Ok({"next", Db(), "Nights", "--at", "2027-10-30T12:00", "--utc"}).out,
              "2027-10-30T20:00:00Z\n");
    // A week that holds the spring switch: elapsed hours, 7 nights of 8 h but one of 7.
    EXPECT_EQ(Ok({"hours", Db(), "Nights", "--from", "2027-03-22", "--to", "2027-03-29"}).out,
              "55:00\n");
}

TEST_F(ZonedCli, MomentsWithOffsetsAreInstantsAndOthersAreTimesOfTheZone) {
    BerlinNights();
    // 01:30+01:00 and 00:30Z are one instant, in the spring night.
    for (const char* at : {"2027-03-28T01:30+01:00", "2027-03-28T00:30Z", "2027-03-28T01:30",
                           "2027-03-28T01:30+0100", "2027-03-28T02:30+02:00"}) {
        SCOPED_TRACE(at);
        // An hour after 00:30Z is 01:30Z, past the switch at 01:00Z, so the answer reads
        // 03:30+02:00. The last input names 02:30, a reading Berlin skips that night, yet it is
        // accepted because its offset already fixes the instant.
        EXPECT_EQ(Ok({"finish", Db(), "Nights", "--start", at, "--work", "1h"}).out,
                  "2027-03-28T03:30:00+02:00\n");
    }
    // A time the clocks skip is refused with the reason; one they repeat means the earlier.
    const WorkcalOutcome skipped = Do({"next", Db(), "Nights", "--at", "2027-03-28T02:30"});
    EXPECT_EQ(skipped.code, 2);
    EXPECT_NE(skipped.err.find("--at 2027-03-28T02:30: 2027-03-28 02:30:00 does not exist in "
                               "Europe/Berlin: the clocks went from 2027-03-28 02:00:00 straight "
                               "to 2027-03-28 03:00:00"),
              std::string::npos)
        << skipped.err;
    // 02:30 comes twice this night, at 00:30Z and 01:30Z. Both fall inside the shift, so next
    // returns the moment it was given and the printed offset shows which of the two was meant.
    EXPECT_EQ(Ok({"next", Db(), "Nights", "--at", "2027-10-31T02:30"}).out,
              "2027-10-31T02:30:00+02:00\n");
    // Only a written offset can reach the second 02:30.
    EXPECT_EQ(Ok({"next", Db(), "Nights", "--at", "2027-10-31T02:30+01:00"}).out,
              "2027-10-31T02:30:00+01:00\n");
    // Noon is outside the shift, so the answer is the coming 22:00, by now at +01:00.
    EXPECT_EQ(Ok({"next", Db(), "Nights", "--at", "2027-10-31T12:00", "--utc"}).out,
              "2027-10-31T21:00:00Z\n");
    // Backwards, the 7 hours use up exactly the short spring night: 04:00Z less 7 hours is 21:00Z,
    // or 22:00+01:00 the evening before.
    EXPECT_EQ(
        Ok({"finish", Db(), "Nights", "--start", "2027-03-28T06:00", "--work", "7h", "--backwards"})
            .out,
        "2027-03-27T22:00:00+01:00\n");
    // Offsets that are no offsets, and one on a date without a time.
    for (const char* bad : {"2027-03-28T01:30+25:00", "2027-03-28T01:30+01:60", "2027-03-28Z",
                            "2027-03-28T01:30+1", "2027-03-28T01:30 +01:00"}) {
        SCOPED_TRACE(bad);
        // An hour or minute out of range, a Z after a bare date, a one-digit offset and a space
        // before the offset all end in the same message about the date format.
        const WorkcalOutcome r = Do({"next", Db(), "Nights", "--at", bad});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("is not a date like 2026-03-02 or 2026-03-02T08:00"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(ZonedCli, AFloatingCalendarRefusesOffsetsAndUtc) {
    // One bound with an offset is enough for the refusal, even though --to is a plain date.
    const WorkcalOutcome offset =
        Do({"hours", Db(), "Standard", "--from", "2026-03-02T08:00+01:00", "--to", "2026-03-03"});
    EXPECT_EQ(offset.code, 2);
    EXPECT_NE(offset.err.find("gives a UTC offset, but calendar 1 \"Standard\" has no time zone"),
              std::string::npos)
        << offset.err;
    const WorkcalOutcome utc =
        Do({"times", Db(), "Standard", "--from", "2026-03-02", "--to", "2026-03-03", "--utc"});
    EXPECT_EQ(utc.code, 2);
    EXPECT_NE(utc.err.find("--utc needs a calendar with a time zone"), std::string::npos)
        << utc.err;
    // And answers as ever.
    EXPECT_EQ(Ok({"hours", Db(), "Standard", "--from", "2026-03-02", "--to", "2026-03-03"}).out,
              "8:00\n");
}

TEST_F(ZonedCli, TheZoneCommandSetsShowsAndRemovesAZone) {
    EXPECT_EQ(Ok({"zone", Db(), "Night"}).out, "floating (no time zone)\n");
    EXPECT_EQ(Ok({"zone", Db(), "Night", "America/St_Johns"}).out,
              "Gave calendar 3 \"Night\" the time zone America/St_Johns\n");
    EXPECT_EQ(Ok({"zone", Db(), "3"}).out, "America/St_Johns\n");
    // The row is keyed by the calendar's id and keeps the zone's name, not an offset.
    EXPECT_EQ(ZoneRows(), (std::vector<std::vector<std::string>>{{"3", "America/St_Johns"}}));
    EXPECT_NE(Show("Night").find("Time zone: America/St_Johns\n"), std::string::npos);
    EXPECT_EQ(Ok({"list", Db(), "--format", "json"}).out,
              "[\n  {\"id\": 1, \"name\": \"Standard\", \"zone\": null},\n"
              "  {\"id\": 2, \"name\": \"Two shifts\", \"zone\": null},\n"
              "  {\"id\": 3, \"name\": \"Night\", \"zone\": \"America/St_Johns\"}\n]\n");
    // Setting the zone it already has counts as success, with exit code 0.
    EXPECT_EQ(Ok({"zone", Db(), "Night", "America/St_Johns"}).out,
              "Calendar 3 \"Night\" is in America/St_Johns already; nothing was changed\n");

    const WorkcalOutcome bad = Do({"zone", Db(), "Night", "Europe/Berln"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("no time zone is named \"Europe/Berln\""), std::string::npos) << bad.err;
    // A zone and --floating contradict each other, so the command refuses both. The removal below
    // still finds a zone to remove, which shows that neither refused command changed it.
    const WorkcalOutcome both = Do({"zone", Db(), "Night", "UTC", "--floating"});
    EXPECT_EQ(both.code, 2);

    EXPECT_EQ(Ok({"zone", Db(), "Night", "--floating"}).out,
              "Removed the time zone of calendar 3 \"Night\": its times are wall-clock times of "
              "no zone\n");
    EXPECT_EQ(Ok({"zone", Db(), "Night", "--floating"}).out,
              "Calendar 3 \"Night\" has no time zone already; nothing was changed\n");
    // A floating calendar has no row at all, rather than a row with an empty name.
    EXPECT_TRUE(ZoneRows().empty());
    EXPECT_NE(Show("Night").find("Time zone: none"), std::string::npos);
}

TEST_F(ZonedCli, NewCalendarsTakeAZoneOrTheirSourcesZone) {
    // An ASSERT, since every copy below depends on this zone being set.
    ASSERT_EQ(Do({"zone", Db(), "Night", "Asia/Kathmandu"}).code, 0);
    const WorkcalOutcome copy = Ok({"new", Db(), "Copy", "--copy-of", "Night"});
    EXPECT_NE(copy.out.find(" as a copy of calendar 3 \"Night\" in Asia/Kathmandu\n"),
              std::string::npos)
        << copy.out;
    EXPECT_EQ(Ok({"zone", Db(), "Copy"}).out, "Asia/Kathmandu\n");
    // --floating, like --zone below, overrides the zone that the copy would otherwise take from
    // its source.
    Ok({"new", Db(), "Floating copy", "--copy-of", "Night", "--floating"});
    EXPECT_EQ(Ok({"zone", Db(), "Floating copy"}).out, "floating (no time zone)\n");
    Ok({"new", Db(), "Elsewhere", "--copy-of", "Night", "--zone", "Pacific/Apia"});
    EXPECT_EQ(Ok({"zone", Db(), "Elsewhere"}).out, "Pacific/Apia\n");
    const WorkcalOutcome bad = Do({"new", Db(), "Nowhere", "--zone", "Mars/Olympus"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("Mars/Olympus"), std::string::npos);
    EXPECT_EQ(Do({"show", Db(), "Nowhere"}).code, 1);  // nothing was made
    // Renamed, the zone stays; deleted, its row goes.
    Ok({"rename", Db(), "Copy", "Renamed"});
    EXPECT_EQ(Ok({"zone", Db(), "Renamed"}).out, "Asia/Kathmandu\n");
    Ok({"delete", Db(), "Renamed"});
    // "Floating copy" never had a row, and the refused "Nowhere" left none either.
    EXPECT_EQ(ZoneRows().size(), 2u);  // Night's and Elsewhere's
}

// The intervals, working time and ends of work the program prints are the library's own.
TEST_F(ZonedCli, TheAnswersAreTheLibrarys) {
    BerlinNights();
    // The break from 02:30 to 02:45 lies in the hour that Berlin repeats that night, the hardest
    // place to turn shifts into instants.
    ASSERT_EQ(Do({"except", Db(), "Nights", "--from", "2027-10-31", "--to", "2027-10-31",
                  "--shifts", "01:00-02:30,02:45-04:00"})
                  .code,
              0);
    // Opened only after the commands above have run, so that the library loads the new calendar
    // and its exception. The database is declared before the calendar set that points to it and
    // therefore outlives it.
    CDaoDatabase database;
    database.Open(CStringFromUtf8(Db()));
    CFacilityCalendar set(&database);
    set.LoadCalendars();
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    // Ids and names come back as parallel arrays, so the index of the matching name gives the id.
    // The zone is then asserted before any instant is computed.
    int id = -1;
    for (int i = 0; i < ids.GetCount(); ++i) {
        if (names[i] == CString(L"Nights")) {
            id = ids[i];
        }
    }
    ASSERT_EQ(set.GetCalendarTimeZoneName(id), "Europe/Berlin");
    // The autumn switch lies between these two midnights: 22:00Z on 24 October to 23:00Z on 1
    // November, 193 hours instead of 192. Both bounds also fall in the middle of a night shift.
    const std::chrono::sys_seconds from = *set.InstantOf(id, COleDateTime(2027, 10, 25, 0, 0, 0));
    const std::chrono::sys_seconds to = *set.InstantOf(id, COleDateTime(2027, 11, 2, 0, 0, 0));
    std::vector<InstantInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);
    std::string expected = "start,end\n";
    for (const InstantInterval& i : intervals) {
        expected += UtcText(i.start) + "," + UtcText(i.end) + "\n";
    }
    // The whole output is compared, so a missing, extra or reordered interval fails too.
    EXPECT_EQ(Ok({"times", Db(), "Nights", "--from", "2027-10-25", "--to", "2027-11-02", "--format",
                  "csv", "--utc"})
                  .out,
              expected);
    const WorkcalOutcome hours = Ok({"hours", Db(), "Nights", "--from", "2027-10-25", "--to",
                                     "2027-11-02", "--format", "json"});
    // The trailing comma ends the number, so a longer one that merely starts with the same digits
    // does not match.
    EXPECT_NE(hours.out.find(
                  "\"seconds\": " + std::to_string(set.GetWorkingTime(id, from, to).count()) + ","),
              std::string::npos)
        << hours.out;
}

// An older project database has no table for zones: its calendars are floating, a zone is not
// saved into it (nothing is, and the command says why), and init --add-missing adds the table.
TEST_F(ZonedCli, AnOlderDatabaseWithoutTheZoneTable) {
    {
        // The inner block ends this connection before the program opens the same file.
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        database.Execute(L"DROP TABLE CalendarTimeZone");
    }
    EXPECT_EQ(Ok({"zone", Db(), "Night"}).out, "floating (no time zone)\n");
    // Exit code 1, not 2: the arguments are valid, but the zone cannot be stored.
    const WorkcalOutcome refused = Do({"zone", Db(), "Night", "Europe/Berlin"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("nothing was saved: The time zone of calendar \"Night\" "
                               "(Europe/Berlin) was not saved: the database has no table "
                               "CalendarTimeZone to keep time zones in (workcal init "
                               "--add-missing adds it)"),
              std::string::npos)
        << refused.err;
    // Without --add-missing, init only reports the gap; the next call still has the table to
    // create.
    EXPECT_NE(Ok({"init", Db()}).out.find("it has no table CalendarTimeZone"), std::string::npos);
    EXPECT_EQ(Ok({"init", Db(), "--add-missing"}).out,
              "Created the missing table CalendarTimeZone in " + Db() + "\n");
    // The command refused above now succeeds, and its row is in the new table.
    Ok({"zone", Db(), "Night", "Europe/Berlin"});
    EXPECT_EQ(ZoneRows(), (std::vector<std::vector<std::string>>{{"3", "Europe/Berlin"}}));
    // Running it again is harmless: with the table in place there is nothing to add.
    EXPECT_EQ(Ok({"init", Db(), "--add-missing"}).out,
              Db() + " is a workcal project database already; nothing was changed\n");
}

}  // namespace

}  // namespace workcal
