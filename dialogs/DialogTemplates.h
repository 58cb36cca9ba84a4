// The library's dialog templates as data, in template order (which is the tab order), with
// every control's id, kind, text (as the resources have it, double blanks and misspellings
// included), position and size in dialog units, and styles.
#pragma once

#include "platform/ui/DialogTemplate.h"

namespace workcal {

DialogTemplate CalendarEditorTemplate();  // 14129 "Calendar Editor"
DialogTemplate NewCalendarTemplate();     // 14131 "New Calendar"
DialogTemplate HolidayTemplate();         // 14132, the holiday mock-up

// The Calendar Editor's month grid control (at 21, 64, of the grid's size in dialog units) and
// the month scroll bar beside it, with id `id`: for other dialogs that show the grid as the
// editor does.
DialogItem MonthGridItem(int id);
DialogItem MonthScrollBarItem(int id);

}  // namespace workcal
