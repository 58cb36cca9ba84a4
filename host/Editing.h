// What the commands that change calendars or exchange files share: the period options, text
// from files made safe for a terminal, and the one save of a command, all or nothing.
#pragma once

#include <string>

#include "host/Options.h"
#include "host/Session.h"
#include "platform/OleDateTime.h"

// The value of --NAME as a moment (2026-03-02, 2026-03-02T08:00, ...); a usage error when it is
// missing or is not one.
COleDateTime MomentOption(const Options& options, const std::string& name);
// The value of --NAME as a date (2026-03-02, nothing after it).
COleDateTime DateOption(const Options& options, const std::string& name);
// --from and --to as dates, --to not before --from.
void DatePeriod(const Options& options, COleDateTime& from, COleDateTime& to);

// Text that came from outside (a file, a name) as it may be written to a terminal: control
// characters shown as \xHH, everything else as it is.
std::string Printable(const std::string& text);

// Writes the whole set with the library's save inside one transaction of the command's own,
// which is committed only when the save reported nothing: either every change is stored or none
// is. Fails with the save's messages otherwise.
void SaveAtomically(CDaoDatabase& database, CFacilityCalendar& set, const std::string& db);
