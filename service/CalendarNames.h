// What a calendar's name may be, beyond the New Calendar dialog's own two rules (a name is not
// empty and no other calendar has it). The dialog and the command line check names by these
// rules alike.
//
// A name is stored in a column of kCalendarNameMaxLength characters (code points, as the
// database's length() counts them; a longer one the database refuses at the save). And a person
// must be able to read a name as it is stored: it holds no character that shows as nothing or
// that changes how the characters around it are shown, so that two names that look alike are
// alike. Refused are
// - the control characters: C0 (U+0000..U+001F), DEL (U+007F) and C1 (U+0080..U+009F);
// - the bidirectional embeddings, overrides and isolates: U+202A..U+202E, U+2066..U+2069
//   ("A\u202eCBA" shows as "AABC");
// - the invisible U+200B (zero width space), U+2060 (word joiner) and U+FEFF (zero width
//   no-break space);
// - and what is no character at all (a lone surrogate; in UTF-8, a byte that begins no
//   character, which would be stored as U+FFFD).
// The zero width non-joiner and joiner U+200C and U+200D are names' own: Persian, the Indic
// scripts and emoji need them.
#pragma once

#include <string_view>

#include "platform/String.h"

namespace workcal {

inline constexpr int kCalendarNameMaxLength = 255;

// A character that a name may not hold because a person cannot see it truly: a control
// character, a bidirectional control, U+200B, U+2060 or U+FEFF (not the joiners).
bool IsHiddenCharacter(char32_t c);

// Why `name` cannot be a calendar's name whatever the other calendars are named, in a sentence for
// the person who typed it ("The name has 300 characters: names have at most 255 characters.");
// empty when it can. An empty name passes: the callers say "You must enter a name.".
CString CalendarNameProblem(const CString& name);
// The same for a name given as UTF-8 text, which is also refused when it is no UTF-8.
CString CalendarNameProblem(std::string_view utf8);

}  // namespace workcal
