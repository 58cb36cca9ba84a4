// The local wall clock behind COleDateTime::GetCurrentTime, as a source that tests can fix.
#pragma once

#include <functional>

#include "platform/Win32Types.h"

namespace workcal {

using LocalTimeSource = std::function<SYSTEMTIME()>;

// Installs `source` (an empty one restores the system clock) and returns the previous source.
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);

// The current local date and time, to the second (milliseconds 0), from the installed source.
SYSTEMTIME GetLocalTime();

// Fixes the clock at the given local time until destroyed (for tests).
class ScopedLocalTime {
public:
    ScopedLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~ScopedLocalTime();
    ScopedLocalTime(const ScopedLocalTime&) = delete;
    ScopedLocalTime& operator=(const ScopedLocalTime&) = delete;

private:
    LocalTimeSource m_previous;
};

}  // namespace workcal
