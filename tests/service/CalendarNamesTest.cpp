// The rules a calendar's name follows beyond "not empty, not in use": its length in characters
// and the characters a person cannot see truly.
#include <gtest/gtest.h>

#include <string>

#include "service/CalendarNames.h"

namespace workcal {

namespace {

// Turns the verdict on a name into UTF-8 for comparing; an empty result means the name is
// accepted.
std::string ProblemOf(const CString& name) {
    return Utf8FromCString(CalendarNameProblem(name));
}

TEST(CalendarNames, HiddenCharactersAreTheControlsTheBidirectionalControlsAndThreeInvisibleOnes) {
    struct Range {
        char32_t first, last;
        bool hidden;
    };
    // The ranges join without a gap from 0 to 0x10FFFF, so each code point is checked and a newly
    // hidden character needs its own range here.
    const Range ranges[] = {
        {0x00, 0x1F, true},      {0x20, 0x7E, false},       {0x7F, 0x9F, true},
        {0xA0, 0x200A, false},   {0x200B, 0x200B, true},    {0x200C, 0x2029, false},  // joiners too
        {0x202A, 0x202E, true},  {0x202F, 0x205F, false},   {0x2060, 0x2060, true},
        {0x2061, 0x2065, false}, {0x2066, 0x2069, true},    {0x206A, 0xFEFE, false},
        {0xFEFF, 0xFEFF, true},  {0xFF00, 0x10FFFF, false},
    };
    for (const Range& r : ranges) {
        for (char32_t c = r.first; c <= r.last; ++c) {
            if (IsHiddenCharacter(c) != r.hidden) {
                ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
                // Leaves only the inner loop: a wrong range reports its first bad character, and
                // the other ranges are still checked.
                break;
            }
        }
    }
}

TEST(CalendarNames, AreAtMost255CharactersCountedAsCodePoints) {
    EXPECT_EQ(ProblemOf(CString(L'x', 255)), "");
    EXPECT_EQ(ProblemOf(CString(L'\u00e4', 255)), "") << "510 bytes of UTF-8";
    // Relies on a 32-bit wchar_t, where one element holds the whole character; counted in bytes,
    // this name would be four times too long.
    EXPECT_EQ(ProblemOf(CString(L'\U0001F600', 255)), "") << "1020 bytes of UTF-8";
    EXPECT_EQ(ProblemOf(CString(L'x', 256)),
              "The name has 256 characters: names have at most 255 characters.");
    // This overload takes UTF-8. The count in the message is the full 100 + 300, not the point at
    // which the limit was passed.
    EXPECT_EQ(Utf8FromCString(CalendarNameProblem(std::string(100, 'x') + std::string(300, 'y'))),
              "The name has 400 characters: names have at most 255 characters.");
}

TEST(CalendarNames, RefuseWhatAPersonCannotSeeTrulyAndSayWhereAndWhy) {
    struct Case {
        const wchar_t* name;
        const char* problem;  // the start of the sentence; "" for a name that may be
    };
    const Case cases[] = {
        {L"Früh, spät", ""},
        {L"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", ""},  // Persian, with a ZWNJ
        {L"Team \U0001F468\u200D\U0001F469\u200D\U0001F467", ""},   // an emoji with ZWJs
        {L"  trailing and leading blanks  ", ""},
        {L"A\u202eCBA", "Character 2 of the name, U+202E, is a bidirectional control: "},
        {L"\u2066Isolated\u2069", "Character 1 of the name, U+2066, is a bidirectional control"},
        {L"Standard\u200b", "Character 9 of the name, U+200B, is an invisible character"},
        {L"Word\u2060Joiner", "Character 5 of the name, U+2060, is an invisible character"},
        {L"\ufeffStandard", "Character 1 of the name, U+FEFF, is an invisible character"},
        {L"Two\nlines", "Character 4 of the name, U+000A, is a control character"},
        {L"Bell\a", "Character 5 of the name, U+0007, is a control character"},
        {L"C1 \x9b", "Character 4 of the name, U+009B, is a control character"},
        {L"DEL \x7f", "Character 5 of the name, U+007F, is a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromCString(c.name));
        const std::string problem = ProblemOf(c.name);
        // Names that may be used need an exact comparison, since every text begins with the empty
        // string and the prefix test below would pass for them.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            // rfind with position 0 can match only at the start, so this is a "begins with" test.
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // Whatever the character, the message also has to state the whole rule.
            EXPECT_NE(problem.find("names may hold no control characters, no bidirectional "
                                   "controls (U+202A to U+202E, U+2066 to U+2069) and none of "
                                   "U+200B, U+2060 and U+FEFF"),
                      std::string::npos)
                << problem;
        }
    }
    CString surrogate(L"ab");
    surrogate.SetAt(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(ProblemOf(surrogate).rfind("Character 2 of the name, U+D800, is no character", 0),
              0u);
}

TEST(CalendarNames, GivenAsUtf8AreRefusedWhenTheyAreNoUtf8) {
    struct Case {
        std::string utf8;
        const char* problem;
    };
    // Bytes count from 1, and a broken sequence is reported at its first byte: "cut " takes four,
    // so 0xE2 is byte 5. The last case is proper UTF-8 and so reaches the character rules, which
    // count characters. Some literals are split because a hex escape would swallow a following "e"
    // or "C".
    const Case cases[] = {
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         ""},
        {"ab\xff",
         "Byte 3 of the name (0xFF) begins no UTF-8 character: it would be stored as "
         "U+FFFD; names are UTF-8 text."},
        {"\xc0\xaf", "Byte 1 of the name (0xC0)"},       // an overlong "/"
        {"\xe0\x80\xaf", "Byte 1 of the name (0xE0)"},   // the same in three bytes
        {"x\xed\xa0\x80", "Byte 2 of the name (0xED)"},  // a surrogate
        {"cut \xe2\x80", "Byte 5 of the name (0xE2)"},
        {"A\xe2\x80\xae"
         "CBA",
         "Character 2 of the name, U+202E, is a bidirectional control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string problem = Utf8FromCString(CalendarNameProblem(c.utf8));
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        // Closes the gap left by the prefix test: the problem is empty exactly when none is
        // expected.
        EXPECT_EQ(problem.empty(), *c.problem == '\0') << problem;
    }
}

}  // namespace

}  // namespace workcal
