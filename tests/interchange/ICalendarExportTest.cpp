// The export read back by libical: the events are the working intervals, named and escaped.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <set>
#include <string>
#include <vector>

#include "interchange/ICalendarExport.h"
#include "support/CalendarFixtures.h"

namespace {

// Text copies, so they outlive the libical tree they are read from. ReadEvents fills them by
// position, so the order of the fields matters.
struct Event {
    std::string start, end, uid, summary, transp, stamp;
};

// Copies the text at once, because libical returns it in a temporary buffer that later calls
// reuse. A UTC time ends in Z, a floating one does not.
std::string IcalText(icaltimetype t) {
    return icaltime_as_ical_string(t);
}

// The VEVENTs of an iCalendar text, as libical reads them; fails the test on any parser error.
std::vector<Event> ReadEvents(const std::string& text, std::string* calendarName = nullptr) {
    icalcomponent* root = icalparser_parse_string(text.c_str());
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and a null tree leaves the function below.
    EXPECT_NE(root, nullptr);
    std::vector<Event> events;
    if (root == nullptr) {
        return events;
    }
    // The parser does not stop at a bad line but leaves an error in the tree, so a non-null root
    // alone proves little.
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
        // Floating means neither a zone nor UTC: 08:00 is 08:00 on the reader's own clock.
        EXPECT_TRUE(start.zone == nullptr && !icaltime_is_utc(start)) << "floating start";
        EXPECT_TRUE(end.zone == nullptr && !icaltime_is_utc(end)) << "floating end";
        icalproperty* transp = icalcomponent_get_first_property(e, ICAL_TRANSP_PROPERTY);
        events.push_back({IcalText(start), IcalText(end), icalcomponent_get_uid(e),
                          icalcomponent_get_summary(e),
                          transp != nullptr ? icalproperty_get_value_as_string(transp) : "",
                          IcalText(icalcomponent_get_dtstamp(e))});
    }
    // Only after the loop, because the strings copied there belong to this tree.
    icalcomponent_free(root);
    return events;
}

// Gives the same form as IcalText does for a floating time, such as 20260309T080000, so both can
// be compared as text.
std::string Basic(const COleDateTime& t) {
    return Utf8FromCString(t.Format(L"%Y%m%dT%H%M%S"));
}

class ICalendarExport : public testing::Test {
protected:
    // Runs before each test on a new fixture, so a test may rename a calendar without touching the
    // others. In calendar 1 the exception from 0:00 to 0:00 makes Wednesday 11 March a free day,
    // and the next one gives Saturday 14 March the hours 9:00 to 13:00.
    void SetUp() override {
        m_set.AddNewCalendar(1, L"Office", false);
        AddOfficeWeek(m_set, 1);
        m_set.SetCalendarException(1, Day(2026, 3, 11), Day(2026, 3, 11), At(0), At(0));
        m_set.SetCalendarException(1, Day(2026, 3, 14), Day(2026, 3, 14), At(9), At(13));
        m_set.AddNewCalendar(2, L"Night", false);
        // Each night is two shifts that meet at midnight. The end At(0) of the late one is the end
        // of the day, so Monday 22:00 to 24:00 runs on into Tuesday 0:00 to 6:00.
        for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
            m_set.SetCalendarShift(2, static_cast<DataCalendar::WeekDay>(d), At(0), At(6));
            m_set.SetCalendarShift(2, static_cast<DataCalendar::WeekDay>(d), At(22), At(0));
        }
    }
    CCalendar m_set;
};

// 1 January 2027 00:00 UTC.
constexpr std::time_t kStamp = 1798761600;

TEST_F(ICalendarExport, EventsAreExactlyTheWorkingTimeList) {
    struct Case {
        const char* name;
        int id;
        COleDateTime from, to;
    };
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
        // The list is flat: start, end, start, end. The export is flattened the same way below, so
        // one comparison covers the number of events, their order and both times.
        for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
            expected.push_back(Basic(n->m_value));
        }
        std::vector<std::string> exported;
        std::set<std::string> uids;
        // The case with nothing worked still has to give a text that libical can parse, with no
        // events in it.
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
        // Two times per event, so half the list is the number of events; a repeated UID would make
        // the set smaller.
        EXPECT_EQ(uids.size(), exported.size() / 2) << "a UID of its own per event";
    }
}

TEST_F(ICalendarExport, TheNightShiftIsOneEventAcrossMidnight) {
    // Monday's late shift and Tuesday's 0:00 to 6:00 become one event. Tuesday's own late shift
    // begins after the period's end at 12:00, so two events remain.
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
    // A longer period and a stamp one hour later: neither may enter the UID, or the same interval
    // would look like a new event.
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
    // Comma, semicolon and backslash get a backslash in the file, and the C++ literals double each
    // one. The Japanese name has 40 characters of three octets, 120 in all, so its line must be
    // folded between characters.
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
            // Must stop the test: with npos, the step at the end of the loop would wrap round to 1
            // and the loop would not end.
            ASSERT_NE(crlf, std::string::npos) << "every line ends with CRLF";
            const std::string line = text.substr(at, crlf - at);
            EXPECT_LE(line.size(), 75u) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos);
            if (!line.empty() && line[0] == ' ') {
                ASSERT_GT(line.size(), 1u);
                // The later bytes of a UTF-8 character have the top bits 10 and give 0x80 here. A
                // first byte such as 0xE6 gives 0xC0 and passes.
                EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "cut in a character";
                unfolded += line.substr(1);
            } else {
                // The line break before each logical line lets the search below match a whole
                // SUMMARY line and not a part of one.
                unfolded += "\n" + line;
            }
            at = crlf + 2;
        }
        EXPECT_NE(unfolded.find("\nSUMMARY:" + std::string(c.escaped) + "\n"), std::string::npos)
            << unfolded;
        std::string calendarName;
        const auto events = ReadEvents(text, &calendarName);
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
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY)) {
        // Read through libical and not searched for in the raw text, where a fold could split the
        // phrases looked for below.
        if (std::string(icalproperty_get_x_name(p)) == "X-WR-CALDESC") {
            description = icalproperty_get_x(p);
        }
    }
    icalcomponent_free(root);
    EXPECT_NE(description.find("floating local times"), std::string::npos) << description;
    EXPECT_NE(description.find("no time zone"), std::string::npos) << description;
    EXPECT_EQ(text.find("TZID"), std::string::npos);
}

TEST_F(ICalendarExport, AnUnknownCalendarGivesNothing) {
    // An empty string, unlike a known calendar with nothing worked, which still gives a calendar
    // text.
    EXPECT_EQ(WorkingTimeAsICalendar(m_set, 99, Day(2026, 3, 9), Day(2026, 3, 10), kStamp), "");
}

}  // namespace
