// workcal times, hours, finish, next and export with --with and --at-least, run end to end on
// the sample project, against the library's answers for the same crew (CCrew), and their bad
// usage.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "persistence/FacilityCalendar.h"
#include "platform/IsoTime.h"
#include "platform/dao/DaoDatabase.h"
#include "service/Crew.h"
#include "support/SampleProjectCli.h"

namespace workcal {

namespace {

// The sample's calendars: 1 Standard (Monday to Friday 08:00-12:00 and 13:00-17:00), 2 Two
// shifts (06:00-14:00 and 14:00-22:00), 3 Night (22:00 to 06:00).
class CrewCli : public SampleProjectCli {
protected:
    // The library opens the same file that the command reads, so both answer from the same rows.
    // The calendars are loaded once, here; a test that changes the database later would have to
    // load them again before asking m_set.
    void SetUp() override {
        SampleProjectCli::SetUp();
        m_database.Open(CStringFromUtf8(Db()));
        m_set = std::make_unique<CFacilityCalendar>(&m_database);
        m_set->LoadCalendars();
    }

    // The run's standard output; it must succeed (or fail with 1, when `mayFail`).
    std::string Out(const std::vector<std::string>& args, bool mayFail = false) {
        // Exit 1 passes only with an empty standard output, so a caller that allows it can compare
        // the result with "" for "no such moment".
        const WorkcalOutcome r = Do(args);
        EXPECT_TRUE(r.code == 0 || (mayFail && r.code == 1 && r.out.empty())) << r.err;
        return r.out;
    }

    // Declared before m_set, which is given its address: members are destroyed in reverse order,
    // so the database outlives the set.
    CDaoDatabase m_database;
    std::unique_ptr<CFacilityCalendar> m_set;
};

// Seconds as h:mm. Hours do not wrap at 24 and leftover seconds are dropped: 9000 gives "2:30" and
// 144000 gives "40:00".
std::string Hours(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 3600, seconds / 60 % 60);
    return text;
}

// names and ids run in parallel: ids[i] is the calendar that names[i] means, also where the name
// is an id written as text. The first entry becomes the command's CALENDAR argument.
struct Crew {
    std::vector<std::string> names;  // as the command line names them
    std::vector<int> ids;
    int atLeast;  // 0: not given (all)
};

// The command line's arguments for a crew: the first calendar, each other with --with.
std::vector<std::string> Args(const std::string& command, const std::string& db, const Crew& c) {
    // For {"Night", "2", "Standard"} with atLeast 2 this gives: times DB Night --with 2 --with
    // Standard --at-least 2.
    std::vector<std::string> args = {command, db, c.names[0]};
    for (size_t i = 1; i < c.names.size(); ++i) {
        args.insert(args.end(), {"--with", c.names[i]});
    }
    // With 0 the option is left out altogether, so the command's own default is what gets tested.
    if (c.atLeast != 0) {
        args.insert(args.end(), {"--at-least", std::to_string(c.atLeast)});
    }
    return args;
}

// Both lists are taken by value, so a base such as `times` or `finish` can be extended several
// times without changing.
std::vector<std::string> Plus(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The same pair appears with all and with any one required, and the three calendars with K of 1, 2
// and 3. Names and ids are mixed, and the order often differs from the id order.
const Crew kCrews[] = {
    {{"Standard", "Night"}, {1, 3}, 0},       {{"Standard", "Night"}, {1, 3}, 1},
    {{"Two shifts", "Standard"}, {2, 1}, 2},  {{"Night", "2", "Standard"}, {3, 2, 1}, 2},
    {{"3", "Two shifts", "1"}, {3, 2, 1}, 1}, {{"Standard", "Two shifts", "Night"}, {1, 2, 3}, 3},
};

TEST_F(CrewCli, TimesAndHoursGiveTheLibrarysCommonIntervals) {
    struct Period {
        const char* from;
        const char* to;
    };
    // Counts the intervals compared over all crews and periods. Without the check at the end, the
    // test could pass on empty lists alone.
    size_t listed = 0;
    // A full week from Monday to Monday; a span that starts and ends inside a Night shift, so
    // intervals are cut at both edges; and the days around the December exceptions, where T24:00
    // puts the end at the close of the 28th.
    const Period periods[] = {{"2026-03-09", "2026-03-16"},
                              {"2026-03-08T23:00", "2026-03-11T05:30"},
                              {"2026-12-21", "2026-12-28T24:00"}};
    for (const Crew& crew : kCrews) {
        // The library is always told K, so a crew without --at-least gets its full size here. That
        // makes the command's default have to mean "all".
        const CCrew library(*m_set, crew.ids,
                            crew.atLeast != 0 ? crew.atLeast : static_cast<int>(crew.ids.size()));
        ASSERT_TRUE(library.IsValid());
        for (const Period& p : periods) {
            SCOPED_TRACE(crew.names[0] + " + " + std::to_string(crew.ids.size() - 1) +
                         ", at least " + std::to_string(crew.atLeast) + ", " + p.from);
            // The same text goes to the parser here and to the command below. The result is
            // dereferenced unchecked, so each period must be a valid ISO moment.
            const COleDateTime from = *ParseIsoMoment(p.from);
            const COleDateTime to = *ParseIsoMoment(p.to);
            std::vector<WorkingInterval> intervals;
            library.GetWorkingIntervals(from, to, intervals);
            listed += intervals.size();
            // The expected file is built from the library's intervals; with none, only the header
            // remains.
            std::string csv = "start,end\n";
            long long total = 0;
            for (const WorkingInterval& i : intervals) {
                csv += IsoMoment(i.start) + "," + IsoMoment(i.end) + "\n";
                // m_dt counts days, hence the factor 86400. Many times of day have no exact binary
                // fraction (4 hours is 1/6 of a day), so each length is rounded to whole seconds
                // before it is added.
                total += std::llround((i.end.m_dt - i.start.m_dt) * 86400);
            }
            // Ties the sum of the intervals to the library's own total before that sum serves as
            // the expected value for the command.
            EXPECT_EQ(total, std::llround(library.GetWorkingTime(from, to).GetTotalSeconds()));
            const std::vector<std::string> times =
                Plus(Args("times", Db(), crew), {"--from", p.from, "--to", p.to});
            EXPECT_EQ(Out(Plus(times, {"--format", "csv"})), csv);
            const std::string json = Out(Plus(times, {"--format", "json"}));
            // The closing brace ends the number, so a total of 14400 cannot be found inside
            // 144000.
            EXPECT_NE(json.find("\"total_seconds\": " + std::to_string(total) + "}"),
                      std::string::npos)
                << json;
            // One object for each interval and one around them all.
            EXPECT_EQ(static_cast<size_t>(std::count(json.begin(), json.end(), '{')),
                      intervals.size() + 1);
            const std::string text = Out(times);
            // Stops at "interval", so it matches the singular as well as the plural.
            EXPECT_NE(text.find("Total " + Hours(total) + " in " +
                                std::to_string(intervals.size()) + " interval"),
                      std::string::npos)
                << text;
            EXPECT_EQ(Out(Plus(Args("hours", Db(), crew), {"--from", p.from, "--to", p.to})),
                      Hours(total) + "\n");
        }
    }
    EXPECT_GT(listed, 50u);
}

// What the command prints for a moment of the library: the moment, or (exit 1) nothing.
std::string Printed(const COleDateTime& moment) {
    // An invalid moment becomes "", which is what Out returns for an allowed exit of 1.
    return moment.GetStatus() == COleDateTime::valid ? IsoMoment(moment) + "\n" : "";
}

TEST_F(CrewCli, FinishAndNextGiveTheLibrarysMoments) {
    // A Monday at the start of a Standard shift, a Tuesday night within a Night shift, and a
    // Wednesday noon just before the December days off.
    const char* starts[] = {"2026-03-09T08:00", "2026-03-10T23:30", "2026-12-23T12:00"};
    const char* works[] = {"2h30m", "120h"};
    for (const Crew& crew : kCrews) {
        const CCrew library(*m_set, crew.ids,
                            crew.atLeast != 0 ? crew.atLeast : static_cast<int>(crew.ids.size()));
        for (const char* start : starts) {
            for (size_t w = 0; w < std::size(works); ++w) {
                SCOPED_TRACE(crew.names[0] + ", at least " + std::to_string(crew.atLeast) + ", " +
                             start + " " + works[w]);
                // Parallel to `works`: the same amounts in hours, which the next lines turn into
                // the days that COleDateTimeSpan takes. A new entry in one needs its partner in
                // the other.
                const double hours[] = {2.5, 120};
                const COleDateTime at = *ParseIsoMoment(start);
                const COleDateTimeSpan work(hours[w] / 24);
                const std::vector<std::string> finish =
                    Plus(Args("finish", Db(), crew), {"--start", start, "--work", works[w]});
                // Failure is allowed because Standard and Night with both required never overlap;
                // then both sides must be empty.
                EXPECT_EQ(Out(finish, true), Printed(library.AddWorkingTime(at, work)));
                // --backwards has to equal adding the negated span in the library.
                EXPECT_EQ(Out(Plus(finish, {"--backwards"}), true),
                          Printed(library.AddWorkingTime(at, -work)));
            }
            // Outside the loop over `works`, as next takes no amount of work.
            EXPECT_EQ(Out(Plus(Args("next", Db(), crew), {"--at", start}), true),
                      Printed(library.NextWorkingMoment(*ParseIsoMoment(start))));
        }
    }
}

TEST_F(CrewCli, WhereTheCrewNeverWorksTogetherFinishAndNextSaySo) {
    // Standard and Night never work at the same time.
    const Crew apart = {{"Standard", "Night"}, {1, 3}, 2};
    const WorkcalOutcome finish =
        Do(Plus(Args("finish", Db(), apart), {"--start", "2026-03-09T08:00", "--work", "1h"}));
    EXPECT_EQ(finish.code, 1);
    // The whole message is compared: the moment comes back with seconds added, the amount as it
    // was typed. K equals the crew's size here, so no "(at least ...)" follows the names.
    EXPECT_EQ(finish.err,
              "workcal finish: the crew Standard + Night has less working time after "
              "2026-03-09T08:00:00 than 1h within the years 100 to 9999\n");
    const WorkcalOutcome next = Do(Plus(Args("next", Db(), apart), {"--at", "2026-03-09T08:00"}));
    EXPECT_EQ(next.code, 1);
    EXPECT_EQ(next.err,
              "workcal next: the crew Standard + Night has no working time after "
              "2026-03-09T08:00:00\n");
    // For hours, no common time is an ordinary answer: it prints 0:00 and exits with 0, while
    // finish and next exit with 1.
    EXPECT_EQ(Out(Plus(Args("hours", Db(), apart), {"--from", "2026-03-09", "--to", "2026-03-16"})),
              "0:00\n");
}

TEST_F(CrewCli, ExportNamesTheEventsAfterTheCrewWithUidsOfTheirOwn) {
    const Crew crew = {{"Night", "Two shifts", "Standard"}, {3, 2, 1}, 2};
    const std::vector<std::string> period = {"--from", "2026-03-09", "--to", "2026-03-12"};
    const WorkcalOutcome exported =
        Do(Plus(Plus(Args("export", Db(), crew), period), {"-o", "crew.ics"}));
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string times =
        Out(Plus(Plus(Args("times", Db(), crew), period), {"--format", "csv"}));
    // Less one for the CSV header line.
    const size_t count = static_cast<size_t>(std::count(times.begin(), times.end(), '\n')) - 1;
    EXPECT_EQ(exported.out, "Wrote " + std::to_string(count) +
                                " working intervals of the crew \"Night + Two shifts + Standard "
                                "(at least 2 of 3)\" to crew.ics\n");
    // Two shifts exported alone over the same days, to standard output, as the source of UIDs that
    // the crew's events must not repeat.
    const std::string single = Out(
        Plus(Plus(std::vector<std::string>{"export", Db(), "Two shifts"}, period), {"-o", "-"}));

    // The file is read back with libical rather than compared as text. The component tree belongs
    // to this test until icalcomponent_free below.
    icalcomponent* root = icalparser_parse_string(FileText(m_dir.File("crew.ics")).c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(icalcomponent_count_errors(root), 0);
    // Rebuilds the times command's CSV from the events, so one comparison after the loop checks
    // count, order, starts and ends together.
    std::string read = "start,end\n";
    for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         e != nullptr; e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(e);
        const icaltimetype end = icalcomponent_get_dtend(e);
        char line[64];
        std::snprintf(line, sizeof line,
                      "%04d-%02d-%02dT%02d:%02d:%02d,%04d-%02d-%02dT%02d:%02d:%02d\n", start.year,
                      start.month, start.day, start.hour, start.minute, start.second, end.year,
                      end.month, end.day, end.hour, end.minute, end.second);
        read += line;
        EXPECT_EQ(std::string(icalcomponent_get_summary(e)),
                  "Night + Two shifts + Standard (at least 2 of 3)");
        // The sorted ids, K and the start; never a UID that one calendar's export gives.
        char uid[64];
        // The ids are sorted although the crew is given as 3, 2, 1. Its first common interval,
        // Monday 08:00 to 12:00, gets workcal-crew-1.2.3-k2-20260309T080000.
        std::snprintf(uid, sizeof uid, "workcal-crew-1.2.3-k2-%04d%02d%02dT%02d%02d%02d",
                      start.year, start.month, start.day, start.hour, start.minute, start.second);
        EXPECT_EQ(std::string(icalcomponent_get_uid(e)), uid);
        EXPECT_EQ(single.find(std::string("UID:") + uid), std::string::npos);
    }
    icalcomponent_free(root);
    EXPECT_EQ(read, times);
    EXPECT_GT(count, 3u);
}

TEST_F(CrewCli, BadUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<std::string> period = {"--from", "2026-03-09", "--to", "2026-03-10"};
    // K must lie between 1 and the crew's size, and no calendar may appear twice. Repeats are
    // found by calendar, not by spelling: "Standard" and "1" are the same one.
    const Case cases[] = {
        {Plus({"times", Db(), "Standard", "--with", "Night", "--at-least", "3"}, period),
         "--at-least 3: the crew has 2 calendars, so K is 1 to 2"},
        {Plus({"hours", Db(), "Standard", "--with", "Night", "--at-least", "0"}, period),
         "--at-least 0: the crew has 2 calendars, so K is 1 to 2"},
        {Plus({"times", Db(), "Standard", "--at-least", "2"}, period),
         "--at-least 2: the crew has 1 calendar, so K is 1"},
        {{"finish", Db(), "1", "--with", "3", "--at-least", "two", "--start", "2026-03-09",
          "--work", "1h"},
         "--at-least \"two\" is not a whole number"},
        {{"next", Db(), "Standard", "--with", "Night", "--with", "1", "--at", "2026-03-09"},
         "calendar 1 \"Standard\" is named twice in the crew (--with \"1\")"},
        {Plus({"export", Db(), "Night", "--with", "Night", "-o", "-"}, period),
         "calendar 3 \"Night\" is named twice in the crew (--with \"Night\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const WorkcalOutcome r = Do(c.args);
        EXPECT_EQ(r.code, 2);
        // The ": " before and the line end after make the message a whole one, with nothing added
        // behind it.
        EXPECT_NE(r.err.find(std::string(": ") + c.error + "\n"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // A calendar that is not there, as for the command's own CALENDAR.
    const WorkcalOutcome unknown =
        Do(Plus({"times", Db(), "Standard", "--with", "Nobody"}, period));
    // Exit 1 and not 2, since whether the name exists depends on the database.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("no calendar has the id or name \"Nobody\""), std::string::npos)
        << unknown.err;
    // --at-least 1 of the one calendar is the calendar's own answer.
    EXPECT_EQ(Out(Plus({"hours", Db(), "Standard", "--at-least", "1"}, period)),
              Out(Plus({"hours", Db(), "Standard"}, period)));
}

}  // namespace

namespace {

// Calendars with time zones combine in instants, read and written on the first one's clock.
TEST_F(CrewCli, ZonedCalendarsCombineInInstantsOnTheFirstOnesClock) {
    // Each calendar takes three steps, and the later ones name what the first creates. A failure
    // stops the test, as every check below needs both.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"new", Db(), "Machine"},
             {"week", Db(), "Machine", "--day", "mon-fri=08:00-18:00"},
             {"zone", Db(), "Machine", "Europe/Berlin"},
             {"new", Db(), "Operator"},
             {"week", Db(), "Operator", "--day", "mon-fri=09:00-17:00"},
             {"zone", Db(), "Operator", "America/New_York"}}) {
        ASSERT_EQ(Do(args).code, 0) << args[0];
    }
    // 15 March 2027: New York has switched to summer time, Berlin not yet; both work from
    // 13:00 to 17:00 UTC.
    const std::vector<std::string> day = {"--from", "2027-03-15", "--to", "2027-03-16"};
    // Berlin at UTC+1 works 07:00 to 17:00 UTC, New York at UTC-4 works 13:00 to 21:00 UTC. The
    // overlap of 13:00 to 17:00 UTC reads 14:00 to 18:00 in Berlin.
    EXPECT_EQ(Out(Plus({"times", Db(), "Machine", "--with", "Operator", "--format", "csv"}, day)),
              "start,end\n2027-03-15T14:00:00+01:00,2027-03-15T18:00:00+01:00\n");
    // The same instants with the order swapped: only the clock and the offset change.
    EXPECT_EQ(Out(Plus({"times", Db(), "Operator", "--with", "Machine", "--format", "csv"}, day)),
              "start,end\n2027-03-15T09:00:00-04:00,2027-03-15T13:00:00-04:00\n");
    EXPECT_EQ(Out(Plus({"times", Db(), "Operator", "--with", "Machine", "--format", "csv", "--utc"},
                       day)),
              "start,end\n2027-03-15T13:00:00Z,2027-03-15T17:00:00Z\n");
    // Monday to Friday, five days with 4 common hours each.
    EXPECT_EQ(Out({"hours", Db(), "Machine", "--with", "Operator", "--from", "2027-03-15", "--to",
                   "2027-03-20"}),
              "20:00\n");
    // The start is read on Berlin's clock. Four hours fit on the 15th, from 14:00 to 18:00, and
    // the fifth runs from 14:00 to 15:00 on the 16th.
    EXPECT_EQ(Out({"finish", Db(), "Machine", "--with", "Operator", "--start", "2027-03-15T08:00",
                   "--work", "5h"}),
              "2027-03-16T15:00:00+01:00\n");
    // 06:00 in New York is 10:00 UTC; the Machine is already working, but the Operator begins only
    // at 13:00 UTC.
    EXPECT_EQ(Out({"next", Db(), "Operator", "--with", "Machine", "--at", "2027-03-15T06:00"}),
              "2027-03-15T09:00:00-04:00\n");
    const std::string exported =
        Out(Plus({"export", Db(), "Machine", "--with", "Operator", "-o", "-"}, day));
    EXPECT_NE(exported.find("DTSTART;TZID=Europe/Berlin:20270315T140000"), std::string::npos)
        << exported;
    // The UID carries the start in UTC, 13:00Z, while DTSTART shows the same instant as 14:00 in
    // Berlin.
    EXPECT_NE(exported.find("-k2-20270315T130000Z"), std::string::npos) << exported;

    // A floating calendar among them is refused with the reason.
    const WorkcalOutcome mixed = Do(Plus({"times", Db(), "Machine", "--with", "Standard"}, day));
    // The command exits with 1 here, as for an unknown calendar, and not with the 2 of bad usage.
    EXPECT_EQ(mixed.code, 1);
    EXPECT_NE(mixed.err.find("has a time zone (Europe/Berlin) and calendar 1 has none"),
              std::string::npos)
        << mixed.err;
}

}  // namespace

}  // namespace workcal
