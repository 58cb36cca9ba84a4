#include "host/Editing.h"

#include <cstdio>

#include "host/TextOutput.h"
#include "platform/IsoTime.h"

COleDateTime MomentOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseIsoMoment(text);
    if (!moment) {
        UsageError("--" + name + " \"" + Printable(text) +
                   "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    return *moment;
}

COleDateTime DateOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    const auto moment = ParseIsoMoment(text);
    if (!moment || text.size() != 10) {
        UsageError("--" + name + " \"" + Printable(text) + "\" is not a date like 2026-03-02");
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

std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

void SaveAtomically(CDaoDatabase& database, CFacilityCalendar& set, const std::string& db) {
    MessageCollector messages;
    try {
        database.BeginTrans(DaoTransaction::write);
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
    }
    try {
        set.SaveCalendars();
    } catch (CDaoException* e) {
        database.Rollback();
        Fail(ShownName(db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
    }
    if (!messages.Texts().empty()) {
        database.Rollback();
        Fail(ShownName(db) + ": nothing was saved: " + messages.Joined());
    }
    try {
        database.CommitTrans();
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
    }
}
