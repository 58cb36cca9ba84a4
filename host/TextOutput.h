// How the commands write calendars as text.
#pragma once

#include <string>

#include "model/Array.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

// The English name of weekday `day`, 1 = Sunday .. 7 = Saturday.
std::string WeekdayName(int day);

// The text as UTF-8.
std::string Text(const CString& s);

// "08:00-12:00, 13:00-17:00", or "-" for none. A shift that ends before it starts, or that
// overlaps an earlier shift of the list, carries a remark in parentheses.
std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends);

// "the years 100 to 9999": the dates a command accepts, for its messages.
std::string DateRangeText();

// `s` as a JSON string literal, quotes included.
std::string JsonString(const std::string& s);
