#include "host/Editing.h"

#include <cstdio>

#include "host/TextOutput.h"
#include "model/WorkShift.h"
#include "platform/IsoTime.h"

COleDateTime MomentOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseIsoMoment(text);
    if (!moment) {
        UsageError("--" + name + " \"" + Echoed(text) +
                   "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    return *moment;
}

COleDateTime DateOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseIsoMoment(text);
    if (!moment || text.size() != 10) {
        UsageError("--" + name + " \"" + Echoed(text) + "\" is not a date like 2026-03-02");
    }
    return *moment;
}

void DatePeriod(const Options& options, COleDateTime& from, COleDateTime& to) {
    from = DateOption(options, "from");
    to = DateOption(options, "to");
    if (to < from) {
        UsageError("--to " + IsoDate(to) + " is before --from " + IsoDate(from));
    }
}

void SaveAtomically(CDaoDatabase& database, CFacilityCalendar& set, const std::string& db) {
    (void)database;             // the set saves through the database it was made with
    MessageCollector messages;  // the library's boxes: the outcome says it in one sentence
    set.SetSavePolicy(SavePolicy::allOrNothing);
    try {
        set.SaveCalendars();
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
    }
    const SaveOutcome& outcome = set.GetLastSaveOutcome();
    switch (outcome.state) {
        case SaveState::saved:
            return;
        case SaveState::unknown:
            Fail(ShownName(db) + ": " + Text(outcome.reason) +
                 " (workcal show tells what is stored now)");
        case SaveState::notSaved:
            Fail(ShownName(db) + ": nothing was saved: " +
                 (outcome.reason.IsEmpty() ? messages.Joined() : Text(outcome.reason)));
        case SaveState::none:
        case SaveState::partlySaved:  // not under all-or-nothing
            break;
    }
    Fail(ShownName(db) + ": nothing was saved: " + messages.Joined());
}

int WriteStoredRows(CDaoDatabase& database, const std::string& db, const std::string& done,
                    const std::function<int()>& write) {
    MessageCollector messages;
    database.BeginTrans(DaoTransaction::write);
    int written = -1;
    try {
        written = write();
    } catch (CDaoException* e) {
        database.Rollback();
        Fail(ShownName(db) + ": nothing was " + done + ": " + Text(TakeDaoExceptionText(e)));
    }
    if (written < 0 || !messages.Texts().empty()) {
        database.Rollback();
        Fail(ShownName(db) + ": nothing was " + done + ": " + messages.Joined());
    }
    database.CommitTrans();
    return written;
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return parts;
        }
        at = next + 1;
    }
}

// A time of day as the editor's time boxes take it ("8:00", "17:30", "5:30 PM"); "24:00" is
// midnight, the end of the day. Invalid when it is none.
COleDateTime TimeOfDay(const std::string& text) {
    if (text == "24:00" || text == "24:00:00") {
        return ParseMidnight();
    }
    COleDateTime time;
    if (text.empty() || !time.ParseDateTime(CStringFromUtf8(text), VAR_TIMEVALUEONLY) ||
        time.GetStatus() != COleDateTime::valid || time.m_dt < 0.0 || time.m_dt >= 1.0) {
        time.SetStatus(COleDateTime::invalid);
    }
    return time;
}

}  // namespace

CMultiWorkShift ShiftsArgument(const std::string& what, const std::string& text) {
    CMultiWorkShift rows;
    if (Lower(text) == "off") {
        return rows;
    }
    for (const std::string& part : Split(text, ',')) {
        const size_t dash = part.find('-');
        CWorkShift shift;
        shift.SetStart(TimeOfDay(part.substr(0, dash)));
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
        std::string lines = Utf8FromCString(message);
        while (!lines.empty() && lines.back() == '\n') {
            lines.pop_back();
        }
        for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at)) {
            lines.replace(at, 1, "; ");
        }
        UsageError(what + " \"" + Echoed(text) + "\": " + lines +
                   " (shifts are FROM-TO times of day in order, like 08:00-12:00,13:00-17:00, "
                   "or off)");
    }
    if (rows.Number() > 5) {
        UsageError(what + " \"" + Echoed(text) + "\": at most 5 shifts a day are kept");
    }
    return rows;
}

std::vector<DataCalendar::WeekDay> WeekdaysArgument(const std::string& text) {
    auto day = [&](const std::string& name) {
        const std::string lower = Lower(name);
        for (int d = 1; d <= 7; ++d) {
            const std::string full = Lower(WeekdayName(d));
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

void CheckCalendarName(CCalendar& set, const CString& name, int renamed) {
    if (name.IsEmpty()) {
        UsageError("You must enter a name.");
    }
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    for (int i = 0; i < ids.GetCount(); ++i) {
        if (ids[i] != renamed && names[i] == name) {
            Fail("The name you entered is not unique. (" + CalendarText(set, ids[i]) + " has it)");
        }
    }
}

std::string CalendarText(CCalendar& set, int id) {
    return "calendar " + std::to_string(id) + " \"" +
           TerminalText(Text(set.Calendar(id).GetName())) + "\"";
}
