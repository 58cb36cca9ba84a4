/*
 * Looks for the first reason a name must be refused and words it for the person who typed it. The
 * wide-string check tests the length first and then each character against small range predicates.
 * The UTF-8 check only makes sure that the bytes decode, then converts them and hands over to the
 * wide-string check, so the rules themselves stand in one place. An empty result means that
 * nothing was found.
 */
#include "service/CalendarNames.h"

namespace workcal {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool IsBidirectionalControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsNoCharacter(char32_t c) {
    return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
}

// "a bidirectional control", for the message.
const wchar_t* KindOf(char32_t c) {
    // The last answer is whatever remains, so this is asked only about refused characters: for 'A'
    // it would say "an invisible character".
    if (IsNoCharacter(c)) {
        return L"no character at all";
    }
    if (IsControl(c)) {
        return L"a control character";
    }
    return IsBidirectionalControl(c) ? L"a bidirectional control" : L"an invisible character";
}

constexpr wchar_t kWhatNamesHold[] =
    L"names may hold no control characters, no bidirectional controls (U+202A to U+202E, "
    L"U+2066 to U+2069) and none of U+200B, U+2060 and U+FEFF, so that a name reads as it is "
    L"stored.";

}  // namespace

bool IsHiddenCharacter(char32_t c) {
    return IsControl(c) || IsBidirectionalControl(c) || c == 0x200B || c == 0x2060 || c == 0xFEFF;
}

CString CalendarNameProblem(const CString& name) {
    CString problem;
    if (name.GetLength() > kCalendarNameMaxLength) {
        problem.Format(L"The name has %d characters: names have at most %d characters.",
                       name.GetLength(), kCalendarNameMaxLength);
        return problem;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const auto c = static_cast<char32_t>(name[i]);
        if (IsHiddenCharacter(c) || IsNoCharacter(c)) {
            // Positions are counted from 1 for the reader.
            problem.Format(L"Character %d of the name, U+%04X, is %s: %s", i + 1,
                           static_cast<unsigned>(c), KindOf(c), kWhatNamesHold);
            return problem;
        }
    }
    return problem;
}

CString CalendarNameProblem(std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(utf8, pos, &c);
        // A zero length must end the loop here, since pos would not advance any more.
        if (length == 0) {
            CString problem;
            problem.Format(
                L"Byte %d of the name (0x%02X) begins no UTF-8 character: it would be stored as "
                L"U+FFFD; names are UTF-8 text.",
                static_cast<int>(pos) + 1,
                static_cast<unsigned>(static_cast<unsigned char>(utf8[pos])));
            return problem;
        }
        pos += length;
    }
    // Converting comes last: a bad byte turned into U+FFFD would pass the wide-string check, which
    // does not refuse that character.
    return CalendarNameProblem(CStringFromUtf8(utf8));
}

}  // namespace workcal
