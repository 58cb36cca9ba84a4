// Change notices on both engines: the revision table that the triggers keep, the database
// layer's wait, and watches (CCalendarWatch) that follow what other connections commit.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "persistence/CalendarRevisions.h"
#include "persistence/CalendarTimeZoneRows.h"
#include "persistence/CalendarWatch.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Clock = std::chrono::steady_clock;
using Revisions = std::map<int, long long>;

// Measured on the steady clock, so that setting the system time during a run does not disturb the
// limits checked below. Fractions of a millisecond are cut off.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class ChangeNotices : public CalendarTables {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // rows would be added all the same.
        if (IsSkipped()) {
            return;
        }
        AddCalendar(1, "One");
        AddCalendar(2, "Two");
        AddWeekday(1, 2, true, {"08:00-12:00"});
        AddWeekday(2, 2, true, {"08:00-12:00"});
        // The notices come after the rows, so both calendars start at revision 0 and the tests
        // count nothing but their own changes.
        ASSERT_TRUE(AddChangeNotices(Db()));
    }
    bool Postgres() { return !Database().IsSqlite(); }

    // CalendarRevision as id -> revision, and the ids marked deleted.
    Revisions Stored(std::set<int>* deleted = nullptr) {
        Revisions revisions;
        for (const auto& row :
             Database().Rows("SELECT CalendarID, Revision, Deleted FROM CalendarRevision")) {
            revisions[std::stoi(row[0])] = std::stoll(row[1]);
            // A deleted calendar keeps its row here with the mark set. Its revision can therefore
            // go on rising, and adding the calendar again clears the mark.
            if (deleted != nullptr && row[2] == "1") {
                deleted->insert(std::stoi(row[0]));
            }
        }
        return revisions;
    }
    // Runs the statements as one committed transaction on another connection.
    void Commit(const std::vector<std::string>& statements, bool rollBack = false) {
        // A connection of its own makes the change come from outside Db(), as another program's
        // would. With rollBack the same statements run and are then undone.
        auto other = Database().Connect();
        other->BeginTrans();
        for (const std::string& sql : statements) {
            dao::Run(*other, sql);
        }
        if (rollBack) {
            other->Rollback();
        } else {
            other->CommitTrans();
        }
    }
    // Waits up to `ms` for reports of `watch` until one names calendar `id`.
    static std::vector<CalendarChange> ChangesUntil(CCalendarWatch& watch, int id, int ms) {
        // Collects everything reported, also changes of other calendars, and returns what it has
        // when the time is up, so an empty result means that nothing came at all.
        std::vector<CalendarChange> all;
        const Clock::time_point start = Clock::now();
        while (MsSince(start) < ms) {
            // Wait may return early without naming the wanted id, so each round asks just for the
            // time that is left. The limit can pass between the loop's check and this second
            // reading of the clock; max then keeps the argument at 1.
            const CalendarWatchReport report =
                watch.Wait(static_cast<int>(std::max(1LL, ms - MsSince(start))));
            all.insert(all.end(), report.changes.begin(), report.changes.end());
            for (const CalendarChange& change : report.changes) {
                if (change.id == id) {
                    return all;
                }
            }
        }
        return all;
    }
};

// Each step a program takes, and which revisions it raises (on PostgreSQL by exactly one per
// commit; on SQLite by one per row changed).
TEST_P(ChangeNotices, EveryCommittedChangeRaisesTheRevisionOfItsCalendarsAndNothingElse) {
    // One transaction and its effect. The set raised holds the ids whose revision must go up in
    // this step, while deleted is the whole set of marks afterwards, so a mark made by an earlier
    // step is listed again until its calendar is added anew.
    struct Step {
        const char* what;
        std::vector<std::string> sql;
        std::set<int> raised;
        std::set<int> deleted;  // the ids marked deleted afterwards
        bool rollBack = false;
    };
    const std::string sunday =
        "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, "
        "Working) VALUES (5, 1, " +
        Bool(false) + ")";
    // The steps build on one another: calendar 5 is added, renamed and then loses its weekday row
    // to calendar 6, so a step moved or removed changes the sets expected after it. Calendar 6 has
    // rows but no entry in CalendarSummary, which is why it counts as deleted from the moment it
    // appears.
    const std::vector<Step> steps = {
        {"a calendar added",
         {"INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (5, 'Five')", sunday},
         {5},
         {}},
        {"a name changed",
         {"UPDATE CalendarSummary SET CalendarName = 'V' WHERE CalendarID = 5"},
         {5},
         {}},
        {"rows written as they were",
         {"UPDATE CalendarWorkingTimeSummary SET DayOfWeek = DayOfWeek"},
         {},
         {}},
        {"a weekday changed in two calendars",
         {"UPDATE CalendarWorkingTimeSummary SET FromTime1 = " + Time("07:00") +
          " WHERE DayOfWeek = 2"},
         {1, 2},
         {}},
        {"an exception added and changed twice",
         {"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) VALUES "
          "(1, " +
              Date("2026-12-24") + ", " + Date("2026-12-26") + ", " + Bool(false) + ")",
          "UPDATE CalendarExceptionSummary SET ToDate = " + Date("2026-12-27"),
          "UPDATE CalendarExceptionSummary SET ToDate = " + Date("2026-12-28")},
         {1},
         {}},
        {"a row moved to another calendar",
         {"UPDATE CalendarWorkingTimeSummary SET CalendarID = 6 WHERE CalendarID = 5"},
         {5, 6},
         {6}},
        {"a calendar deleted",
         {"DELETE FROM CalendarWorkingTimeSummary WHERE CalendarID = 2",
          "DELETE FROM CalendarSummary WHERE CalendarID = 2"},
         {2},
         {2, 6}},
        {"work rolled back",
         {"DELETE FROM CalendarSummary WHERE CalendarID = 1"},
         {},
         {2, 6},
         true},
        {"a calendar added again",
         {"INSERT INTO CalendarSummary VALUES (2, 'Two again')"},
         {2},
         {6}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Revisions before = Stored();
        Commit(step.sql, step.rollBack);
        std::set<int> deleted;
        const Revisions after = Stored(&deleted);
        std::set<int> raised;
        for (const auto& [id, revision] : after) {
            const auto was = before.find(id);
            // A calendar without a row before the step counts from 0, so calendar 5 must come out
            // at 1 on PostgreSQL.
            const long long old = was != before.end() ? was->second : 0;
            EXPECT_GE(revision, old) << id;
            if (revision > old) {
                raised.insert(id);
                // The exception step writes its row three times in one commit: PostgreSQL must
                // still add just 1, whereas SQLite is merely required to rise.
                if (Postgres()) {
                    EXPECT_EQ(revision, old + 1) << "calendar " << id << ": once per commit";
                }
            }
        }
        // Comparing whole sets also catches a calendar that was raised without cause.
        EXPECT_EQ(raised, step.raised);
        EXPECT_EQ(deleted, step.deleted);
    }
}

// Work rolled back to a savepoint counts nothing, even where the rest of the transaction is
// committed; a save of the library's counts like any other writer's.
TEST_P(ChangeNotices, WorkRolledBackToASavepointIsNotCountedAndTheLibrarysSaveIs) {
    auto other = Database().Connect();
    other->BeginTrans();
    dao::Run(*other, "UPDATE CalendarSummary SET CalendarName = 'Uno' WHERE CalendarID = 1");
    other->BeginTrans();  // a savepoint
    dao::Run(*other, "UPDATE CalendarSummary SET CalendarName = 'Dos' WHERE CalendarID = 2");
    // Undoes the rename of calendar 2 alone; the outer transaction is still open and commits the
    // rename of calendar 1.
    other->Rollback();
    other->CommitTrans();
    EXPECT_EQ(Stored(), (Revisions{{1, 1}, {2, 0}}));

    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    set.SetCalendarShift(2, DataCalendar::Saturday, At(9), At(12));
    set.SaveCalendars();
    // Not compared with an exact number, because on SQLite the revision depends on how many rows
    // the save writes.
    EXPECT_GT(Stored().at(2), 0);
}

TEST_P(ChangeNotices, ACommittedChangeReachesAWatcherWithinOneSecondAndARollbackSendsNothing) {
    CCalendarWatch watch;
    ASSERT_TRUE(watch.Start(Database().Name()));
    // What was stored before Start is the state the watch begins from and is not reported as a
    // change.
    EXPECT_TRUE(watch.Wait(0).changes.empty());

    // A save of the library's, on another connection.
    auto other = Database().Connect();
    CFacilityCalendar theirs(other.get());
    theirs.LoadCalendars();
    theirs.SetCalendarShift(2, DataCalendar::Saturday, At(9), At(12));
    // Taken before the save, so the second allowed below covers the save as well as the delivery.
    Clock::time_point committed = Clock::now();
    theirs.SaveCalendars();
    ASSERT_EQ(theirs.GetLastSaveOutcome().state, SaveState::saved);
    std::vector<CalendarChange> changes = ChangesUntil(watch, 2, 1000);
    EXPECT_LT(MsSince(committed), 1000);
    const auto two = std::find_if(changes.begin(), changes.end(),
                                  [](const CalendarChange& c) { return c.id == 2; });
    ASSERT_NE(two, changes.end());
    EXPECT_EQ(two->kind, CalendarChange::Kind::changed);
    EXPECT_EQ(Utf8FromCString(two->name), "Two");
    EXPECT_EQ(two->revision, Stored().at(2));

    // A save that is rolled back (all or nothing, and a write of it fails) sends nothing.
    theirs.SetCalendarShift(1, DataCalendar::Saturday, At(9), At(12));
    theirs.SetSavePolicy(SavePolicy::allOrNothing);
    // The hook sits on their connection alone; the watch and the fixture's own statements run
    // undisturbed.
    other->SetStatementHook(RecurringFault("INSERT", 1));
    theirs.SetCalendarException(1, COleDateTime(2027, 1, 4, 0, 0, 0),
                                COleDateTime(2027, 1, 4, 0, 0, 0), At(0), At(0));
    theirs.SaveCalendars();
    ASSERT_EQ(theirs.GetLastSaveOutcome().state, SaveState::notSaved);
    const Revisions before = Stored();
    // With nothing to report, the call waits its full 1200 ms, longer than the second within which
    // a real change must arrive.
    EXPECT_TRUE(ChangesUntil(watch, 1, 1200).empty());
    EXPECT_EQ(Stored(), before);

    // A rename and a delete are told apart from a change.
    other->SetStatementHook({});
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Deux' WHERE CalendarID = 2"});
    changes = ChangesUntil(watch, 2, 1000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, CalendarChange::Kind::renamed);
    EXPECT_EQ(Utf8FromCString(changes[0].previousName), "Two");
    Commit({"DELETE FROM CalendarWorkingTimeSummary WHERE CalendarID = 2",
            "DELETE FROM CalendarSummary WHERE CalendarID = 2"});
    changes = ChangesUntil(watch, 2, 1000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, CalendarChange::Kind::deleted);
    // The calendar's row is gone by now, so the name must come from what was known before the
    // delete, here the name given by the rename above.
    EXPECT_EQ(Utf8FromCString(changes[0].name), "Deux");
    Commit({"INSERT INTO CalendarSummary VALUES (9, 'Nine')"});
    changes = ChangesUntil(watch, 9, 1000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, CalendarChange::Kind::added);
    // A calendar that was not known before has 0 as its previous revision.
    EXPECT_EQ(changes[0].previousRevision, 0);
}

// Four writers, each on a connection of its own, commit 250 changes each, to eight calendars;
// the watcher reports every one: per calendar, the revisions it reports chain from where it
// started to what is stored at the end, none twice and none left out, and the revision counts
// every commit (each changes one row).
TEST_P(ChangeNotices, FourWritersCommittingAThousandChangesAreEachReportedOnceByRevision) {
    constexpr int kCalendars = 8;
    constexpr int kWriters = 4;
    constexpr int kCommitsEach = 250;
    for (int id = 3; id <= kCalendars; ++id) {
        AddCalendar(id, "C" + std::to_string(id));
        AddWeekday(id, 2, true, {"08:00-12:00"});
    }
    CCalendarWatch watch;
    ASSERT_TRUE(watch.Start(Database().Name()));
    const Revisions start = Stored();
    std::map<int, int> commits;  // by calendar
    std::map<int, std::vector<std::pair<long long, long long>>> reported;
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    // Each thread writes only to the element with its own number, and both vectors have their full
    // size before the first thread starts, so no lock is needed.
    std::vector<std::map<int, int>> commitsOf(kWriters);
    std::vector<std::string> failures(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            try {
                auto db = Database().Connect();
                for (int i = 0; i < kCommitsEach; ++i) {
                    // Writer w alternates between calendars w + 1 and w + 5: writer 2 takes 3 when
                    // i is 0, then 1 + (4 + 2) % 8 = 7, then 3 again. Each calendar thus gets 125
                    // commits, all from one writer.
                    const int id = 1 + (i * kWriters + w) % kCalendars;
                    // Runs from 0 to 999 over all the writers, and 999 becomes 07:16:39. No time
                    // is written twice, which matters because a row written as it was raises no
                    // revision.
                    const int second = w * kCommitsEach + i;  // a value of its own each time
                    char time[32];
                    std::snprintf(time, sizeof time, "'1899-12-30 07:%02d:%02d'", second / 60,
                                  second % 60);
                    db->BeginTrans(DaoTransaction::write);
                    dao::Run(*db, "UPDATE CalendarWorkingTimeSummary SET FromTime1 = " +
                                      std::string(time) +
                                      " WHERE CalendarID = " + std::to_string(id));
                    db->CommitTrans();
                    ++commitsOf[w][id];
                }
            } catch (CDaoException* e) {
                // An exception that left the thread's function would end the whole program, so its
                // text is kept and checked after the join.
                failures[w] = Utf8FromCString(TakeDaoExceptionText(e));
            }
        });
    }
    // The joins are done on a thread of their own, which leaves this one free to read the watch
    // while the writers run. The flag turns false once the last writer has ended.
    std::thread finish([&] {
        for (std::thread& t : writers) {
            t.join();
        }
        writing = false;
    });
    // Keeps each change as a pair of revisions in order of arrival. One report may cover several
    // commits to a calendar, so a pair can span more than one step.
    const auto take = [&](const CalendarWatchReport& report) {
        for (const CalendarChange& change : report.changes) {
            EXPECT_EQ(change.kind, CalendarChange::Kind::changed);
            reported[change.id].emplace_back(change.previousRevision, change.revision);
        }
    };
    while (writing) {
        take(watch.Wait(50));
    }
    // Must come before the first ASSERT, since leaving the test with an unjoined thread would end
    // the program. It also makes commitsOf and failures ready to be read here.
    finish.join();
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_EQ(failures[w], "") << "writer " << w;
        for (const auto& [id, n] : commitsOf[w]) {
            commits[id] += n;
        }
    }
    const Revisions end = Stored();
    const Clock::time_point last = Clock::now();
    // Reports can still be on their way when the last writer ends, so the watch is read until its
    // own revisions equal the stored ones, for a second at most.
    while (watch.Revisions() != end && MsSince(last) < 1000) {
        take(watch.Wait(50));
    }
    for (int id = 1; id <= kCalendars; ++id) {
        SCOPED_TRACE("calendar " + std::to_string(id));
        EXPECT_EQ(end.at(id) - start.at(id), commits[id]);
        // Follows the chain of pairs. For calendar 1, which goes from 0 to 125, the pairs (0, 3)
        // and (3, 125) pass, while (0, 3) and (4, 125) would show a change left out and (0, 3) and
        // (2, 125) one told twice.
        long long at = start.at(id);
        for (const auto& [from, to] : reported[id]) {
            EXPECT_EQ(from, at);  // nothing left out, nothing twice
            EXPECT_GT(to, from);
            at = to;
        }
        EXPECT_EQ(at, end.at(id));
    }
}

TEST_P(ChangeNotices, ADatabaseWithoutTheRevisionTableHasNoWatchAndSavesAsBefore) {
    // A second database with the calendar tables alone, because SetUp has already added the
    // notices to the fixture's own.
    TestDatabase older(GetParam());
    ASSERT_TRUE(CreateCalendarTables(older.Db()));
    older.Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
    EXPECT_FALSE(ChangeNoticesExist(older.Db()));
    CCalendarWatch watch;
    EXPECT_FALSE(watch.Start(older.Name()));
    EXPECT_FALSE(watch.IsStarted());
    CFacilityCalendar set(&older.Db());
    set.LoadCalendars();
    set.SetCalendarShift(1, DataCalendar::Monday, At(8), At(12));
    set.SaveCalendars();
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::saved);
    // Neither the refused watch nor the save may create the table as a side effect.
    EXPECT_FALSE(older.Db().TableExists(L"CalendarRevision"));
}

// The table of the calendars' time zones, where a database has it, is covered as the three are;
// making the notices again keeps the revisions and covers what is there now.
TEST_P(ChangeNotices, AddingTheNoticesAgainCoversTheZoneTableAndKeepsTheRevisions) {
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Uno' WHERE CalendarID = 1"});
    ASSERT_TRUE(CreateCalendarTimeZoneTable(Db()));
    // A result of false does not mean that nothing was done: the call has also covered the zone
    // table made just before, as the insert below shows.
    EXPECT_FALSE(AddChangeNotices(Db()));  // the table was there
    EXPECT_EQ(Stored().at(1), 1);
    Commit({"INSERT INTO CalendarTimeZone VALUES (2, 'Europe/Berlin')"});
    // Sets the column to its own value, so calendar 2 stays at the 1 it got from the insert.
    Commit({"UPDATE CalendarTimeZone SET TimeZone = TimeZone"});
    EXPECT_EQ(Stored(), (Revisions{{1, 1}, {2, 1}}));
    // The library's save of a calendar's new zone is a change of that calendar alone.
    CCalendarWatch watch;
    // The watch begins with calendar 2 at revision 1, which is the previousRevision expected
    // below.
    ASSERT_TRUE(watch.Start(Database().Name()));
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    ASSERT_TRUE(set.SetCalendarTimeZone(2, "Asia/Tokyo"));
    set.SaveCalendars();
    ASSERT_EQ(set.GetLastSaveOutcome().state, SaveState::saved);
    const std::vector<CalendarChange> changes = ChangesUntil(watch, 2, 1000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, CalendarChange::Kind::changed);
    EXPECT_EQ(changes[0].previousRevision, 1);
    EXPECT_EQ(Stored().at(1), 1);
    EXPECT_GT(Stored().at(2), 1);
}

// The database layer waits no longer than asked, and a lost connection is told as such.
TEST_P(ChangeNotices, TheDatabaseLayersWaitEndsWhenAskedAndTellsALostConnection) {
    auto listener = Database().Connect();
    listener->ListenForChanges("workcal_test_channel");
    std::vector<std::string> payloads;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(listener->WaitForChanges(0, &payloads));
    EXPECT_LT(MsSince(start), 100);
    start = Clock::now();
    EXPECT_FALSE(listener->WaitForChanges(300, &payloads));
    // The lower limit lies 10 ms under the time asked to allow for rounding; the upper one just
    // has to show that the wait ends.
    EXPECT_GE(MsSince(start), 290);
    EXPECT_LT(MsSince(start), 1500);
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Uno' WHERE CalendarID = 1"});
    // The engines part here. On SQLite a commit by another connection ends the wait although
    // nothing names the channel, and there is no socket to poll, hence the -1.
    if (!Postgres()) {
        EXPECT_EQ(listener->GetChangeSocket(), -1);
        EXPECT_TRUE(listener->WaitForChanges(1000, &payloads));  // data_version moved
        // The call before has taken this commit, and it is not told a second time.
        EXPECT_FALSE(listener->WaitForChanges(0, &payloads));
        // A writer holding the file while it commits is "not yet", then its commit is seen.
        auto writer = Database().Connect();
        dao::Run(*writer, "BEGIN EXCLUSIVE");
        dao::Run(*writer, "UPDATE CalendarSummary SET CalendarName = 'Un' WHERE CalendarID = 1");
        EXPECT_FALSE(listener->WaitForChanges(100, &payloads));
        dao::Run(*writer, "COMMIT");
        EXPECT_TRUE(listener->WaitForChanges(1000, &payloads));
        return;
    }
    EXPECT_FALSE(listener->WaitForChanges(300, &payloads));  // not our channel
    // Run outside a transaction, NOTIFY goes out at once; inside one, PostgreSQL would hold it
    // back until the commit.
    dao::Run(Db(), "NOTIFY workcal_test_channel, 'hello'");
    EXPECT_TRUE(listener->WaitForChanges(1000, &payloads));
    // WaitForChanges adds to the vector, so the exact match also shows that the waits that timed
    // out left nothing in it.
    EXPECT_EQ(payloads, std::vector<std::string>{"hello"});
    EXPECT_GE(listener->GetChangeSocket(), 0);
    // The name breaks the rule twice, with its capital letter and its hyphen.
    EXPECT_EQ(DaoErrorOf([&] { listener->ListenForChanges("Not-plain"); }),
              "A notice channel is named by lower-case letters, digits and underscores.");
    // Asked over the listener's own connection, so the id is that of the server process behind it
    // and the call below ends this connection and no other.
    const std::string pid = Utf8FromCString(
        CStringFromUtf8(dao::Run(*listener, "SELECT pg_backend_pid()").rows.at(0).at(0).text));
    Database().TerminateMainConnection(pid);
    CDaoErrorInfo info;
    try {
        // The loss must come as an exception, since a return of false would look just like a wait
        // in which nothing happened.
        listener->WaitForChanges(2000, &payloads);
        ADD_FAILURE() << "no error";
    } catch (CDaoException* e) {
        // Copied out before Delete, which releases the exception object; the check below runs when
        // it is gone.
        info.m_kind = e->m_pErrorInfo->m_kind;
        e->Delete();
    }
    EXPECT_EQ(info.m_kind, DaoErrorKind::connectionLost);
    EXPECT_FALSE(listener->IsConnected());
}

TEST_P(ChangeNotices, ABackgroundWatchIsReadWithoutWaitingAndItsHandleSaysWhenThereIsSomething) {
    CBackgroundCalendarWatch watch;
    ASSERT_TRUE(watch.Start(Database().Name()));
    ASSERT_GE(watch.ReadyHandle(), 0);
    pollfd fd{watch.ReadyHandle(), POLLIN, 0};
    // With a time limit of 0, poll merely asks: a result of 0 means that no descriptor is ready
    // and no report is waiting.
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(watch.TakeReport().changes.empty());
    EXPECT_LT(MsSince(start), 50);  // at once
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Uno' WHERE CalendarID = 1"});
    EXPECT_EQ(::poll(&fd, 1, 1000), 1);
    const CalendarWatchReport report = watch.TakeReport();
    ASSERT_EQ(report.changes.size(), 1u);
    EXPECT_EQ(report.changes[0].id, 1);
    // Taking the report must make the handle quiet again, otherwise a program's event loop would
    // be woken without end for nothing.
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Un' WHERE CalendarID = 1"});
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Eins' WHERE CalendarID = 1"});
    // Taken late, the two renames are one change from the first name to the last; taken in
    // between, two.
    std::vector<CalendarChange> changes;
    const Clock::time_point waited = Clock::now();
    while (MsSince(waited) < 1500 && (changes.empty() || changes.back().name != CString(L"Eins"))) {
        const CalendarWatchReport more = watch.WaitForReport(200);
        changes.insert(changes.end(), more.changes.begin(), more.changes.end());
    }
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(Utf8FromCString(changes.back().name), "Eins");
    // Holds for both outcomes: one change from Uno to Eins, or Uno to Un followed by Un to Eins.
    EXPECT_EQ(Utf8FromCString(changes.front().previousName), "Uno");
    EXPECT_EQ(changes.front().kind, CalendarChange::Kind::renamed);
    // Commits taken late together are one change per calendar: from the first state (revision,
    // name) to the last.
    struct Merged {
        const char* what;
        std::vector<std::string> commits;  // each committed alone
        int id;
        CalendarChange::Kind kind;
        const char* name;
        const char* previousName;
    };
    // The cases use the names left by what ran before, so the first begins at Eins. In them
    // previousName is filled just for a rename: Two changed to Zwei and back has the same name at
    // both ends, which makes it a plain change although the revision has risen.
    const std::vector<Merged> cases = {
        {"renamed, then its rows changed",
         {"UPDATE CalendarSummary SET CalendarName = 'Ein' WHERE CalendarID = 1",
          "UPDATE CalendarWorkingTimeSummary SET FromTime1 = " + Time("06:00") +
              " WHERE CalendarID = 1"},
         1,
         CalendarChange::Kind::renamed,
         "Ein",
         "Eins"},
        {"added, then renamed",
         {"INSERT INTO CalendarSummary VALUES (7, 'Sieben')",
          "UPDATE CalendarSummary SET CalendarName = 'Seven' WHERE CalendarID = 7"},
         7,
         CalendarChange::Kind::added,
         "Seven",
         ""},
        {"renamed and back",
         {"UPDATE CalendarSummary SET CalendarName = 'Zwei' WHERE CalendarID = 2",
          "UPDATE CalendarSummary SET CalendarName = 'Two' WHERE CalendarID = 2"},
         2,
         CalendarChange::Kind::changed,
         "Two",
         ""},
    };
    for (const Merged& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the commits, as the merged change must start from the state ahead of the
        // first one. Calendar 7 has no row yet and so starts from 0.
        const Revisions before = Stored();
        for (const std::string& sql : c.commits) {
            Commit({sql});
        }
        // TakeReport does not wait, and a report taken between the two commits would split them
        // into two changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // both reported by then
        const CalendarWatchReport merged = watch.TakeReport();
        ASSERT_EQ(merged.changes.size(), 1u);
        const CalendarChange& change = merged.changes[0];
        EXPECT_EQ(change.id, c.id);
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(Utf8FromCString(change.name), c.name);
        EXPECT_EQ(Utf8FromCString(change.previousName), c.previousName);
        EXPECT_EQ(change.previousRevision, before.count(c.id) != 0 ? before.at(c.id) : 0);
        EXPECT_EQ(change.revision, Stored().at(c.id));
    }
}

WORKCAL_BOTH_ENGINES(ChangeNotices);

// PostgreSQL only: what one notice holds, and many watchers on one server.
class ServerNotices : public ChangeNotices {
protected:
    void SetUp() override {
        // Checked ahead of the base SetUp, so that no database is asked for when there is no
        // server to hold it.
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        ChangeNotices::SetUp();
    }
    // The channel's name is asked of the database itself, so the listener hears what is sent for
    // this database.
    std::string Channel() { return Database().Rows(NoticeChannelQuery()).at(0).at(0); }
};

TEST_P(ServerNotices, ATransactionOfManyCalendarsSendsTheirIdsInNoticesFarBelowTheLimit) {
    auto listener = Database().Connect();
    listener->ListenForChanges(Channel());
    std::vector<std::string> statements;
    for (int id = 1000; id < 4000; ++id) {
        statements.push_back("INSERT INTO CalendarSummary VALUES (" + std::to_string(id) +
                             ", 'C')");
    }
    Commit(statements);
    std::vector<std::string> payloads;
    // Goes on until 500 ms pass with nothing new. Each call adds its payloads to the vector, so
    // the loop needs no body.
    while (listener->WaitForChanges(500, &payloads)) {
    }
    std::set<int> ids;
    for (const std::string& payload : payloads) {
        // PostgreSQL by default takes payloads of less than 8000 bytes. An id of four digits and
        // its comma need 5 bytes, so 3000 ids make about 15000; at 1100 bytes a notice that is
        // about 14 notices, within the 20 allowed below.
        EXPECT_LE(payload.size(), 1100u);
        size_t start = 0;
        while (start < payload.size()) {
            // After the last id find returns npos, which min turns into the length of the text.
            // start then becomes one more than the length and the loop ends.
            const size_t comma = std::min(payload.find(',', start), payload.size());
            // The second member tells whether the id was new, so an id sent twice fails here.
            EXPECT_TRUE(ids.insert(std::stoi(payload.substr(start, comma - start))).second);
            start = comma + 1;
        }
    }
    EXPECT_EQ(ids.size(), 3000u);
    EXPECT_EQ(*ids.begin(), 1000);
    EXPECT_EQ(*ids.rbegin(), 3999);
    EXPECT_LE(payloads.size(), 20u);
    // A small commit sends one notice.
    payloads.clear();
    Commit(
        {"UPDATE CalendarSummary SET CalendarName = 'D' WHERE CalendarID >= 1000 AND "
         "CalendarID < 1010",
         "DELETE FROM CalendarWorkingTimeSummary WHERE CalendarID = 1"});
    ASSERT_TRUE(listener->WaitForChanges(1000, &payloads));
    // A second wait that finds nothing shows that the commit was not split over several notices.
    EXPECT_FALSE(listener->WaitForChanges(300, &payloads));
    ASSERT_EQ(payloads.size(), 1u);
    // The text is compared as it stands, so the order counts: the ids are not sorted, and calendar
    // 1, touched by the last statement, comes last.
    EXPECT_EQ(payloads[0], "1000,1001,1002,1003,1004,1005,1006,1007,1008,1009,1");
}

// Fifty watchers on one server (its socket only, no network) each report every change within a
// second; they hold one connection each.
TEST_P(ServerNotices, FiftyWatchersOnOneServerEachReportEveryChange) {
    constexpr int kWatchers = 50;
    std::vector<std::unique_ptr<CBackgroundCalendarWatch>> watchers;
    for (int i = 0; i < kWatchers; ++i) {
        watchers.push_back(std::make_unique<CBackgroundCalendarWatch>());
        ASSERT_TRUE(watchers.back()->Start(Database().Name()));
    }
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "One " + std::to_string(round);
        // The name differs from round to round, since a row written with its old name would raise
        // no revision and no watcher would report.
        Commit({"UPDATE CalendarSummary SET CalendarName = '" + name + "' WHERE CalendarID = 1"});
        const Clock::time_point committed = Clock::now();
        for (auto& watcher : watchers) {
            // All the watchers share one start time, so a later one gets just what the earlier
            // ones left of the second. A watcher whose report is already there still answers when
            // that has shrunk to 1 ms.
            const CalendarWatchReport report =
                watcher->WaitForReport(static_cast<int>(std::max(1LL, 1000 - MsSince(committed))));
            ASSERT_EQ(report.changes.size(), 1u);
            EXPECT_EQ(Utf8FromCString(report.changes[0].name), name);
        }
        EXPECT_LT(MsSince(committed), 1000);
    }
}

// A read of the notified calendars that fails (here: their table locked by another session for
// longer than the watch waits) is made again later, so the change is reported all the same.
TEST_P(ServerNotices, AReadThatFailsIsMadeAgainAndNoChangeIsMissed) {
    CCalendarWatch watch;
    ASSERT_TRUE(watch.Start(Database().Name()));
    // Lets a read blocked by the lock give up after 100 ms, well inside the 1000 ms of the Wait
    // below, while the lock is still held.
    watch.Database()->SetBusyTimeout(100);
    // Committed before the lock is taken, because the change also writes to CalendarRevision and
    // would have to wait for the blocker.
    Commit({"UPDATE CalendarSummary SET CalendarName = 'Uno' WHERE CalendarID = 1"});
    auto blocker = Database().Connect();
    blocker->BeginTrans();
    // This mode shuts out plain reads too, which PostgreSQL's weaker table locks let through. The
    // lock lasts until the blocker's transaction ends with the Rollback below.
    dao::Run(*blocker, "LOCK TABLE CalendarRevision IN ACCESS EXCLUSIVE MODE");
    const CalendarWatchReport failed = watch.Wait(1000);
    EXPECT_TRUE(failed.changes.empty());
    // A failed read gives a reason but does not set lost, because the connection itself still
    // works and the watch can try again.
    EXPECT_FALSE(failed.reason.IsEmpty());
    EXPECT_FALSE(failed.lost);
    blocker->Rollback();
    const std::vector<CalendarChange> changes = ChangesUntil(watch, 1, 3000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, CalendarChange::Kind::renamed);
    EXPECT_EQ(Utf8FromCString(changes[0].name), "Uno");
}

// To googletest the derived fixture is a suite of its own: it does not repeat the tests of
// ChangeNotices, and its own tests run just for the engine named here.
INSTANTIATE_TEST_SUITE_P(Server, ServerNotices, testing::Values(TestEngine::Postgres), EngineName);

}  // namespace

}  // namespace workcal
