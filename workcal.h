// workcal: every public header of the core library (platform stand-ins but windowing, the
// calendar model, service, persistence and view drawing).
#pragma once

#include "platform/CivilDay.h"
#include "platform/Clock.h"
#include "platform/Color.h"
#include "platform/DateConstants.h"
#include "platform/File.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Guid.h"
#include "platform/IsoTime.h"
#include "platform/MessageBox.h"
#include "platform/Object.h"
#include "platform/OleAuto.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "platform/StringHash.h"
#include "platform/Win32Types.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoException.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include "model/Array.h"
#include "model/CalendarObject.h"
#include "model/Hash.h"
#include "model/List.h"
#include "model/MultiWorkShift.h"
#include "model/SingleCalendar.h"
#include "model/WorkShift.h"

#include "service/Calendar.h"
#include "service/CalendarIds.h"
#include "service/CalendarNames.h"
#include "service/WorkingIntervalSink.h"

#include "persistence/CalendarRecordsets.h"
#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"

#include "view/GridPaint.h"
