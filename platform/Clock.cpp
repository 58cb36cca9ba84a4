/*
 * Answers the local time from one process-wide, replaceable source, falling back to the system
 * clock while that source is empty.
 */
#include "platform/Clock.h"

#include <ctime>

namespace workcal {

namespace {

// Built on the first call, so it is ready even for static initialisers in other files.
LocalTimeSource& CurrentSource() {
    static LocalTimeSource source;
    return source;
}

SYSTEMTIME SystemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME st{};
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    // A leap second reads as the last second of its minute.
    st.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    st.wMilliseconds = 0;
    return st;
}

}  // namespace

LocalTimeSource SetLocalTimeSource(LocalTimeSource source) {
    // A moved-from std::function holds an unspecified value, so the slot must be assigned before
    // anything reads it.
    LocalTimeSource previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}

SYSTEMTIME GetLocalTime() {
    const LocalTimeSource& source = CurrentSource();
    return source ? source() : SystemLocalTime();
}

ScopedLocalTime::ScopedLocalTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    m_previous = SetLocalTimeSource([st] { return st; });
}

// Nested instances must end in reverse order of creation, since each puts back the source it
// found.
ScopedLocalTime::~ScopedLocalTime() {
    SetLocalTimeSource(std::move(m_previous));
}

}  // namespace workcal
