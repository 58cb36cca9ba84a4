// The export read back by libical: the events are the working intervals, named and escaped.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "interchange/ICalendarExport.h"
#include "support/CalendarFixtures.h"

namespace workcal {

namespace {

// One VEVENT flattened to text. Start and end use the form that Basic writes, so they compare as
// plain strings; the stamp carries a trailing Z because DTSTAMP is in UTC.
struct Event {
    std::string start, end, uid, summary, transp, stamp;
};

// libical hands out a pointer into a ring of temporary buffers that later calls reuse, so the text
// is copied into a std::string at once.
std::string IcalText(icaltimetype t) {
    return icaltime_as_ical_string(t);
}

// The VEVENTs of an iCalendar text, as libical reads them; fails the test on any parser error.
std::vector<Event> ReadEvents(const std::string& text, std::string* calendarName = nullptr) {
    // The caller owns the parsed tree, and the strings read from it below belong to that tree.
    // They must be copied before icalcomponent_free.
    icalcomponent* root = icalparser_parse_string(text.c_str());
    // ASSERT macros need a function returning void, so a failed parse is recorded with EXPECT and
    // the function then leaves by hand with an empty list.
    EXPECT_NE(root, nullptr);
    std::vector<Event> events;
    if (root == nullptr) {
        return events;
    }
    // A malformed line does not make the parser return null: libical keeps it in the tree as an
    // error property. Without this count a half-read file would pass as good.
    EXPECT_EQ(icalcomponent_count_errors(root), 0) << text;
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY)) {
        if (calendarName != nullptr && std::string(icalproperty_get_x_name(p)) == "X-WR-CALNAME") {
            *calendarName = icalproperty_get_x(p);
        }
    }
    for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         e != nullptr; e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(e);
        const icaltimetype end = icalcomponent_get_dtend(e);
        // Floating means neither a zone nor UTC. Text from a calendar with a time zone would fail
        // here, which is why the zoned test below walks the tree itself.
        EXPECT_TRUE(start.zone == nullptr && !icaltime_is_utc(start)) << "floating start";
        EXPECT_TRUE(end.zone == nullptr && !icaltime_is_utc(end)) << "floating end";
        icalproperty* transp = icalcomponent_get_first_property(e, ICAL_TRANSP_PROPERTY);
        // An event without TRANSP yields an empty string, so the caller's comparison with OPAQUE
        // fails cleanly instead of building a string from a null pointer.
        events.push_back({IcalText(start), IcalText(end), icalcomponent_get_uid(e),
                          icalcomponent_get_summary(e),
                          transp != nullptr ? icalproperty_get_value_as_string(transp) : "",
                          IcalText(icalcomponent_get_dtstamp(e))});
    }
    icalcomponent_free(root);
    return events;
}

// Gives the form libical uses for a floating time, without a Z: 9 March 2026 08:00 becomes
// 20260309T080000.
std::string Basic(const COleDateTime& t) {
    return Utf8FromCString(t.Format(L"%Y%m%dT%H%M%S"));
}

class ICalendarExport : public testing::Test {
protected:
    // Calendar 1 has the office week with two exceptions: Wednesday 11 March is made free by an
    // equal start and end, and Saturday 14 March is worked from 09:00 to 13:00. Calendar 2 has the
    // night shifts.
    void SetUp() override {
        m_set.AddNewCalendar(1, L"Office", false);
        AddOfficeWeek(m_set, 1);
        m_set.SetCalendarException(1, Day(2026, 3, 11), Day(2026, 3, 11), At(0), At(0));
        m_set.SetCalendarException(1, Day(2026, 3, 14), Day(2026, 3, 14), At(9), At(13));
        m_set.AddNewCalendar(2, L"Night", false);
        for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
            m_set.SetCalendarShift(2, static_cast<DataCalendar::WeekDay>(d), At(0), At(6));
            // An end of 00:00 means midnight at the close of the day. Monday's 22:00-00:00
            // therefore touches Tuesday's 00:00-06:00, and the two must come out as one interval.
            m_set.SetCalendarShift(2, static_cast<DataCalendar::WeekDay>(d), At(22), At(0));
        }
    }
    CCalendar m_set;
};

// 1 January 2027 00:00 UTC.
constexpr std::time_t kStamp = 1798761600;

// The expected values come from GetCalendarTimeList rather than from literals, so the export is
// held to whatever the calendar itself reports for the same range.
TEST_F(ICalendarExport, EventsAreExactlyTheWorkingTimeList) {
    struct Case {
        const char* name;
        int id;
        COleDateTime from, to;
    };
    // The ranges put the borders in awkward places: 10:00 and 15:30 fall inside office shifts,
    // Sunday 23:00 lies before the first night shift, and Thursday 00:00 falls where a night shift
    // runs on past the range. On Sunday 15 March both lists are empty and the event loop does not
    // run.
    const Case cases[] = {
        {"office week with a free day and a Saturday", 1, Day(2026, 3, 9), Day(2026, 3, 16)},
        {"cut inside shifts", 1, Day(2026, 3, 9, 10), Day(2026, 3, 10, 15, 30)},
        {"night shifts joined across midnight", 2, Day(2026, 3, 8, 23), Day(2026, 3, 12)},
        {"nothing worked", 1, Day(2026, 3, 15), Day(2026, 3, 15, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List<COleDateTime> times;
        m_set.GetCalendarTimeList(c.id, c.from, c.to, times);
        std::vector<std::string> expected;
        // The list is flat, with starts and ends in turn. The exported events are flattened in the
        // same way below, so one vector comparison checks times, order and number together.
        for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
            expected.push_back(Basic(n->m_value));
        }
        std::vector<std::string> exported;
        std::set<std::string> uids;
        for (const Event& e :
             ReadEvents(WorkingTimeAsICalendar(m_set, c.id, c.from, c.to, kStamp))) {
            exported.push_back(e.start);
            exported.push_back(e.end);
            uids.insert(e.uid);
            EXPECT_EQ(e.summary, c.id == 1 ? "Office" : "Night");
            EXPECT_EQ(e.transp, "OPAQUE");
            EXPECT_EQ(e.stamp, "20270101T000000Z");
        }
        EXPECT_EQ(exported, expected);
        // Two entries were pushed per event, so half the size is the number of events. The set
        // drops repeats, and a shared UID would make it smaller.
        EXPECT_EQ(uids.size(), exported.size() / 2) << "a UID of its own per event";
    }
}

// From Monday 00:00 to Tuesday 12:00 three stored shifts apply: Monday 00:00-06:00, Monday
// 22:00-00:00 and Tuesday 00:00-06:00. The last two meet at midnight, which leaves two events.
TEST_F(ICalendarExport, TheNightShiftIsOneEventAcrossMidnight) {
    const auto events =
        ReadEvents(WorkingTimeAsICalendar(m_set, 2, Day(2026, 3, 9), Day(2026, 3, 10, 12), kStamp));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].start, "20260309T000000");
    EXPECT_EQ(events[0].end, "20260309T060000");
    EXPECT_EQ(events[1].start, "20260309T220000");
    EXPECT_EQ(events[1].end, "20260310T060000");
}

TEST_F(ICalendarExport, UidsStayForTheSameCalendarAndStart) {
    const auto first =
        ReadEvents(WorkingTimeAsICalendar(m_set, 1, Day(2026, 3, 9), Day(2026, 3, 10), kStamp));
    // The second export starts a week earlier and is stamped an hour later. A UID built from the
    // event's position, the range or the stamp would differ between the two and fail the lookup
    // below.
    const auto longer = ReadEvents(
        WorkingTimeAsICalendar(m_set, 1, Day(2026, 3, 2), Day(2026, 3, 10), kStamp + 3600));
    ASSERT_EQ(first.size(), 2u);
    std::set<std::string> longerUids;
    for (const Event& e : longer) {
        longerUids.insert(e.uid);
    }
    for (const Event& e : first) {
        EXPECT_EQ(longerUids.count(e.uid), 1u) << e.uid;
    }
    EXPECT_EQ(first[0].uid, WorkingIntervalUid(1, Day(2026, 3, 9, 8)));
    // The same text from one version to the next: calendar programs match events by it.
    EXPECT_EQ(WorkingIntervalUid(1, Day(2026, 3, 9, 8)), "workcal-1-20260309T080000");
    // Starts 30 seconds apart need different UIDs, so the seconds must be part of the text. The
    // two checks after this ask the same of the calendar id and the hour.
    EXPECT_NE(WorkingIntervalUid(1, Day(2026, 3, 9, 8)),
              WorkingIntervalUid(1, COleDateTime(2026, 3, 9, 8, 0, 30)));
    EXPECT_NE(WorkingIntervalUid(1, Day(2026, 3, 9, 8)), WorkingIntervalUid(2, Day(2026, 3, 9, 8)));
    EXPECT_NE(WorkingIntervalUid(1, Day(2026, 3, 9, 8)),
              WorkingIntervalUid(1, Day(2026, 3, 9, 13)));
}

TEST_F(ICalendarExport, NamesAreEscapedAndLinesFoldedWithinSeventyFiveOctets) {
    struct Case {
        const char* name;
        const char* escaped;  // as it must stand in the SUMMARY line, unfolded
    };
    // Comma, semicolon and backslash gain a backslash in the file; letters outside ASCII stay as
    // they are. The Japanese name has 40 characters of three octets, 120 in all, so its line has
    // to be folded, and a fold counted in octets alone could fall inside a character.
    const Case cases[] = {
        {"Early, late; and \\ night", "Early\\, late\\; and \\\\ night"},
        {"Schicht früh – Größe", "Schicht früh – Größe"},
        {"日本語の勤務時間日本語の勤務時間日本語の勤務時間日本語の勤務時間日本語の勤務時間",
         "日本語の勤務時間日本語の勤務時間日本語の勤務時間日本語の勤務時間日本語の勤務時間"},
        {"A very long calendar name, with commas, that cannot fit on one line of the file at all",
         "A very long calendar name\\, with commas\\, that cannot fit on one line of the file at "
         "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_set.Calendar(1).SetName(CStringFromUtf8(c.name));
        const std::string text =
            WorkingTimeAsICalendar(m_set, 1, Day(2026, 3, 9), Day(2026, 3, 9, 12), kStamp);
        // Physical lines: CRLF each, at most 75 octets, a continuation begins with one blank and
        // no line is cut inside a UTF-8 character.
        std::string unfolded;
        size_t at = 0;
        while (at < text.size()) {
            const size_t crlf = text.find("\r\n", at);
            // The loop must stop here when no CRLF is left: npos + 2 wraps round to 1, and the
            // scan would start again near the beginning of the text.
            ASSERT_NE(crlf, std::string::npos) << "every line ends with CRLF";
            const std::string line = text.substr(at, crlf - at);
            EXPECT_LE(line.size(), 75u) << line;
            // The search above looks for the pair CRLF, so a line feed standing alone would remain
            // inside the line and shows up here.
            EXPECT_EQ(line.find('\n'), std::string::npos);
            if (!line.empty() && line[0] == ' ') {
                ASSERT_GT(line.size(), 1u);
                // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives
                // 0x80. A character stored as E6 97 A5 and cut after its first byte would leave 97
                // at the start of the next line, and 97 & C0 is 80.
                EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "cut in a character";
                unfolded += line.substr(1);
            } else {
                // The newline goes in front of each logical line, and continuations are appended
                // without one. A property is thus enclosed by newlines once the next one has been
                // added.
                unfolded += "\n" + line;
            }
            at = crlf + 2;
        }
        // The newlines on both sides anchor the match to the whole property, so a name that was
        // cut short or had text added would not be found.
        EXPECT_NE(unfolded.find("\nSUMMARY:" + std::string(c.escaped) + "\n"), std::string::npos)
            << unfolded;
        std::string calendarName;
        const auto events = ReadEvents(text, &calendarName);
        // The range ends at 12:00, before the second office shift of the day, so a single event
        // carries the name. It must come back unescaped and unfolded, equal to what was set.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].summary, c.name);
        EXPECT_EQ(calendarName, c.name);
    }
}

TEST_F(ICalendarExport, TheFileSaysItsTimesAreFloating) {
    const std::string text =
        WorkingTimeAsICalendar(m_set, 1, Day(2026, 3, 9), Day(2026, 3, 10), kStamp);
    EXPECT_NE(text.find("X-WR-CALNAME:Office\r\n"), std::string::npos);
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr);
    std::string description;
    // ReadEvents passes on the calendar's name but not its description, so the properties are
    // walked again here.
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY)) {
        if (std::string(icalproperty_get_x_name(p)) == "X-WR-CALDESC") {
            description = icalproperty_get_x(p);
        }
    }
    icalcomponent_free(root);
    EXPECT_NE(description.find("floating local times"), std::string::npos) << description;
    EXPECT_NE(description.find("no time zone"), std::string::npos) << description;
    // The text is searched as a whole, which rules out a TZID parameter on a time as well as a
    // VTIMEZONE component, since that must contain a TZID property.
    EXPECT_EQ(text.find("TZID"), std::string::npos);
}

// An unknown id gives an empty string, not a VCALENDAR without events. A caller can therefore tell
// it from a known calendar with nothing worked.
TEST_F(ICalendarExport, AnUnknownCalendarGivesNothing) {
    EXPECT_EQ(WorkingTimeAsICalendar(m_set, 99, Day(2026, 3, 9), Day(2026, 3, 10), kStamp), "");
}

// A zoned calendar's export read back by libical with the file's own VTIMEZONE (which libical
// expands itself, sharing nothing with the zone tables): every event is the very interval in
// instants, across both switches of the year, also an interval that ends in the hour the clocks
// repeat (written in UTC, as its wall-clock time would mean the earlier instant).
TEST_F(ICalendarExport, AZonedCalendarsEventsReadBackAsTheSameInstants) {
    struct Case {
        const char* zone;
        int year;
    };
    // The zones differ in kind: Berlin switches by a full hour, St. John's has an offset with a
    // half hour, Lord Howe shifts its clocks by 30 minutes, Kolkata does not switch, and Apia left
    // out 30 December 2011 altogether.
    for (const Case& c : {Case{"Europe/Berlin", 2027}, Case{"America/St_Johns", 2026},
                          Case{"Australia/Lord_Howe", 2027}, Case{"Asia/Kolkata", 2027},
                          Case{"Pacific/Apia", 2011}}) {
        SCOPED_TRACE(c.zone);
        ASSERT_TRUE(m_set.SetCalendarTimeZone(2, c.zone));
        // Night shifts, and on the first and the last Sunday of every month an early shift
        // 01:00-02:30, which starts or ends in the repeated hour of the nights the clocks go back.
        for (int month = 1; month <= 12; ++month) {
            const COleDateTime first = Day(c.year, month, 1);
            // GetDayOfWeek counts Sunday as 1. Friday 1 January 2027 gives (8 - 6) % 7 = 2 and so
            // 3 January; a Sunday gives 7 % 7 = 0 and stays.
            const COleDateTime firstSunday =
                first + COleDateTimeSpan((8 - first.GetDayOfWeek()) % 7, 0, 0, 0);
            m_set.SetCalendarException(2, firstSunday, firstSunday, At(1), At(2, 30));
            // The last day is the first of the next month less one day. For December month / 12 is
            // 1 and month % 12 + 1 is 1, which leads to 1 January of the following year.
            const COleDateTime last =
                Day(c.year + month / 12, month % 12 + 1, 1) - COleDateTimeSpan(1, 0, 0, 0);
            // Steps back to Sunday: Friday 31 December 2027 gives (6 + 6) % 7 = 5 and so 26
            // December, while Sunday 31 October gives 0.
            const COleDateTime sunday =
                last - COleDateTimeSpan((last.GetDayOfWeek() + 6) % 7, 0, 0, 0);
            m_set.SetCalendarException(2, sunday, sunday, At(1), At(2, 30));
        }
        const std::chrono::sys_seconds from = *m_set.InstantOf(2, Day(c.year, 1, 1));
        const std::chrono::sys_seconds to = *m_set.InstantOf(2, Day(c.year + 1, 1, 1));
        std::vector<InstantInterval> intervals;
        // These intervals are the reference. They are taken over the same instants as the export
        // but never pass through iCalendar text.
        m_set.GetWorkingIntervals(2, from, to, intervals);
        const std::string text = WorkingTimeAsICalendar(m_set, 2, from, to, kStamp);

        icalcomponent* root = icalparser_parse_string(text.c_str());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(icalcomponent_count_errors(root), 0);
        icalcomponent* vtimezone =
            icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT);
        ASSERT_NE(vtimezone, nullptr);
        icaltimezone* zone = icaltimezone_new();
        // The zone takes ownership of the component it is given. It gets a clone because the
        // original still belongs to root, and both are freed at the end of the loop.
        ASSERT_TRUE(icaltimezone_set_component(zone, icalcomponent_new_clone(vtimezone)));
        EXPECT_EQ(std::string(icaltimezone_get_tzid(zone)), c.zone);
        std::vector<InstantInterval> read;
        std::set<std::string> uids;
        int inUtc = 0;
        // Turns a DTSTART or DTEND into an instant. With a TZID the wall-clock time is converted
        // by the rules of the file's own VTIMEZONE; without one the value has to be UTC, because
        // icaltime_as_timet applies no offset.
        auto instantOf = [&](icalproperty* p, icaltimetype t) {
            icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            if (tzid == nullptr) {
                EXPECT_TRUE(icaltime_is_utc(t));
                ++inUtc;
                return std::chrono::sys_seconds{std::chrono::seconds{icaltime_as_timet(t)}};
            }
            EXPECT_EQ(std::string(icalparameter_get_tzid(tzid)), c.zone);
            return std::chrono::sys_seconds{
                std::chrono::seconds{icaltime_as_timet_with_zone(t, zone)}};
        };
        for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
             e != nullptr; e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
            // The property itself is fetched, not just its time, because the TZID parameter that
            // instantOf examines is attached to the property.
            icalproperty* start = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
            icalproperty* end = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY);
            read.push_back({instantOf(start, icalproperty_get_dtstart(start)),
                            instantOf(end, icalproperty_get_dtend(end))});
            uids.insert(icalcomponent_get_uid(e));
        }
        // Equal sizes must be certain before the loop, which uses one index for both vectors.
        ASSERT_EQ(read.size(), intervals.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i], intervals[i]) << i;
        }
        EXPECT_EQ(uids.size(), intervals.size());
        if (std::string(c.zone) == "Europe/Berlin") {
            // Berlin's clocks go back from 03:00 to 02:00 that night, so 02:30 occurs twice and
            // needs UTC to be unambiguous. The start at 01:00 occurs once and keeps its TZID,
            // which leaves a count of one.
            EXPECT_EQ(inUtc, 1) << "the early shift of 31 October ends in the repeated hour";
            EXPECT_NE(text.find("X-WR-TIMEZONE:Europe/Berlin\r\n"), std::string::npos);
        }
        // The argument 1 frees the zone structure as well as the cloned component it holds.
        icaltimezone_free(zone, 1);
        icalcomponent_free(root);
    }
}

}  // namespace

}  // namespace workcal
