// CString: the platform's wide-character string, a value type that owns its text.
// Text crosses to the outside world (databases, files, the terminal, the toolkit) as UTF-8 through
// CStringFromUtf8 and Utf8FromCString; inside, it is wide. Format() follows the platform's printf
// dialect for wide formats: "%s" and "%c" take wide arguments, "%S" and "%C" narrow ones.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

#define _T(text) L##text

namespace workcal {

class CString {
public:
    CString() = default;
    CString(const wchar_t* text);  // NOLINT: implicit, as the platform's
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1);
    explicit CString(std::wstring text) : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    wchar_t GetAt(int index) const { return m_text[static_cast<size_t>(index)]; }
    void SetAt(int index, wchar_t ch) { m_text[static_cast<size_t>(index)] = ch; }
    wchar_t operator[](int index) const { return GetAt(index); }

    operator const wchar_t*() const { return m_text.c_str(); }  // NOLINT: as the platform's
    const wchar_t* GetString() const { return m_text.c_str(); }
    const std::wstring& StdString() const { return m_text; }

    CString& operator=(const wchar_t* text);
    CString& operator+=(const CString& text);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);

    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    CString& MakeUpper();
    CString& MakeLower();
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);

    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const wchar_t* b);
    friend CString operator+(const wchar_t* a, const CString& b);
    friend CString operator+(const CString& a, wchar_t b);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == b; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.m_text <=> b.m_text;
    }
    friend std::strong_ordering operator<=>(const CString& a, const wchar_t* b) {
        return a.m_text <=> std::wstring_view(b);
    }

private:
    std::wstring m_text;
};

// UTF-8 at every boundary to the outside. Invalid input bytes become U+FFFD.
CString CStringFromUtf8(std::string_view utf8);
// The length of the well-formed UTF-8 sequence at text[pos] (pos < text.size()) and its code
// point; 0 for a byte that begins none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short), which CStringFromUtf8 turns into U+FFFD.
size_t Utf8SequenceAt(std::string_view text, size_t pos, char32_t* codePoint);
std::string Utf8FromCString(const CString& text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace workcal
