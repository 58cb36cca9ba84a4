// workcal edit's session after a save that did not store everything, on the real dialogs
// offscreen and a real database (SQLite and the test PostgreSQL server): the lock of another
// writer during OK, released, and Retry; Edit on the same set where the person left it; Discard;
// calendars someone else changed, and each of Overwrite their changes, Take theirs and Back to
// the editor; a COMMIT the server did not confirm; the question before a save removes stored
// rows that could not be read. The person is a script that waits for each dialog to be shown and
// acts on it with real clicks and keys.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include <deque>

#include "dialogs/ChoiceBox.h"
#include "host/EditSession.h"
#include "platform/Clock.h"
#include "platform/dao/DatabaseAccess.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarState.h"
#include "support/CalendarTablesFixture.h"
#include "support/EditorTesting.h"
#include "support/FrozenCommit.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using Kind = EditSessionEnd::Kind;

// The person at the display: each step waits until its dialog (an editor or a choice box) is the
// innermost modal dialog and shown, then acts on it. A dialog no step expects fails the test and
// is closed (an editor cancelled, a box answered as Esc answers it), so the session ends.
class Person {
public:
    Person() {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    void AtEditor(std::function<void(CDialogCalendar&)> step) {
        m_steps.push_back({std::move(step), {}});
    }
    void AtBox(std::function<void(CChoiceBox&)> step) { m_steps.push_back({{}, std::move(step)}); }
    bool Done() const { return m_steps.empty(); }

private:
    struct Step {
        std::function<void(CDialogCalendar&)> editor;
        std::function<void(CChoiceBox&)> box;
    };
    void poll() {
        if (ModalDialogs().empty()) {
            return;
        }
        CDialog* dialog = ModalDialogs().back();
        QWidget* window = dialog->m_hWnd;
        if (window == nullptr || !window->isVisible() || window == m_handled.data()) {
            return;
        }
        m_handled = window;
        auto* editor = dynamic_cast<CDialogCalendar*>(dialog);
        auto* box = dynamic_cast<CChoiceBox*>(dialog);
        if (m_steps.empty() || (editor != nullptr && !m_steps.front().editor) ||
            (box != nullptr && !m_steps.front().box)) {
            ADD_FAILURE() << "unexpected dialog \"" << TextOf(*dialog) << "\" "
                          << (box != nullptr ? Utf8FromCString(box->Text()) : "");
            dialog->EndDialog(editor != nullptr ? IDCANCEL : -1);
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (editor != nullptr) {
            step.editor(*editor);
        } else {
            step.box(*box);
        }
    }

    std::deque<Step> m_steps;
    QTimer m_poll;
    QPointer<QWidget> m_handled;  // the last dialog acted on
};

std::string BoxText(const CChoiceBox& box) {
    return Utf8FromCString(box.Text());
}
bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void ChooseCalendar(CDialogCalendar& d, const std::string& name) {
    Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), name));
}

// The session on the three calendars One, Two and Three (an office week each), the editor opened
// on March 2026 with One current.
class SessionOnADatabase {
protected:
    EditSessionEnd RunSession(CDaoDatabase& db, Person& person) {
        ScopedLocalTime clock(2026, 3, 10);
        CEditedCalendars set(&db);
        CDialogCalendar editor(&set, nullptr);  // loads the set
        set.SetCurrentCalendar(1);
        m_set = &set;
        ModalWatchdog watchdog(60000);
        const EditSessionEnd end = RunEditSession(set, editor);
        m_set = nullptr;
        EXPECT_TRUE(person.Done()) << "the session ended before every step";
        return end;
    }
    // The edits of every session here: One's 10 March free, Two's Saturdays 09:00-13:00, Three's
    // 11 March 06:00-14:00.
    static void EditAllThree(CDialogCalendar& d) {
        ApplyShifts(d, {9}, {});
        ChooseCalendar(d, "Two");
        ApplyShifts(d, {42 + 6}, {"9", "1p"});
        ChooseCalendar(d, "Three");
        ApplyShifts(d, {10}, {"6", "2p"});
    }

    CEditedCalendars* m_set = nullptr;  // during a session
};

class FailedSave : public CalendarTables, public SessionOnADatabase {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        if (IsSkipped()) {
            return;
        }
        const Strings office = {"08:00-12:00", "13:00-17:00"};
        for (auto [id, name] : {std::pair{1, "One"}, {2, "Two"}, {3, "Three"}}) {
            AddCalendar(id, name);
            for (int day = 2; day <= 6; ++day) {
                AddWeekday(id, day, true, office);
            }
        }
    }
    EditSessionEnd Session(Person& person) { return RunSession(Db(), person); }
    // What a fresh load of the database holds.
    std::map<int, std::string> Stored() {
        MessageBoxRecorder quiet;
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        return SetStateOf(fresh);
    }
    // Another program changes the Mondays of One and Three and stores them.
    void TheyChangeOneAndThree() {
        m_other = Database().Connect();
        m_theirs = std::make_unique<CFacilityCalendar>(m_other.get());
        m_theirs->LoadCalendars();
        for (const int id : {1, 3}) {
            m_theirs->Calendar(id).GetDay(1).Shifts().RemoveAll();
            m_theirs->SetCalendarShift(id, DataCalendar::Monday, At(10), At(12));
        }
        m_theirs->SaveCalendars();
        ASSERT_EQ(m_theirs->GetLastSaveOutcome().state, SaveState::saved);
    }
    // The person edits all three while another program changes One and Three, then presses OK.
    void EditWhileTheyChangeOneAndThree(Person& person) {
        person.AtEditor([this](CDialogCalendar& d) {
            EditAllThree(d);
            TheyChangeOneAndThree();
            ClickOk(d);
        });
    }
    // The conflict box after the edits: it names One and Three, and says the rest is saved.
    static void ExpectTheConflictBox(CChoiceBox& box) {
        EXPECT_EQ(TextOf(box), "Calendars changed by someone else");
        EXPECT_TRUE(Holds(BoxText(box), "\n\n\"One\" and \"Three\"\n\n")) << BoxText(box);
        EXPECT_TRUE(Holds(BoxText(box), "The other calendars are saved.")) << BoxText(box);
        // No key takes a choice that drops someone's changes.
        EXPECT_EQ(TextOf(*box.GetDlgItem(kChoiceOverwriteTheirs)), "Overwrite their changes");
        EXPECT_EQ(TextOf(*box.GetDlgItem(kChoiceTakeTheirs)), "Take theirs");
    }

    std::unique_ptr<CDaoDatabase> m_other;
    std::unique_ptr<CFacilityCalendar> m_theirs;
};

TEST_P(FailedSave, ALockHeldDuringOkIsRetriedOnceReleasedAndTheDatabaseHoldsEveryEdit) {
    Db().SetBusyTimeout(100);
    auto other = Database().Connect();
    other->BeginTrans(DaoTransaction::write);
    const std::vector<TableRows> before = AllRows();
    std::map<int, std::string> meant;
    Person person;
    person.AtEditor([&](CDialogCalendar& d) {
        EditAllThree(d);
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) {
        EXPECT_EQ(TextOf(box), "Calendars not saved");
        EXPECT_TRUE(Holds(BoxText(box), "locked")) << BoxText(box);
        EXPECT_TRUE(Holds(BoxText(box), "Your changes are still here")) << BoxText(box);
        EXPECT_EQ(AllRows(), before);
        meant = SetStateOf(*m_set);
        other->Rollback();
        ClickItem(box, kChoiceRetry);
    });
    const EditSessionEnd end = Session(person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(m_messages.Texts(), Strings{}) << "told in the box, not one by one";
    EXPECT_EQ(Stored(), meant);
    EXPECT_TRUE(Holds(meant.at(1), "2026-03-10..2026-03-10 free")) << meant.at(1);
    EXPECT_TRUE(Holds(meant.at(2), "Sat 09:00-13:00")) << meant.at(2);
    EXPECT_TRUE(Holds(meant.at(3), "2026-03-11..2026-03-11 06:00-14:00")) << meant.at(3);
}

// Edit opens a new editor on the same set, not loaded again (the changes are still there), on
// the calendar and month the person left; Discard ends the session and stores nothing.
TEST_P(FailedSave, EditReopensTheSameSetWhereThePersonLeftItAndDiscardEndsWithoutSaving) {
    Db().SetBusyTimeout(100);
    auto other = Database().Connect();
    other->BeginTrans(DaoTransaction::write);
    const std::vector<TableRows> before = AllRows();
    std::string edited;
    Person person;
    person.AtEditor([&](CDialogCalendar& d) {
        EditAllThree(d);
        ChooseCalendar(d, "Two");
        Choose(Editor::Months(d), 5);
        Choose(Editor::Years(d), IndexOf(Editor::Years(d), "2027"));
        edited = CalendarStateOf(*m_set, 1);
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) {
        // No key discards: Discard has no mnemonic (a plain letter presses a button's).
        EXPECT_EQ(TextOf(*box.GetDlgItem(kChoiceDiscard)), "Discard");
        PressKey(Qt::Key_Escape);  // Esc: Edit
    });
    person.AtEditor([&](CDialogCalendar& d) {
        EXPECT_EQ(Selected(Editor::Calendars(d)), "Two");
        EXPECT_EQ(Selected(Editor::Months(d)), "June");
        EXPECT_EQ(Selected(Editor::Years(d)), "2027");
        EXPECT_EQ(CalendarStateOf(*m_set, 1), edited) << "the set was not loaded again";
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) { ClickItem(box, kChoiceDiscard); });
    const EditSessionEnd end = Session(person);
    other->Rollback();
    EXPECT_EQ(end.kind, Kind::discarded);
    EXPECT_TRUE(end.failed);
    EXPECT_EQ(end.failure.rfind("saving the calendars failed: ", 0), 0u) << end.failure;
    EXPECT_TRUE(Holds(end.failure, "locked")) << end.failure;
    EXPECT_FALSE(Holds(end.failure, "The calendars were not saved"))
        << "said once: " << end.failure;
    EXPECT_EQ(AllRows(), before);
}

TEST_P(FailedSave, OverwriteTheirChangesStoresMineOverTheirs) {
    std::map<int, std::string> mine;
    Person person;
    EditWhileTheyChangeOneAndThree(person);
    person.AtBox([&](CChoiceBox& box) {
        ExpectTheConflictBox(box);
        mine = SetStateOf(*m_set);
        ClickItem(box, kChoiceOverwriteTheirs);
    });
    const EditSessionEnd end = Session(person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(Stored(), mine);
}

TEST_P(FailedSave, TakeTheirsReadsOnlyTheirCalendarsAgainAndKeepsMyOtherChanges) {
    std::map<int, std::string> mine;
    Person person;
    EditWhileTheyChangeOneAndThree(person);
    person.AtBox([&](CChoiceBox& box) {
        ExpectTheConflictBox(box);
        mine = SetStateOf(*m_set);
        ClickItem(box, kChoiceTakeTheirs);
    });
    const EditSessionEnd end = Session(person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(end.taken, (Strings{"\"One\"", "\"Three\""}));
    const std::map<int, std::string> stored = Stored();
    const std::map<int, std::string> theirs = SetStateOf(*m_theirs);
    EXPECT_EQ(stored.at(1), theirs.at(1));
    EXPECT_EQ(stored.at(3), theirs.at(3));
    EXPECT_EQ(stored.at(2), mine.at(2));
}

// Back to the editor keeps every change in the set; the next OK finds the same calendars changed
// by someone else; Cancel then ends a session whose changes to them were not saved.
TEST_P(FailedSave, BackToTheEditorKeepsMyChangesUntilIChooseAgain) {
    std::map<int, std::string> mine;
    Person person;
    EditWhileTheyChangeOneAndThree(person);
    person.AtBox([&](CChoiceBox& box) {
        ExpectTheConflictBox(box);
        mine = SetStateOf(*m_set);
        PressKey(Qt::Key_Return);  // the default: back to the editor
    });
    person.AtEditor([&](CDialogCalendar& d) {
        EXPECT_EQ(SetStateOf(*m_set), mine);
        EXPECT_EQ(Selected(Editor::Calendars(d)), "Three");
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) {
        ExpectTheConflictBox(box);
        PressKey(Qt::Key_Escape);  // back to the editor too
    });
    person.AtEditor([&](CDialogCalendar& d) { ClickItem(d, IDCANCEL); });
    const EditSessionEnd end = Session(person);
    EXPECT_EQ(end.kind, Kind::cancelled);
    EXPECT_TRUE(end.failed);
    EXPECT_EQ(end.failure,
              "your changes to \"One\" and \"Three\" were not saved: someone else changed them");
    const std::map<int, std::string> stored = Stored();
    EXPECT_EQ(stored.at(1), SetStateOf(*m_theirs).at(1));
    EXPECT_EQ(stored.at(2), mine.at(2));
}

// Before a save that would remove stored rows the load could not read, a Yes/No box says which
// and why, before any other box. No saves nothing and leads to the failed-save box; Retry asks
// again, and only Yes removes them.
TEST_P(FailedSave, ASaveThatWouldRemoveUnreadableRowsAsksFirstAndOnlyYesRemovesThem) {
    AddException(1, "2026-12-26", "2026-12-24", false, {});  // FromDate after ToDate
    const std::vector<TableRows> before = AllRows();
    std::vector<int> answers = {IDNO, IDYES};
    Strings asked;
    ScopedMessageBoxHandler person([&](const CString& text, UINT type) {
        asked.push_back(Utf8FromCString(text));
        EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
        const int answer = answers.empty() ? IDNO : answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    const std::string question =
        "Saving removes these stored rows, which could not be read:\n\nCalendar \"One\": "
        "CalendarExceptionSummary row 2026-12-26 to 2026-12-24: FromDate is after ToDate\n\n"
        "Remove them and save? No saves nothing.";
    std::map<int, std::string> meant;
    Person script;
    script.AtEditor([&](CDialogCalendar& d) {
        ApplyShifts(d, {9}, {});
        ClickOk(d);
    });
    script.AtBox([&](CChoiceBox& box) {
        EXPECT_EQ(asked, Strings{question}) << "asked before any box";
        EXPECT_TRUE(Holds(BoxText(box), "Nothing was saved")) << BoxText(box);
        EXPECT_EQ(AllRows(), before) << "No saved nothing";
        meant = SetStateOf(*m_set);
        ClickItem(box, kChoiceRetry);
    });
    const EditSessionEnd end = Session(script);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(asked, (Strings{question, question}));
    EXPECT_EQ(Stored(), meant);
    EXPECT_EQ(ExceptionRows().size(), 1u) << "the unreadable row is gone, the new one stored";
}

WORKCAL_BOTH_ENGINES(FailedSave);

// A COMMIT whose answer did not come (the server's process frozen as it went out): the session
// finds out first, on a fresh connection, and never tells a committed save as failed.
class UnconfirmedSave : public testing::Test, public SessionOnADatabase {
protected:
    void SetUp() override {
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(TestEngine::Postgres);
        ASSERT_TRUE(CreateCalendarTables(m_database->Db()));
        for (const char* row : {"(1, 'One')", "(2, 'Two')", "(3, 'Three')"}) {
            m_database->Exec(std::string("INSERT INTO CalendarSummary VALUES ") + row);
        }
        // Answers are awaited 2.2 s (busy timeout 0.2 s, connection timeout 2 s).
        m_db.SetBusyTimeout(200);
        m_db.Open(m_database->Name() + L"&connect_timeout=2");
        m_freezer = std::make_unique<FrozenCommit>(m_db);
    }
    void TearDown() override { m_freezer.reset(); }
    void FreezeAtCommitFor(double seconds) { m_freezer->FreezeAtCommitFor(seconds); }
    std::string StoredExceptions() {
        return m_database->Rows("SELECT count(*) FROM CalendarExceptionSummary")[0][0];
    }

    std::unique_ptr<TestDatabase> m_database;
    CDaoDatabase m_db;
    std::unique_ptr<FrozenCommit> m_freezer;
    MessageBoxRecorder m_messages;
};

// Committed after all, found out while the session asks again: no box, the session saved.
TEST_F(UnconfirmedSave, ACommitFoundOutToBeCarriedOutNeedsNoBox) {
    FreezeAtCommitFor(5.5);
    Person person;
    person.AtEditor([&](CDialogCalendar& d) {
        ApplyShifts(d, {9}, {"7", "3p"});
        ClickOk(d);
    });
    const EditSessionEnd end = RunSession(m_db, person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_FALSE(end.failed);
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(StoredExceptions(), "1");
}

// Still not to be told when the session asks again: the box says it may have been stored; Retry
// settles it first and stores the set, without a conflict with what that save stored.
TEST_F(UnconfirmedSave, ACommitThatCannotBeToldYetIsSaidSoAndRetrySettlesItFirst) {
    FreezeAtCommitFor(9);
    Person person;
    person.AtEditor([&](CDialogCalendar& d) {
        ApplyShifts(d, {9}, {"7", "3p"});
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) {
        EXPECT_TRUE(
            Holds(BoxText(box), "The server did not confirm the save; it may have been stored."))
            << BoxText(box);
        m_freezer->WaitUntilResumed();
        EXPECT_TRUE(WaitUntil([&] { return StoredExceptions() == "1"; })) << "committed";
        ClickItem(box, kChoiceRetry);
    });
    const EditSessionEnd end = RunSession(m_db, person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(StoredExceptions(), "1");
}

// A save that refused a calendar someone else changed, and whose COMMIT was not confirmed: the
// box tells first that it may have been stored, for its refusals stand only if it was not; Retry
// finds out (it was: One is stored), and only then is Two's refusal told.
TEST_F(UnconfirmedSave, AnUnconfirmedSaveIsToldBeforeWhatItRefused) {
    FreezeAtCommitFor(9);
    Person person;
    person.AtEditor([&](CDialogCalendar& d) {
        ApplyShifts(d, {9}, {"7", "3p"});
        ChooseCalendar(d, "Two");
        ApplyShifts(d, {9}, {"8", "4p"});
        CDaoDatabase other;
        other.Open(m_database->Name());
        CFacilityCalendar theirs(&other);
        theirs.LoadCalendars();
        theirs.SetCalendarShift(2, DataCalendar::Monday, At(10), At(12));
        theirs.SaveCalendars();
        ASSERT_EQ(theirs.GetLastSaveOutcome().state, SaveState::saved);
        ClickOk(d);
    });
    person.AtBox([&](CChoiceBox& box) {
        EXPECT_TRUE(
            Holds(BoxText(box), "The server did not confirm the save; it may have been stored."))
            << BoxText(box);
        m_freezer->WaitUntilResumed();
        ClickItem(box, kChoiceRetry);
    });
    person.AtBox([&](CChoiceBox& box) {
        EXPECT_EQ(TextOf(box), "Calendars changed by someone else");
        EXPECT_TRUE(Holds(BoxText(box), "\n\n\"Two\"\n\n")) << BoxText(box);
        ClickItem(box, kChoiceTakeTheirs);
    });
    const EditSessionEnd end = RunSession(m_db, person);
    EXPECT_EQ(end.kind, Kind::saved);
    EXPECT_EQ(end.taken, Strings{"\"Two\""});
    EXPECT_EQ(StoredExceptions(), "1") << "One's, stored by the unconfirmed save";
}

}  // namespace

}  // namespace workcal
