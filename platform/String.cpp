/*
 * Implements a wide string on top of one std::wstring, together with its conversions to and from
 * UTF-8. Null pointers passed as text count as empty or as no match, and the substring methods
 * clamp positions and counts instead of failing. Formatting runs through FormatV, which first
 * rewrites the format for the C library and then prints into a growing buffer. The UTF-8 functions
 * replace what is not a valid code point with U+FFFD, so converting never fails but may lose the
 * original bytes.
 */
#include "platform/String.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace workcal {

CString::CString(const wchar_t* text) : m_text(text != nullptr ? text : L"") {}

// Copies exactly `length` characters, embedded nulls included, so that many must be readable at
// `text`.
CString::CString(const wchar_t* text, int length)
    : m_text(text != nullptr && length > 0 ? std::wstring(text, static_cast<size_t>(length))
                                           : std::wstring()) {}

CString::CString(wchar_t ch, int repeat)
    : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CString& CString::operator=(const wchar_t* text) {
    m_text = text != nullptr ? text : L"";
    return *this;
}

CString& CString::operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text) {
    if (text != nullptr) {
        m_text += text;
    }
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    m_text += ch;
    return *this;
}

int CString::Compare(const wchar_t* text) const {
    int c = m_text.compare(text != nullptr ? text : L"");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares character by character in lower case, as the current C locale defines it. If one text
// is the beginning of the other, the shorter comes first: "Abc" against L"abcd" gives -1.
int CString::CompareNoCase(const wchar_t* text) const {
    std::wstring_view other(text != nullptr ? text : L"");
    size_t n = std::min(m_text.size(), other.size());
    for (size_t i = 0; i < n; ++i) {
        wint_t a = std::towlower(static_cast<wint_t>(m_text[i]));
        wint_t b = std::towlower(static_cast<wint_t>(other[i]));
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    if (m_text.size() == other.size()) {
        return 0;
    }
    return m_text.size() < other.size() ? -1 : 1;
}

int CString::Find(wchar_t ch, int start) const {
    // A start equal to the length is allowed and simply finds no character.
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* text, int start) const {
    if (text == nullptr || start < 0 || start > GetLength()) {
        return -1;
    }
    // An empty text is found at `start` itself, even at the very end.
    size_t pos = m_text.find(text, static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
    size_t pos = m_text.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    // Asks for more than can remain; the other overload cuts the count down to the rest.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // `first` is clamped before `count`, whose limit depends on it: Mid(3, 10) of "abcde" gives 3,
    // then 2, so "de". A negative first becomes 0 without shortening the count.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_text.size() && std::iswspace(static_cast<wint_t>(m_text[i]))) {
        ++i;
    }
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_text.size();
    while (n > 0 && std::iswspace(static_cast<wint_t>(m_text[n - 1]))) {
        --n;
    }
    m_text.resize(n);
    return *this;
}

CString& CString::Trim() {
    // With the end cut first, less text has to move when the front is erased.
    return TrimRight().TrimLeft();
}

CString& CString::MakeUpper() {
    for (wchar_t& ch : m_text) {
        // Maps one character to one character, so the length never changes.
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    }
    return *this;
}

CString& CString::MakeLower() {
    for (wchar_t& ch : m_text) {
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    }
    return *this;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    std::wstring_view from(oldText != nullptr ? oldText : L"");
    std::wstring_view to(newText != nullptr ? newText : L"");
    // An empty search text matches at every position, and the loop below would not end.
    if (from.empty()) {
        return 0;
    }
    int count = 0;
    size_t pos = 0;
    while ((pos = m_text.find(from, pos)) != std::wstring::npos) {
        m_text.replace(pos, from.size(), to);
        // Steps over the inserted text so that it is not searched again. Replacing "a" by "aa" in
        // "aba" gives "aabaa" and a count of 2; without the step it would go on forever.
        pos += to.size();
        ++count;
    }
    return count;
}

int CString::Remove(wchar_t ch) {
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

namespace {

// Rewrites a format of the platform's wide printf dialect into the C library's: there "%s" and
// "%c" in a wide format take narrow arguments, on the platform they take wide ones.
std::wstring TranslateFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p != L'\0'; ++p) {
        out += *p;
        if (*p != L'%') {
            continue;
        }
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        // Flags, width, precision.
        while (*p != L'\0' && std::wcschr(L"-+ #0123456789.*", *p) != nullptr) {
            out += *p++;
        }
        bool hasLength = false;
        bool narrow = false;
        // "%I64d" becomes "%lld". The tests run left to right and stop at the first mismatch, so
        // they don't read past the terminator.
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            out += L"ll";
            p += 3;
            hasLength = true;
        }
        // The terminator is tested first because wcschr would find it in the set too. An 'h' is
        // noted but not copied, so "%hs" comes out as "%s", which is narrow in the C library.
        while (*p != L'\0' && std::wcschr(L"hlLqjzt", *p) != nullptr) {
            if (*p == L'h') {
                narrow = true;
            } else {
                out += *p;
            }
            hasLength = true;
            ++p;
        }
        // Leaves before the loop's own step could move p beyond the terminator.
        if (*p == L'\0') {
            break;
        }
        wchar_t conv = *p;
        if (conv == L's' || conv == L'c') {
            // Adds the 'l' that makes the argument wide unless it is already there: "%-10s"
            // becomes "%-10ls", and "%ls" stays as it is.
            if (!narrow && (!hasLength || out.back() != L'l')) {
                out += L'l';
            }
            out += conv;
        } else if (conv == L'S' || conv == L'C') {
            out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
        } else {
            out += conv;
        }
    }
    return out;
}

}  // namespace

void CString::FormatV(const wchar_t* format, va_list args) {
    if (format == nullptr) {
        m_text.clear();
        return;
    }
    std::wstring translated = TranslateFormat(format);
    // The size goes from 256 up by fours to 2^24 characters, which makes nine tries at most.
    std::vector<wchar_t> buffer(256);
    // vswprintf reports -1 both for a small buffer and for an argument it cannot convert, so
    // the buffer grows to a bound and the text is empty past it.
    while (buffer.size() <= (1u << 24)) {
        va_list copy;
        // vswprintf uses up the list it is given, so each try needs a fresh copy.
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            // The text changes only now, after printing, so arguments may point into this very
            // string.
            m_text.assign(buffer.data(), static_cast<size_t>(n));
            return;
        }
        buffer.resize(buffer.size() * 4);
    }
    m_text.clear();
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    // The tail is built apart, so arguments may refer to the text being extended, and a failed
    // conversion appends nothing.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_text += tail.m_text;
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.m_text + b.m_text);
}

CString operator+(const CString& a, const wchar_t* b) {
    CString r(a);
    // Goes through +=, which ignores a null pointer.
    r += b;
    return r;
}

CString operator+(const wchar_t* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, wchar_t b) {
    CString r(a);
    r += b;
    return r;
}

CString CStringFromUtf8(std::string_view utf8) {
    std::wstring out;
    // A character takes at least one byte, so this reservation is enough for the result.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        size_t extra = 0;
        if (byte < 0x80) {
            cp = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            // The lead byte gives its low bits and the number of bytes to follow. For C3 A9, cp
            // starts as 3, and (3 << 6) | 0x29 is 0xE9.
            cp = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            cp = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            cp = byte & 0x07;
            extra = 3;
        } else {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // The least code point for each count of extra bytes; anything lower was written longer
        // than needed. C0 80, for instance, decodes to 0, which is below 0x80.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\uFFFD';
            // Skips one byte only, so the bytes after a bad lead get their own chance: E2 82 41
            // gives U+FFFD twice, then "A".
            ++i;
            continue;
        }
        // One code point goes into one wchar_t, which relies on a 32-bit wchar_t, as on Linux.
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    return CString(std::move(out));
}

size_t Utf8SequenceAt(std::string_view text, size_t pos, char32_t* codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF, so
    // they are refused at once.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, as byte() does no bounds check.
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // The lead byte alone does not rule out E0 80 80 (overlong), ED A0 80 (a surrogate) or F4 90
    // 80 80 (0x110000). `codePoint` is written only on success.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *codePoint = value;
    return length;
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<char32_t>(wc);
        // A negative wchar_t becomes a huge value in the cast and is caught here as well. The
        // replacement then comes out as EF BF BD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Four bits, then six, then six: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8FromCString(const CString& text) {
    // Passes the whole string with its length; going through the plain pointer would stop at the
    // first embedded null.
    return Utf8FromWide(text.StdString());
}

}  // namespace workcal
