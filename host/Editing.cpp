/*
 * Turns command-line text into dates, shifts, weekdays and calendar names, and stores a command's
 * changes wholly or not at all. Text that cannot be used ends in UsageError, and a failed store
 * ends in Fail; the code after such calls counts on them not returning. SaveAtomically saves the
 * set itself, while WriteStoredRows wraps a caller's own writes in one transaction. Both collect
 * the library's messages, so that a failure is told in the command's own error text. The helpers
 * for unreadable rows give a refused save, a dry run and a finished save the same wording.
 */
#include "host/Editing.h"

#include <cstdio>

#include "host/TextOutput.h"
#include "model/WorkShift.h"
#include "platform/DateConstants.h"
#include "platform/IsoTime.h"
#include "service/Calendar.h"
#include "service/CalendarNames.h"

namespace workcal {

std::optional<COleDateTime> ParseMomentArgument(const std::string& text) {
    if (auto moment = ParseIsoMoment(text)) {
        return moment;
    }
    // The day after 9999-12-31 has no date, so its 00:00 is no moment: the end of the range is.
    for (const char* end :
         {"9999-12-31T24:00", "9999-12-31T24:00:00", "9999-12-31 24:00", "9999-12-31 24:00:00"}) {
        // The match is exact and reached only for text ParseIsoMoment refuses: 9999-12-31T24:00
        // becomes 23:59:59 that day, while 9999-12-31T24:00:01 falls through to nullopt.
        if (text == end) {
            return COleDateTime(kOleDateLastYear, 12, 31, 23, 59, 59);
        }
    }
    return std::nullopt;
}

COleDateTime MomentOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseMomentArgument(text);
    if (!moment) {
        UsageError("--" + name + " \"" + Echoed(text) +
                   "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    // Dereferencing is valid only because UsageError does not come back when there is no moment.
    return *moment;
}

COleDateTime DateOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseIsoMoment(text);
    // ParseIsoMoment also takes a time of day. The length test keeps the ten characters of
    // 2026-03-02 and turns away 2026-03-02T08:00, which has sixteen.
    if (!moment || text.size() != 10) {
        UsageError("--" + name + " \"" + Echoed(text) + "\" is not a date like 2026-03-02");
    }
    return *moment;
}

void DatePeriod(const Options& options, COleDateTime& from, COleDateTime& to) {
    from = DateOption(options, "from");
    to = DateOption(options, "to");
    // Equal dates pass, which makes a period of one day.
    if (to < from) {
        UsageError("--to " + IsoDate(to) + " is before --from " + IsoDate(from));
    }
}

UnreadableRows UnreadableRowsOption(const Options& options) {
    return options.Flag(kDropUnreadableOption) ? UnreadableRows::drop : UnreadableRows::keep;
}

std::string UnreadableRowCount(size_t count) {
    return std::to_string(count) + " stored row" + (count == 1 ? "" : "s") +
           " that could not be read";
}

std::string UnreadableRowLines(CCalendar& set,
                               const std::vector<CFacilityCalendar::LoadNote>& rows) {
    std::string lines;
    for (const CFacilityCalendar::LoadNote& note : rows) {
        // Names, rows and reasons come from stored data, so each goes through TerminalText before
        // it is printed. Every line ends in a line break, which SaveAtomically relies on when it
        // drops the last one.
        lines += "  " + CalendarText(set, note.calendar) + ": " + TerminalText(Text(note.row)) +
                 ": " + TerminalText(Text(note.reason)) + "\n";
    }
    return lines;
}

void PrintRemovedRows(CCalendar& set, const std::vector<CFacilityCalendar::LoadNote>& removed) {
    if (!removed.empty()) {
        std::printf("Removed %s (--drop-unreadable):\n%s",
                    UnreadableRowCount(removed.size()).c_str(),
                    UnreadableRowLines(set, removed).c_str());
    }
}

void PrintRowsTheSaveWouldRemove(CFacilityCalendar& set, UnreadableRows unreadable) {
    // The same question SaveAtomically asks before it saves, so a dry run names the rows the real
    // run would remove or refuse over.
    const std::vector<CFacilityCalendar::LoadNote> rows = set.GetRowsTheNextSaveRemoves();
    if (!rows.empty()) {
        std::printf("The save would remove %s%s:\n%s", UnreadableRowCount(rows.size()).c_str(),
                    unreadable == UnreadableRows::keep ? ", and so needs --drop-unreadable" : "",
                    UnreadableRowLines(set, rows).c_str());
    }
}

std::vector<CFacilityCalendar::LoadNote> SaveAtomically(CDaoDatabase& database,
                                                        CFacilityCalendar& set,
                                                        const std::string& db,
                                                        UnreadableRows unreadable) {
    (void)database;  // the set saves through the database it was made with
    // The save rewrites a calendar from what the set holds, and the load could not read these
    // rows into it: they would be gone without a word.
    const std::vector<CFacilityCalendar::LoadNote> removed = set.GetRowsTheNextSaveRemoves();
    if (!removed.empty() && unreadable == UnreadableRows::keep) {
        std::string lines = UnreadableRowLines(set, removed);
        // There is a character to drop, since this branch runs only when at least one row is
        // listed.
        lines.pop_back();  // the last line break: main ends the message
        Fail(ShownName(db) + ": nothing was saved: the save would remove " +
             UnreadableRowCount(removed.size()) + ":\n" + lines +
             "\nAdd --drop-unreadable to remove " + (removed.size() == 1 ? "it" : "them") +
             " and save, or mend the stored rows first (workcal show lists them).");
    }
    MessageCollector messages;  // the library's boxes: the outcome says it in one sentence
    // Must be set before SaveCalendars runs; the switch below also leans on it in treating
    // partlySaved as a state that does not occur.
    set.SetSavePolicy(SavePolicy::allOrNothing);
    try {
        set.SaveCalendars();
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
    }
    // SaveCalendars can fail without throwing, so returning normally proves nothing; the outcome
    // has to be read as well.
    const SaveOutcome& outcome = set.GetLastSaveOutcome();
    switch (outcome.state) {
        case SaveState::saved:
            return removed;
        // The one failure that does not say "nothing was saved", because here that is not known.
        case SaveState::unknown:
            Fail(ShownName(db) + ": " + Text(outcome.reason) +
                 " (workcal show tells what is stored now)");
        case SaveState::notSaved:
            // The outcome's own reason is preferred; the collected messages stand in when it has
            // none.
            Fail(ShownName(db) + ": nothing was saved: " +
                 (outcome.reason.IsEmpty() ? messages.Joined() : Text(outcome.reason)));
        case SaveState::none:
        case SaveState::partlySaved:  // not under all-or-nothing
            break;
    }
    Fail(ShownName(db) + ": nothing was saved: " + messages.Joined());
}

// Success needs three things at once: no exception, a count of zero or more, and no message from
// the library. A count of 0 is therefore committed like any other, while a count of 5 with one
// message is rolled back.
int WriteStoredRows(CDaoDatabase& database, const std::string& db, const std::string& done,
                    const std::function<int()>& write) {
    // Must exist before `write` runs, or its messages would not be collected and the test below
    // would miss them.
    MessageCollector messages;
    database.BeginTrans(DaoTransaction::write);
    int written = -1;
    try {
        written = write();
    } catch (CDaoException* e) {
        // The rollback comes before Fail, because nothing after Fail is reached.
        database.Rollback();
        Fail(ShownName(db) + ": nothing was " + done + ": " + Text(TakeDaoExceptionText(e)));
    }
    if (written < 0 || !messages.Texts().empty()) {
        database.Rollback();
        Fail(ShownName(db) + ": nothing was " + done + ": " + messages.Joined());
    }
    database.CommitTrans();
    // Noted after the commit, so a CommitTrans that throws leaves the function without noting a
    // change.
    NoteChangeStored();
    return written;
}

namespace {

// Changes only A to Z, byte by byte, so the bytes of other UTF-8 letters stay as they are and the
// locale plays no part.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Keeps empty parts: "a,,b" gives three parts and an empty text gives one empty part. A trailing
// comma in a shift list thus becomes a row of its own, which has no times.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return parts;
        }
        // After a trailing separator this equals the text's length, which substr accepts, giving a
        // last empty part.
        at = next + 1;
    }
}

bool IsEndOfDayText(const std::string& text) {
    return text == "24:00" || text == "24:00:00";
}

// A time of day as the editor's time boxes take it ("8:00", "17:30", "5:30 PM"); "24:00" is
// midnight, the end of the day. Invalid when it is none.
COleDateTime TimeOfDay(const std::string& text) {
    if (IsEndOfDayText(text)) {
        return ParseMidnight();
    }
    COleDateTime time;
    // A valid time of day is a fraction of a day, from 0.0 up to but not including 1.0; a value
    // outside that carries a date part and is refused along with text that does not parse.
    if (text.empty() || !time.ParseDateTime(CStringFromUtf8(text), VAR_TIMEVALUEONLY) ||
        time.GetStatus() != COleDateTime::valid || time.m_dt < 0.0 || time.m_dt >= 1.0) {
        time.SetStatus(COleDateTime::invalid);
    }
    return time;
}

// What a person most likely meant by a row the editor's check refused, for the line numbered
// `line` of `message` ("Line 2 is before line 1"): empty when there is nothing to add.
std::string RowHint(const std::string& message, const CMultiWorkShift& rows,
                    const std::vector<std::string>& starts) {
    int line = 0;
    int before = 0;
    // Both numbers are checked before use, because they come from message text and index the rows.
    // Only neighbouring lines get a hint here.
    if (std::sscanf(message.c_str(), "Line %d is before line %d", &line, &before) == 2 &&
        line >= 2 && line <= rows.Number() && before == line - 1) {
        const CWorkShift& earlier = rows.ShiftAt(before - 1);
        const CWorkShift& shift = rows.ShiftAt(line - 1);
        if (earlier.GetEnd() == ParseMidnight()) {
            return "line " + std::to_string(before) +
                   " runs to 24:00, the end of the day, so no shift may follow it; what comes after "
                   "midnight is the next day's";
        }
        // For 08:00-12:00,12:00-16:00 the second row starts where the first ends, and the hint
        // offers 08:00-16:00 as one shift.
        if (shift.GetStart() == earlier.GetEnd()) {
            return "line " + std::to_string(line) + " starts at " + ClockTime(shift.GetStart()) +
                   ", where line " + std::to_string(before) +
                   " ends; a shift must start later than the one before it ends (or write the two "
                   "as one shift, " +
                   ClockTime(earlier.GetStart()) + "-" + ClockTime(shift.GetEnd(), true) + ")";
        }
        return "";
    }
    if (std::sscanf(message.c_str(), "Line %d is invalid", &line) == 1 && line >= 1 &&
        line <= rows.Number()) {
        const CWorkShift& shift = rows.ShiftAt(line - 1);
        // Looks at the text as written, because the row itself holds only an invalid start.
        // `starts` gets one entry for each row added, so the bounds tested above hold for it too.
        if (IsEndOfDayText(starts[line - 1])) {
            return "24:00 is the end of a day and starts no shift (a shift from midnight starts at "
                   "00:00)";
        }
        const COleDateTime start = shift.GetStart();
        const COleDateTime end = shift.GetEnd();
        // Both times must be valid before they are compared. For 22:00-06:00 the hint is
        // 22:00-24:00 on its day and 00:00-06:00 on the next.
        if (start.GetStatus() == COleDateTime::valid && end.GetStatus() == COleDateTime::valid &&
            end < start) {
            return "it ends before it starts; a night shift is written as " + ClockTime(start) +
                   "-24:00 on its day and 00:00-" + ClockTime(end) + " on the next";
        }
    }
    return "";
}

}  // namespace

// Fills one row for each comma-separated part, good or bad, and only then has the whole list
// checked. That way a line number in the check's message also finds the part's text in `starts`.
CMultiWorkShift ShiftsArgument(const std::string& what, const std::string& text) {
    CMultiWorkShift rows;
    if (Lower(text) == "off") {
        return rows;
    }
    std::vector<std::string> starts;  // as written, to tell 24:00 from 00:00
    for (const std::string& part : Split(text, ',')) {
        // Without a dash this is npos, and the substr below then takes the whole part as the
        // start.
        const size_t dash = part.find('-');
        starts.push_back(part.substr(0, dash));
        CWorkShift shift;
        // 24:00 is only an end: as a start it would silently become 00:00.
        COleDateTime start = TimeOfDay(starts.back());
        if (IsEndOfDayText(starts.back())) {
            start.SetStatus(COleDateTime::invalid);
        }
        shift.SetStart(start);
        COleDateTime end;
        end.SetStatus(COleDateTime::invalid);  // "08:00" alone is half a row
        if (dash != std::string::npos) {
            end = TimeOfDay(part.substr(dash + 1));
        }
        shift.SetEnd(end);
        rows.AddDirty(shift);
    }
    CString message;
    if (!rows.IsValid(message)) {
        // The editor's own line messages, each with what was likely meant.
        std::string lines;
        // The check may report several lines at once; they are joined with "; " into one sentence,
        // each followed by its own hint.
        for (const std::string& line : Split(Utf8FromCString(message), '\n')) {
            if (line.empty()) {
                continue;
            }
            const std::string hint = RowHint(line, rows, starts);
            lines += (lines.empty() ? "" : "; ") + line + (hint.empty() ? "" : ": " + hint);
        }
        UsageError(what + " \"" + Echoed(text) + "\": " + lines +
                   " (shifts are FROM-TO times of day in order, like 08:00-12:00,13:00-17:00, "
                   "or off)");
    }
    // Tested after the rows are found valid, so a list that is both out of order and too long is
    // refused for its order first.
    if (rows.Number() > CCalendar::kWorkShiftBoxes) {
        UsageError(what + " \"" + Echoed(text) + "\": at most " +
                   std::to_string(CCalendar::kWorkShiftBoxes) + " shifts a day are kept");
    }
    return rows;
}

// Weekdays are numbered from 1 for Sunday to 7 for Saturday, so "mon-fri" runs from 2 to 6 and
// gives five days. "fri-mon" would run from 6 to 2 and is refused, not wrapped round the week's
// end.
std::vector<DataCalendar::WeekDay> WeekdaysArgument(const std::string& text) {
    auto day = [&](const std::string& name) {
        const std::string lower = Lower(name);
        for (int d = 1; d <= 7; ++d) {
            const std::string full = Lower(WeekdayName(d));
            // Takes the full name or exactly its first three letters: "mon" and "monday" match,
            // "mond" does not.
            if (lower == full || lower == full.substr(0, 3)) {
                return d;
            }
        }
        UsageError("\"" + Echoed(name) + "\" is no weekday (mon, tue, ... or monday, ...)");
    };
    const size_t dash = text.find('-');
    const int first = day(text.substr(0, dash));
    const int last = dash == std::string::npos ? first : day(text.substr(dash + 1));
    if (last < first) {
        UsageError("the weekdays \"" + Echoed(text) + "\" run from Sunday to Saturday");
    }
    std::vector<DataCalendar::WeekDay> days;
    for (int d = first; d <= last; ++d) {
        days.push_back(static_cast<DataCalendar::WeekDay>(d));
    }
    return days;
}

CString CheckCalendarName(CCalendar& set, const std::string& text, int renamed) {
    if (text.empty()) {
        UsageError("You must enter a name.");
    }
    // Comes before the conversion below, so text that is no proper UTF-8 is refused before it is
    // converted and compared.
    const CString problem = CalendarNameProblem(text);
    if (!problem.IsEmpty()) {
        UsageError(Utf8FromCString(problem));
    }
    const CString name = CStringFromUtf8(text);
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    for (int i = 0; i < ids.GetCount(); ++i) {
        // Skips the calendar being renamed, so giving it the name it already has is no conflict.
        // With the default of -1 the aim is that no calendar is skipped.
        if (ids[i] != renamed && names[i] == name) {
            Fail("The name you entered is not unique. (" + CalendarText(set, ids[i]) + " has it)");
        }
    }
    return name;
}

// Reads the name from the set at the moment of the call, so a message built after a rename shows
// the new name.
std::string CalendarText(CCalendar& set, int id) {
    return "calendar " + std::to_string(id) + " \"" +
           TerminalText(Text(set.Calendar(id).GetName())) + "\"";
}

}  // namespace workcal
