// A small, realistic calendar set for a new project database (workcal init --sample).
#pragma once

#include "service/Calendar.h"

namespace workcal {

// 1 "Standard": Monday to Friday 08:00-12:00 and 13:00-17:00, the usual holidays of 2026 off,
//   an inventory Saturday worked 09:00-13:00;
// 2 "Two shifts": Monday to Friday 06:00-14:00 and 14:00-22:00, Christmas off, one Saturday
//   early shift;
// 3 "Night": Sunday to Thursday 22:00-24:00 and Monday to Friday 00:00-06:00, Christmas Eve and
//   New Year's Eve off.
void AddSampleCalendars(CCalendar& set);

}  // namespace workcal
