// How the commands write calendars as text.
#pragma once

#include <string>

#include "model/Array.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

// English weekday names, Sunday first (the library's weekday 1).
extern const char* const kWeekdays[7];

// The text as UTF-8.
std::string Text(const CString& s);

// "08:00-12:00, 13:00-17:00", or "-" for none. A shift that ends before it starts, or that
// overlaps an earlier shift of the list, carries a remark in parentheses.
std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends);

// `s` as a JSON string literal, quotes included.
std::string JsonString(const std::string& s);
