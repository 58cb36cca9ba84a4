// How the commands write calendars as text.
#pragma once

#include <string>

#include "model/Array.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

namespace workcal {

// The English name of weekday `day`, 1 = Sunday .. 7 = Saturday.
std::string WeekdayName(int day);

// The text as UTF-8.
std::string Text(const CString& s);

// "08:00-12:00, 13:00-17:00", or "-" for none. A shift that ends before it starts, or that
// overlaps an earlier shift of the list, carries a remark in parentheses.
std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends);

// "the years 100 to 9999": the dates a command accepts, for its messages.
std::string DateRangeText();

// `s` as a JSON string literal, quotes included; the characters TerminalText escapes are \u
// escapes (a byte that is no UTF-8 stays as it is).
std::string JsonString(const std::string& s);

// UTF-8 text as it may reach a terminal: control characters (C0, DEL and C1, which can move the
// cursor, recolour or retitle the terminal), the characters that hide or reorder text
// (IsHiddenCharacter: the bidirectional controls, U+200B, U+2060, U+FEFF) and bytes that are no
// UTF-8 are written as escapes, "\x1b", "\u009b" or "\u202e"; everything else stays as it is.
std::string TerminalText(const std::string& utf8);

// An argument of the command line as a message repeats it: without a password (a database URI
// or connection string is shown redacted), control characters escaped, and cut after
// kEchoedCharacters characters.
inline constexpr size_t kEchoedCharacters = 100;
std::string Echoed(const std::string& argument);

}  // namespace workcal
