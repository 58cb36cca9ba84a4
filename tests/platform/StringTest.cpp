/*
 * Checks the wide string class: printf-style formatting, conversion to and from UTF-8, and
 * cutting, searching and comparing. The last test works on one string step by step, so its later
 * indices hold only after both trims.
 */
#include <gtest/gtest.h>

#include "platform/String.h"
#include "support/Printers.h"

namespace workcal {

namespace {

TEST(CString, FormatReadsPercentSAsAWideString) {
    CString name(L"Zürich");
    CString text;
    text.Format(L"%s has %d shifts, %5.1f h, %c", static_cast<const wchar_t*>(name), 3, 7.5, L'✓');
    EXPECT_EQ(text, CString(L"Zürich has 3 shifts,   7.5 h, ✓"));
    text.Format(L"Line %d is before line %d\n", 2, 1);
    EXPECT_EQ(text, CString(L"Line 2 is before line 1\n"));
    text.Format(L"%S and %ls", "narrow", L"wide");
    EXPECT_EQ(text, CString(L"narrow and wide"));
    text.Format(L"100%%");
    EXPECT_EQ(text, CString(L"100%"));
    CString longText;
    // Long enough to outgrow a small fixed buffer. The temporary string lives until the end of the
    // full statement, so the pointer stays valid during the call.
    longText.Format(L"%s", static_cast<const wchar_t*>(CString(L'x', 5000)));
    EXPECT_EQ(longText.GetLength(), 5000);
}

TEST(CString, Utf8RoundTripsAndReplacesBrokenBytes) {
    const std::string text = "Nacht – 夜勤 🌙 O'Brien \"x\"; DROP";
    EXPECT_EQ(Utf8FromCString(CStringFromUtf8(text)), text);
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the \xff escape.
    EXPECT_EQ(CStringFromUtf8("a\xff"
                              "b"),
              CString(L"a\uFFFDb"));
    EXPECT_EQ(CStringFromUtf8("\xe2\x82"), CString(L"\uFFFD\uFFFD"));
    EXPECT_EQ(CStringFromUtf8("\xc0\xaf"), CString(L"\uFFFD\uFFFD"));  // overlong
}

TEST(CString, PiecesAndComparisons) {
    CString s(L"  Two shifts  ");
    s.TrimRight();
    EXPECT_EQ(s, CString(L"  Two shifts"));
    s.TrimLeft();
    EXPECT_EQ(s.Left(3), CString(L"Two"));
    EXPECT_EQ(s.Mid(4), CString(L"shifts"));
    EXPECT_EQ(s.Mid(4, 2), CString(L"sh"));
    EXPECT_EQ(s.Right(2), CString(L"ts"));
    EXPECT_EQ(s.Find(L's'), 4);
    EXPECT_EQ(s.Find(L"if"), 6);
    EXPECT_EQ(s.Find(L'z'), -1);
    EXPECT_EQ(s.Left(99), s);
    // Works on a copy because MakeUpper changes its string in place, and s is compared again
    // below.
    EXPECT_EQ(CString(s).MakeUpper(), CString(L"TWO SHIFTS"));
    EXPECT_EQ(s.CompareNoCase(L"two SHIFTS"), 0);
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_TRUE(s == L"Two shifts");
    EXPECT_EQ(CString(L"a") + L"b" + CString(L"c") + L'd', CString(L"abcd"));
    EXPECT_TRUE(CString().IsEmpty());
}

}  // namespace

}  // namespace workcal
