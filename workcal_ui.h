// workcal_ui: the windowing library's public headers (the platform's windows, dialogs and
// controls on Qt, the grid and legend controls, the editor's boxes). Includes the core's.
#pragma once

#include "workcal.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"

#include "view/CalendarCanvas.h"
#include "view/LegendCanvas.h"

#include "dialogs/CalScroll.h"
#include "dialogs/DialogCalendar.h"
#include "dialogs/DialogHoliday.h"
#include "dialogs/DialogNewCal.h"
#include "dialogs/DialogTemplates.h"
#include "dialogs/Module.h"
#include "dialogs/Resource.h"
#include "dialogs/TimeEdit.h"
