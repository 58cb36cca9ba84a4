// new and delete, and a script that builds the sample set from an empty database with the
// editing commands alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

// Each test gets a temporary folder of its own. Do runs a command and hands back whatever
// happened, while Must is for steps that have to succeed.
class BuildSampleCli : public testing::Test {
protected:
    WorkcalOutcome Do(const std::vector<std::string>& args) {
        return RunWorkcal(args, m_dir.Path());
    }
    // Only a path: the file is absent until a test runs init on it.
    std::string Db() const { return m_dir.File("built.db"); }
    // Runs a command that must succeed.
    std::string Must(const std::vector<std::string>& args) {
        // EXPECT, not ASSERT, so a failed step is reported and the script goes on; args must hold
        // at least the command's name.
        const WorkcalOutcome r = Do(args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        return r.out;
    }
    // The id that "Created calendar ID ..." reports.
    static int CreatedId(const std::string& out) {
        // rfind from position 0 can match only at the start. stoi then reads an optional sign and
        // the digits, and stops at the space after them. Output of another form fails the test and
        // gives 0.
        const std::string prefix = "Created calendar ";
        EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
        return out.rfind(prefix, 0) == 0 ? std::stoi(out.substr(prefix.size())) : 0;
    }
    TempDir m_dir;
};

// Night is made from a copy of Standard, so Standard must be complete before it.
TEST_F(BuildSampleCli, AScriptBuildsTheSampleSetFromAnEmptyDatabase) {
    Must({"init", Db()});
    EXPECT_EQ(Must({"list", Db()}), "");
    const std::string db = Db();
    const int standard = CreatedId(Must({"new", db, "Standard"}));
    Must({"week", db, "Standard", "--day", "mon-fri=08:00-12:00,13:00-17:00"});
    // One exception per range with both ends included: 3 to 6 April is a single exception of four
    // days.
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"2026-01-01", "2026-01-01"},
                                                          {"2026-04-03", "2026-04-06"},
                                                          {"2026-05-01", "2026-05-01"},
                                                          {"2026-12-24", "2026-12-26"},
                                                          {"2026-12-31", "2026-12-31"}}) {
        Must({"except", db, "Standard", "--from", from, "--to", to, "--off"});
    }
    // 14 March 2026 is a Saturday, free in the weekly pattern, so this exception adds work instead
    // of removing it.
    Must({"except", db, "Standard", "--from", "2026-03-14", "--to", "2026-03-14", "--shifts",
          "09:00-13:00"});
    const int two = CreatedId(Must({"new", db, "Two shifts"}));
    Must({"week", db, "Two shifts", "--day", "mon-fri=06:00-14:00,14:30-22:30"});
    Must({"except", db, "Two shifts", "--from", "2026-12-24", "--to", "2026-12-26", "--off"});
    Must({"except", db, "Two shifts", "--from", "2026-11-28", "--to", "2026-11-28", "--shifts",
          "06:00-14:00"});
    const int night = CreatedId(Must({"new", db, "Night", "--copy-of", "Standard"}));
    Must({"default", db, "Night", "--from", "2026-01-01", "--to", "2026-12-31"});
    // A shift over midnight is entered as two pieces, one on each day. Sunday has only the evening
    // piece and Friday only the morning one: 2 + 4 x 8 + 6 = 40 hours a week.
    Must({"week", db, "Night", "--day", "sun=22:00-24:00", "--day",
          "mon-thu=00:00-06:00,22:00-24:00", "--day", "fri=00:00-06:00"});
    Must({"except", db, "Night", "--from", "2026-12-24", "--to", "2026-12-24", "--off"});
    Must({"except", db, "Night", "--from", "2026-12-31", "--to", "2026-12-31", "--off"});

    const std::string list = Must({"list", db});
    // The list has one line per calendar, so three newlines mean three calendars.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
    ASSERT_EQ(Do({"init", m_dir.File("sample.db"), "--sample"}).code, 0);
    const struct {
        std::string name;
        int built;
        const char* sampleId;
    } calendars[] = {{"Standard", standard, "1"}, {"Two shifts", two, "2"}, {"Night", night, "3"}};
    for (const auto& c : calendars) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Must({"times", db, c.name, "--from", "2026-01-01", "--to", "2027-01-01",
                        "--format", "csv"}),
                  Must({"times", m_dir.File("sample.db"), c.name, "--from", "2026-01-01", "--to",
                        "2027-01-01", "--format", "csv"}));
        std::string built = Must({"show", db, c.name});
        const std::string sample = Must({"show", m_dir.File("sample.db"), c.name});
        // The ids differ by design, so the built one is swapped for the sample's before comparing.
        // "Calendar " is 9 characters long, so the search finds the space after the id: "Calendar
        // 482913 ..." becomes "Calendar 1 ...".
        built.replace(0, built.find(' ', 9), "Calendar " + std::string(c.sampleId));
        EXPECT_EQ(built, sample);
        // Drawn ids stay out of 1 to 100000, the range where the sample's 1, 2 and 3 lie.
        EXPECT_TRUE(c.built < 1 || c.built > 100000) << c.built;
    }
}

TEST_F(BuildSampleCli, NewDrawsAFreshIdAndChecksTheName) {
    Must({"init", Db(), "--sample"});
    const int id = CreatedId(Must({"new", Db(), "Site B", "--copy-of", "Standard"}));
    EXPECT_TRUE(id != 0 && id != -1 && (id < 1 || id > 100000)) << id;
    EXPECT_NE(Must({"show", Db(), "Site B"}).find("  Monday     08:00-12:00, 13:00-17:00\n"),
              std::string::npos);
    // A name already taken depends on the database's contents and exits with 1; an empty name is
    // wrong in any database and exits with 2.
    const WorkcalOutcome taken = Do({"new", Db(), "Site B"});
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("The name you entered is not unique."), std::string::npos);
    const WorkcalOutcome empty = Do({"new", Db(), ""});
    EXPECT_EQ(empty.code, 2);
    EXPECT_NE(empty.err.find("You must enter a name."), std::string::npos);
    const WorkcalOutcome noSource = Do({"new", Db(), "Site C", "--copy-of", "Nowhere"});
    EXPECT_EQ(noSource.code, 1);
    EXPECT_NE(Must({"new", Db(), "site b"}).find("Created calendar"), std::string::npos)
        << "letter case counts";
}

TEST_F(BuildSampleCli, DeleteRemovesTheRowsButNeverTheLastCalendar) {
    Must({"init", Db(), "--sample"});
    // The calendar is given by name, and the answer reports its stored id; the sum comes to 8
    // rows.
    EXPECT_EQ(Must({"delete", Db(), "Two shifts"}),
              "Deleted calendar 2 \"Two shifts\" (" + std::to_string(1 + 5 + 2) + " rows)\n");
    EXPECT_EQ(Must({"list", Db()}), "     1  Standard\n     3  Night\n");
    // An id works in place of a name. This leaves Night alone, which the next delete must refuse
    // and leave stored.
    Must({"delete", Db(), "1"});
    const WorkcalOutcome last = Do({"delete", Db(), "Night"});
    EXPECT_EQ(last.code, 1);
    EXPECT_NE(last.err.find("You cannot delete the last calendar"), std::string::npos) << last.err;
    EXPECT_EQ(Must({"list", Db()}), "     3  Night\n");
    // A new calendar may take the deleted one's name; nothing of the old one comes back.
    Must({"new", Db(), "Two shifts"});
    // The deleted calendar had exceptions on 28 November and 24 to 26 December.
    EXPECT_NE(Must({"show", Db(), "Two shifts"}).find("Exceptions: none"), std::string::npos);
}

}  // namespace

}  // namespace workcal
