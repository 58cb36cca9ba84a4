// Whole editing sessions on a real project database, on SQLite and on the test PostgreSQL
// server: the editor opened on the database as a host opens it, days, weekdays and months
// chosen with real input, shifts typed, Apply, New, Delete, OK; then a fresh load of the database
// shows exactly the edits. Cancel after Apply writes nothing.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTablesFixture.h"
#include "support/EditorTesting.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class EditorSession : public CalendarTables {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        if (IsSkipped()) {
            return;
        }
        const std::vector<std::string> office = {"08:00-12:00", "13:00-17:00"};
        for (auto [id, name] : {std::pair{1, "Standard"}, {2, "Night"}, {3, "Early"}}) {
            AddCalendar(id, name);
            for (int day = 1; day <= 7; ++day) {
                const bool weekday = day >= 2 && day <= 6;
                AddWeekday(id, day, weekday, weekday ? office : std::vector<std::string>{});
            }
        }
    }
    // The editor on a fresh set bound to the database, shown on March 2026 (its construction
    // date), with Standard current and Night in use, as the host marks it.
    int Edit(const std::function<void(CDialogCalendar&)>& script) {
        ScopedLocalTime clock(2026, 3, 10);
        CFacilityCalendar set(&Db());
        CDialogCalendar editor(&set, nullptr);
        set.SetCurrentCalendar(1);
        set.Calendar(2).SetUsed(true);
        m_set = &set;
        const int result = RunModal(editor, [&] { script(editor); });
        m_set = nullptr;
        return result;
    }
    CCalendar& Set() { return *m_set; }

    CCalendar* m_set = nullptr;
};

TEST_P(EditorSession, EditsMadeInTheEditorAreExactlyWhatTheDatabaseHoldsAfterOk) {
    int copyId = 0;
    const int result = Edit([&](CDialogCalendar& d) {
        // Tuesday 10 and Wednesday 11 March: 07:00-15:00.
        ApplyShifts(d, {9, 10}, {"7", "3p"});
        // Saturdays: 09:00-13:00.
        ApplyShifts(d, {42 + 6}, {"9", "1p"});
        // A copy of Standard under the proposed name.
        WhenModal([] {
            auto* newCal = dynamic_cast<CDialogNewCal*>(ModalDialogs().back());
            ASSERT_NE(newCal, nullptr);
            EXPECT_EQ(TextOf(CDialogNewCalTestAccess::Name(*newCal)), "Standard  (2)");
            ClickOk(*newCal);
        });
        ClickItem(d, IDC_BUTTON_NEW);
        copyId = Set().GetCurrentCalendar();
        // Night is in use; Early goes after a Yes.
        Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), "Night"));
        MessageBoxRecorder yes(IDYES);
        ClickItem(d, IDC_BUTTON_DELETE);
        Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), "Early"));
        ClickItem(d, IDC_BUTTON_DELETE);
        EXPECT_EQ(yes.Texts(), (Strings{"You cannot delete this calendar because\nit is either a "
                                        "default calendar or it is in use.",
                                        "Are you sure you want to delete this calendar:  Early"}));
        EXPECT_EQ(Items(Editor::Calendars(d)), (Strings{"Night", "Standard", "Standard  (2)"}));
        // To June 2027 by the scroll bar and the lists; the 1st of June (a Tuesday, cell 2)
        // of Standard becomes non-working.
        Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), "Standard"));
        ClickScrollPart(Editor::Scroll(d), QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(Shown(Set()), "4/2026");
        Choose(Editor::Months(d), 5);
        Choose(Editor::Years(d), IndexOf(Editor::Years(d), "2027"));
        EXPECT_EQ(Shown(Set()), "6/2027");
        EXPECT_EQ(Editor::Scroll(d).GetScrollPos(), 12 * (2027 - 1990) + 6);
        ApplyShifts(d, {2}, {});
        ClickOk(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.Texts().front();

    CFacilityCalendar loaded(&Db());
    loaded.LoadCalendars();
    Array<int> ids;
    Array<CString> names;
    loaded.GetCalendarIds(ids, names);
    std::map<std::string, int> byName;
    for (int i = 0; i < ids.GetCount(); ++i) {
        byName[Utf8FromCString(names[i])] = ids[i];
    }
    EXPECT_EQ(byName, (std::map<std::string, int>{
                          {"Standard", 1}, {"Night", 2}, {"Early", 3}, {"Standard  (2)", copyId}}))
        << "the deleted calendar's rows stay";
    const Strings office = {"08:00-12:00", "13:00-17:00"};
    for (int id : {1, copyId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ShiftsOf(loaded, id, DataCalendar::Saturday), Strings{"09:00-13:00"});
        EXPECT_EQ(ShiftsOf(loaded, id, DataCalendar::Tuesday), office);
        EXPECT_EQ(ShiftsOf(loaded, id, DataCalendar::Sunday), Strings{});
    }
    EXPECT_EQ(ShiftsOf(loaded, 2, DataCalendar::Saturday), Strings{});
    const auto exceptions = [&](int id) {
        Array<COleDateTime> from;
        Array<COleDateTime> to;
        loaded.GetCalendarExceptionDates(id, from, to);
        Strings ranges;
        for (int i = 0; i < from.GetCount(); ++i) {
            bool working = false;
            Array<COleDateTime> starts;
            Array<COleDateTime> ends;
            loaded.GetCalendarExceptionTimes(id, working, from[i], starts, ends);
            std::string range = Utf8FromCString(from[i].Format(L"%Y-%m-%d")) + ".." +
                                Utf8FromCString(to[i].Format(L"%Y-%m-%d"));
            for (int k = 0; k < starts.GetCount(); ++k) {
                range += " " + HhMm(starts[k]) + "-" + HhMm(ends[k]);
            }
            ranges.push_back(working ? range : range + " non-working");
        }
        return ranges;
    };
    EXPECT_EQ(exceptions(1), (Strings{"2026-03-10..2026-03-11 07:00-15:00",
                                      "2027-06-01..2027-06-01 non-working"}));
    EXPECT_EQ(exceptions(copyId), (Strings{"2026-03-10..2026-03-11 07:00-15:00"}))
        << "copied before June was edited";
    EXPECT_EQ(exceptions(2), Strings{});
}

TEST_P(EditorSession, CancelAfterApplyKeepsTheChangeInMemoryAndWritesNothing) {
    const std::vector<TableRows> before = AllRows();
    bool applied = false;
    const int result = Edit([&](CDialogCalendar& d) {
        ApplyShifts(d, {9}, {"7", "3p"});
        bool working = false;
        Array<COleDateTime> from;
        Array<COleDateTime> to;
        Set().GetCalendarExceptionTimes(1, working, Day(2026, 3, 10), from, to);
        applied = working;
        ClickItem(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(applied) << "Apply changed the set in memory";
    EXPECT_EQ(AllRows(), before);
}

WORKCAL_BOTH_ENGINES(EditorSession);

}  // namespace

}  // namespace workcal
