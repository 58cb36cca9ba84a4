// workcal edit follows what another program commits while the editor is open, on the real
// dialogs offscreen and a real database (SQLite and the test PostgreSQL server): a calendar the
// editor did not change is taken in within a second, the selection kept; one it changed too is
// asked about once the editor is idle (Take theirs, Keep mine); a deleted one leaves the list,
// and one it changed is offered to be kept.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include <chrono>

#include "dialogs/ChoiceBox.h"
#include "host/EditSession.h"
#include "host/EditorFollower.h"
#include "persistence/CalendarRevisions.h"
#include "persistence/CalendarTimeZoneRows.h"
#include "platform/Clock.h"
#include "platform/dao/DatabaseAccess.h"
#include "support/CalendarTablesFixture.h"
#include "support/EditorTesting.h"

namespace workcal {

namespace {

using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The choice box the follower shows, answered by `answer` once it is shown; its text kept.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int answer) : m_answer(answer) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (ModalDialogs().empty()) {
                return;
            }
            auto* box = dynamic_cast<CChoiceBox*>(ModalDialogs().back());
            if (box == nullptr || box->m_hWnd == nullptr || !box->m_hWnd->isVisible() ||
                box == m_answered) {
                return;
            }
            m_answered = box;
            m_texts.push_back(Utf8FromCString(box->Text()));
            ClickItem(*box, m_answer);
        });
        m_poll.start();
    }
    const Strings& Texts() const { return m_texts; }

private:
    int m_answer;
    QTimer m_poll;
    CChoiceBox* m_answered = nullptr;
    Strings m_texts;
};

void ChooseCalendar(CDialogCalendar& d, const std::string& name) {
    Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), name));
}

class EditorFollow : public CalendarTables {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        if (IsSkipped()) {
            return;
        }
        for (auto [id, name] : {std::pair{1, "One"}, {2, "Two"}, {3, "Three"}}) {
            AddCalendar(id, name);
            for (int day = 2; day <= 6; ++day) {
                AddWeekday(id, day, true, {"08:00-12:00"});
            }
        }
        ASSERT_TRUE(CreateCalendarTimeZoneTable(Db()));  // as init makes it
        ASSERT_TRUE(AddChangeNotices(Db()));
        m_other = Database().Connect();
    }
    // Another program commits `sql` and notes when.
    void TheyCommit(const std::vector<std::string>& statements) {
        m_other->BeginTrans();
        for (const std::string& sql : statements) {
            dao::Run(*m_other, sql);
        }
        m_other->CommitTrans();
        m_committed = Clock::now();
    }
    void TheySetTuesday(int id, const std::string& from, const std::string& to) {
        TheyCommit({"UPDATE CalendarWorkingTimeSummary SET FromTime1 = " + Time(from) +
                    ", ToTime1 = " + Time(to) +
                    " WHERE DayOfWeek = 3 AND CalendarID = " + std::to_string(id)});
    }
    // The session as workcal edit runs it: the watch started before the load, March 2026, One
    // shown; `script` acts in the editor.
    EditSessionEnd Session(const std::function<void(CDialogCalendar&)>& script) {
        ScopedLocalTime clock(2026, 3, 10);
        CEditedCalendars set(&Db());
        CBackgroundCalendarWatch watch;
        EXPECT_TRUE(watch.Start(Database().Name()));
        CEditorFollower follower(set, watch);
        CDialogCalendar editor(&set, nullptr);
        set.SetCurrentCalendar(1);
        m_set = &set;
        ModalWatchdog watchdog(60000);
        WhenModal([&] { script(editor); });
        const EditSessionEnd end = RunEditSession(set, editor, &follower);
        m_set = nullptr;
        return end;
    }
    // Waits at most a second from the last commit until `condition` holds.
    bool WithinASecond(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition,
                               static_cast<int>(std::max(1LL, 1000 - MsSince(m_committed)))) &&
               MsSince(m_committed) < 1000;
    }
    Strings Tuesday(int id) { return ShiftsOf(*m_set, id, 3); }
    Strings StoredTuesday(int id) {
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        return ShiftsOf(fresh, id, 3);
    }
    bool StoredCalendar(int id) {
        return !Database()
                    .Rows("SELECT CalendarID FROM CalendarSummary WHERE CalendarID = " +
                          std::to_string(id))
                    .empty();
    }
    static bool ABoxIsOpen() {
        return !ModalDialogs().empty() && dynamic_cast<CChoiceBox*>(ModalDialogs().back());
    }

    std::unique_ptr<CDaoDatabase> m_other;
    Clock::time_point m_committed;
    CEditedCalendars* m_set = nullptr;
};

TEST_P(EditorFollow, ACalendarThisEditorDidNotChangeIsTakenInWithinASecondKeepingTheSelection) {
    const EditSessionEnd end = Session([&](CDialogCalendar& d) {
        ClickGrid(Editor::Canvas(d), 9);  // Tuesday 10 March
        ASSERT_TRUE(WaitUntil([&] { return Editor::From(d, 0).IsWindowEnabled(); }));
        EXPECT_TRUE(WaitUntil([&] { return TextOf(Editor::From(d, 0)) == "8:00:00 AM"; }));
        PaintCounter paints(Editor::Canvas(d).m_hWnd);
        TheySetTuesday(1, "09:00", "13:00");
        TheyCommit({"UPDATE CalendarSummary SET CalendarName = 'Deux' WHERE CalendarID = 2",
                    "INSERT INTO CalendarSummary VALUES (4, 'Four')"});
        EXPECT_TRUE(WithinASecond([&] {
            return Tuesday(1) == Strings{"09:00-13:00"} &&
                   IndexOf(Editor::Calendars(d), "Deux") >= 0 &&
                   IndexOf(Editor::Calendars(d), "Four") >= 0;
        })) << MsSince(m_committed)
            << " ms";
        EXPECT_EQ(Items(Editor::Calendars(d)), (Strings{"Deux", "Four", "One", "Three"}));
        EXPECT_EQ(Selected(Editor::Calendars(d)), "One");
        EXPECT_EQ(m_set->GetCurrentCalendar(), 1);
        EXPECT_TRUE(m_set->Calendar(1).Grid(9).IsSelected());
        // The boxes showed the selection untouched, so they show it as it is now.
        EXPECT_TRUE(WaitUntil([&] { return TextOf(Editor::From(d, 0)) == "9:00:00 AM"; }));
        EXPECT_TRUE(WaitUntil([&] { return paints.Count() > 0; }));
        EXPECT_FALSE(ABoxIsOpen());
        ClickOk(d);
    });
    EXPECT_EQ(end.kind, EditSessionEnd::Kind::saved);
    EXPECT_FALSE(end.failed) << end.failure;  // their commit is the new baseline: no conflict
    EXPECT_EQ(StoredTuesday(1), Strings{"09:00-13:00"});
    EXPECT_EQ(CalendarRows(),
              (TableRows{{"1", "One"}, {"2", "Deux"}, {"3", "Three"}, {"4", "Four"}}));
}

// Calendars changed here and there: the box waits while the New Calendar dialog is open and
// while a time box holds what is being typed, then names them all (committed one by one) once.
TEST_P(EditorFollow, ACalendarChangedHereAndThereIsAskedAboutOnceTheEditorIsIdle) {
    struct Case {
        int answer;
        Strings stored;     // Tuesday of One after OK
        Strings storedTwo;  // of Two
    };
    for (const Case& c : {Case{kChoiceTakeTheirsNow, {"09:00-13:00"}, {"09:30-13:30"}},
                          Case{kChoiceKeepMine, {"07:00-11:00"}, {"06:00-10:00"}}}) {
        SCOPED_TRACE(c.answer == kChoiceKeepMine ? "Keep mine" : "Take theirs");
        TheySetTuesday(1, "08:00", "12:00");
        TheySetTuesday(2, "08:00", "12:00");
        BoxAnswerer answerer(c.answer);
        const EditSessionEnd end = Session([&](CDialogCalendar& d) {
            ChooseCalendar(d, "Two");
            ApplyShifts(d, {42 + 2}, {"6", "10"});  // Two's Tuesdays
            ChooseCalendar(d, "One");
            ApplyShifts(d, {42 + 2}, {"7", "11"});  // One's Tuesdays
            ASSERT_EQ(Tuesday(1), Strings{"07:00-11:00"});
            // A message box open: nothing is taken in until it is closed.
            const Strings threeBefore = ShiftsOf(*m_set, 3, 3);
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(WaitUntil(
                    [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
                TheySetTuesday(3, "11:00", "15:00");
                QTest::qWait(600);
                EXPECT_EQ(ShiftsOf(*m_set, 3, 3), threeBefore);
                QApplication::activeModalWidget()->close();
            });
            QMessageBox::information(d.m_hWnd, "Note", "A message of the editor's own");
            EXPECT_TRUE(
                WaitUntil([&] { return ShiftsOf(*m_set, 3, 3) == Strings{"11:00-15:00"}; }));
            // The New Calendar dialog open: nothing is taken in.
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(WaitUntil([] {
                    return !ModalDialogs().empty() &&
                           dynamic_cast<CDialogNewCal*>(ModalDialogs().back()) != nullptr;
                }));
                const Strings before = ShiftsOf(*m_set, 3, 3);
                TheySetTuesday(3, c.answer == kChoiceKeepMine ? "10:30" : "10:00", "14:00");
                QTest::qWait(600);
                EXPECT_EQ(ShiftsOf(*m_set, 3, 3), before);
                ModalDialogs().back()->EndDialog(IDCANCEL);
            });
            ClickItem(d, IDC_BUTTON_NEW);
            const Strings three = {c.answer == kChoiceKeepMine ? "10:30-14:00" : "10:00-14:00"};
            EXPECT_TRUE(WaitUntil([&] { return ShiftsOf(*m_set, 3, 3) == three; }));
            // A time being typed: the box waits until it is parsed.
            ClickGrid(Editor::Canvas(d), 9);
            ASSERT_TRUE(WaitUntil([&] { return Editor::From(d, 0).IsWindowEnabled(); }));
            QApplication::setActiveWindow(d.m_hWnd->window());  // as a click on it does
            QTest::mouseClick(Editor::From(d, 1).m_hWnd, Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(WaitUntil([&] { return m_set->IsFromBoxInFocus(1); }));
            QTest::keyClicks(Editor::From(d, 1).m_hWnd, "3");
            ASSERT_TRUE(d.IsTypingATime());
            TheySetTuesday(1, "09:00", "13:00");
            QTest::qWait(300);
            TheySetTuesday(2, "09:30", "13:30");
            QTest::qWait(600);
            EXPECT_TRUE(answerer.Texts().empty());
            EXPECT_EQ(Tuesday(1), Strings{"07:00-11:00"});
            QTest::keyClick(Editor::From(d, 1).m_hWnd, Qt::Key_Tab);
            ASSERT_TRUE(WaitUntil([&] { return answerer.Texts().size() == 1; }));
            EXPECT_NE(answerer.Texts()[0].find("\n\n\"One\" and \"Two\"\n\n"), std::string::npos)
                << answerer.Texts()[0];
            EXPECT_EQ(Tuesday(1), c.answer == kChoiceKeepMine ? Strings{"07:00-11:00"}
                                                              : Strings{"09:00-13:00"});
            EXPECT_EQ(Tuesday(2), c.storedTwo);
            QTest::qWait(200);
            EXPECT_EQ(answerer.Texts().size(), 1u);  // asked once
            ClickOk(d);
        });
        EXPECT_EQ(end.kind, EditSessionEnd::Kind::saved);
        EXPECT_FALSE(end.failed) << end.failure;  // no conflict box at OK
        EXPECT_EQ(StoredTuesday(1), c.stored);
        EXPECT_EQ(StoredTuesday(2), c.storedTwo);
        EXPECT_EQ(StoredTuesday(3),
                  (Strings{c.answer == kChoiceKeepMine ? "10:30-14:00" : "10:00-14:00"}));
    }
}

TEST_P(EditorFollow, ADeletedCalendarLeavesTheListAndOneThisEditorChangedIsOfferedToBeKept) {
    for (const int answer : {kChoiceKeepMine, kChoiceLetItGo}) {
        SCOPED_TRACE(answer == kChoiceKeepMine ? "Keep mine" : "Let it go");
        if (!StoredCalendar(1)) {
            AddCalendar(1, "One");
        }
        m_messages.Clear();
        BoxAnswerer answerer(answer);
        const EditSessionEnd end = Session([&](CDialogCalendar& d) {
            ChooseCalendar(d, "Two");
            // Two's Tuesdays changed here (to other times in each round)
            ApplyShifts(d, {42 + 2}, {answer == kChoiceKeepMine ? "7" : "6", "11"});
            ChooseCalendar(d, "One");
            TheyCommit({"DELETE FROM CalendarWorkingTimeSummary WHERE CalendarID IN (1, 2)",
                        "DELETE FROM CalendarSummary WHERE CalendarID IN (1, 2)"});
            EXPECT_TRUE(WithinASecond([&] { return IndexOf(Editor::Calendars(d), "One") < 0; }));
            EXPECT_NE(m_set->GetCurrentCalendar(), 1);
            ASSERT_TRUE(WaitUntil([&] { return answerer.Texts().size() == 1; }));
            EXPECT_NE(answerer.Texts()[0].find("deleted"), std::string::npos);
            EXPECT_NE(answerer.Texts()[0].find("\"Two\""), std::string::npos);
            EXPECT_EQ(m_messages.Texts(),
                      Strings{"Calendar \"One\", which the editor showed, was deleted by "
                              "someone else."});
            EXPECT_EQ(IndexOf(Editor::Calendars(d), "Two") >= 0, answer == kChoiceKeepMine);
            ClickOk(d);
        });
        EXPECT_EQ(end.kind, EditSessionEnd::Kind::saved);
        EXPECT_FALSE(end.failed) << end.failure;
        EXPECT_FALSE(StoredCalendar(1));
        EXPECT_EQ(StoredCalendar(2), answer == kChoiceKeepMine);
        if (answer == kChoiceKeepMine) {
            EXPECT_EQ(StoredTuesday(2), Strings{"07:00-11:00"});
        }
    }
}

// A calendar's zone is one of its stored rows: a zone given elsewhere is taken in, and a zone
// row written again as it was is no change, even of a calendar this editor changed.
TEST_P(EditorFollow, AZoneCommittedElsewhereIsTakenInAndOneWrittenAgainAsItWasIsNoChange) {
    TheyCommit({"INSERT INTO CalendarTimeZone (CalendarID, TimeZone) VALUES (1, 'Europe/Berlin')"});
    BoxAnswerer answerer(kChoiceTakeTheirsNow);
    const EditSessionEnd end = Session([&](CDialogCalendar& d) {
        ASSERT_EQ(m_set->GetCalendarTimeZoneName(1), "Europe/Berlin");
        ApplyShifts(d, {42 + 2}, {"7", "11"});  // One's Tuesdays
        TheyCommit(
            {"DELETE FROM CalendarTimeZone WHERE CalendarID = 1",
             "INSERT INTO CalendarTimeZone (CalendarID, TimeZone) VALUES (1, "
             "'Europe/Berlin')",
             "INSERT INTO CalendarTimeZone (CalendarID, TimeZone) VALUES (3, 'Asia/Tokyo')"});
        EXPECT_TRUE(WithinASecond([&] {
            return m_set->GetCalendarTimeZoneName(3) == "Asia/Tokyo";
        })) << MsSince(m_committed)
            << " ms";
        QTest::qWait(300);
        EXPECT_TRUE(answerer.Texts().empty()) << answerer.Texts()[0];
        EXPECT_EQ(Tuesday(1), Strings{"07:00-11:00"});
        ClickOk(d);
    });
    EXPECT_EQ(end.kind, EditSessionEnd::Kind::saved);
    EXPECT_FALSE(end.failed) << end.failure;
    EXPECT_EQ(StoredTuesday(1), Strings{"07:00-11:00"});
    EXPECT_EQ(Database().Rows("SELECT CalendarID, TimeZone FROM CalendarTimeZone ORDER BY "
                              "CalendarID"),
              (TableRows{{"1", "Europe/Berlin"}, {"3", "Asia/Tokyo"}}));
}

WORKCAL_BOTH_ENGINES(EditorFollow);

}  // namespace

}  // namespace workcal
