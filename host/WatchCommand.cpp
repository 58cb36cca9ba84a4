// workcal watch: one line per calendar change that others commit, until interrupted.
#include <csignal>
#include <cstdio>

#include "host/Commands.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/CalendarTables.h"
#include "persistence/CalendarWatch.h"

namespace workcal {

namespace {

// Written by the signal handler and read by the loop in Run; volatile sig_atomic_t is the type the
// language allows for that exchange.
volatile std::sig_atomic_t g_stop = 0;

// The handler does nothing but set the flag, because output and most library calls are not
// permitted inside a signal handler. The loop in Run sees the flag once its current Wait returns.
extern "C" void StopWatching(int /*signal*/) {
    g_stop = 1;
}

// A look at the watch ends at least this often, so that an interrupt ends the command at once.
constexpr int kLookMs = 100;

std::string Quoted(const CString& name) {
    return "\"" + TerminalText(Text(name)) + "\"";
}

void PrintText(const CalendarChange& change) {
    // CalendarChangeWord supplies the first word of the line, and the name is quoted with its
    // control characters escaped, so a stored name cannot break the line in two.
    std::string line = std::string(CalendarChangeWord(change.kind)) + " " +
                       std::to_string(change.id) + " " + Quoted(change.name);
    if (change.kind == CalendarChange::Kind::renamed) {
        line += " (was " + Quoted(change.previousName) + ")";
    }
    line += " revision " + std::to_string(change.revision);
    std::printf("%s\n", line.c_str());
}

void PrintJson(const CalendarChange& change) {
    // The change word is put between quotes without JsonString, so the words must stay free of
    // characters that JSON escapes. Names can hold anything and do go through it.
    std::string line = "{\"id\": " + std::to_string(change.id) +
                       ", \"name\": " + JsonString(Text(change.name)) + ", \"change\": \"" +
                       CalendarChangeWord(change.kind) + "\"";
    // The key "previous_name" is present for a rename only, while "previous_revision" below is
    // written for every kind of change.
    if (change.kind == CalendarChange::Kind::renamed) {
        line += ", \"previous_name\": " + JsonString(Text(change.previousName));
    }
    line += ", \"revision\": " + std::to_string(change.revision) +
            ", \"previous_revision\": " + std::to_string(change.previousRevision) + "}";
    std::printf("%s\n", line.c_str());
}

int Run(const Arguments& args) {
    Options options(args, {"format"}, {});
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json") {
        UsageError("--format is text or json, not \"" + Echoed(format) + "\"");
    }
    options.ExpectPositional({"DB"});
    const std::string db = options.Positional()[0];
    {
        // The same checks as every command's opening: a project database, told in its words.
        auto database = OpenProjectDatabase(db);
    }
    // The database object opened for the checks has already gone out of scope; the watch is
    // started from the name alone.
    CCalendarWatch watch;
    try {
        // Two failures are told apart: false means that the project has no change notices, which
        // the user can add, while an exception means that the database could not be watched at
        // all.
        if (!watch.Start(CStringFromUtf8(db))) {
            Fail(ShownName(db) +
                 ": has no change notices (the table CalendarRevision); workcal init "
                 "--add-missing adds them");
        }
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot watch the database: " + Text(TakeDaoExceptionText(e)));
    }
    // The handlers are installed only after the watch has started. Until then an interrupt keeps
    // its earlier effect, since no loop is there yet to look at the flag.
    std::signal(SIGINT, StopWatching);
    std::signal(SIGTERM, StopWatching);
    // Status messages go to standard error, so standard output carries nothing but change lines
    // and can be piped to another program.
    std::fprintf(stderr, "workcal watch: watching %s (interrupt to end)\n", ShownName(db).c_str());
    std::fflush(stderr);
    // A read that keeps failing is tried again every moment: its reason is told once.
    CString toldFailure;
    while (g_stop == 0) {
        // The timeout bounds how long an interrupt waits: with no change arriving, the loop tests
        // g_stop again after about 100 ms.
        const CalendarWatchReport report = watch.Wait(kLookMs);
        // A lost connection is reported whenever a look says so. Other read failures are compared
        // with the last one told: the same reason three times running prints once, and a different
        // reason prints again.
        if (report.lost) {
            std::fprintf(stderr, "workcal watch: lost the connection to %s: %s; connecting again\n",
                         ShownName(db).c_str(), Text(report.reason).c_str());
        } else if (!report.reason.IsEmpty() && !report.reconnected &&
                   report.reason != toldFailure) {
            std::fprintf(stderr, "workcal watch: could not read the changes: %s; trying again\n",
                         Text(report.reason).c_str());
            toldFailure = report.reason;
        }
        // Changes or a new connection show that reading works again, so the remembered reason is
        // cleared and the same failure is told anew if it returns. A quiet look without changes
        // leaves it in place.
        if (!report.changes.empty() || report.reconnected) {
            toldFailure.Empty();
        }
        // The notice of the new connection is written ahead of the changes that the same report
        // brings, which include those made meanwhile.
        if (report.reconnected) {
            std::fprintf(stderr, "workcal watch: connected to %s again\n", ShownName(db).c_str());
        }
        for (const CalendarChange& change : report.changes) {
            if (format == "json") {
                PrintJson(change);
            } else {
                PrintText(change);
            }
        }
        std::fflush(stderr);
        // Standard output is usually block-buffered when piped, so flushing after each look lets a
        // reader see changes as they come. A failed flush ends the command instead of watching on
        // with nowhere to write.
        if (std::fflush(stdout) != 0) {
            Fail("cannot write the changes: the output is gone");
        }
    }
    return 0;
}

}  // namespace

const Command kWatchCommand = {
    "watch", "DB [--format text|json]", "report each calendar change others commit, as it comes",
    "Follows DB through its change notices and writes a line for each calendar that another\n"
    "program commits a change to, until interrupted (SIGINT or SIGTERM: exit 0). Each line says\n"
    "what changed, found from the names and revisions seen before: added, changed, renamed or\n"
    "deleted, then the id, the name and the calendar's revision:\n"
    "    changed 1 \"Standard\" revision 7\n"
    "    renamed 2 \"Nights\" (was \"Night\") revision 3\n"
    "Several commits of one calendar in quick succession may be one line (its revision the\n"
    "latest). After a lost connection (a server restart) it says so on standard error, connects\n"
    "again once a second, and then reports what changed meanwhile. DB needs the change notices\n"
    "(workcal init --add-missing adds them to an older project).\n\n"
    "  --format text   one line per change (default)\n"
    "  --format json   one JSON object per line: {\"id\", \"name\", \"change\", \"revision\",\n"
    "                  \"previous_revision\"} and, for renamed, \"previous_name\"\n",
    Run};

}  // namespace workcal
