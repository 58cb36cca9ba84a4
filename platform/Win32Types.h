// The basic scalar types, result codes and records of the host platform, at the widths the
// platform gives them: DWORD, UINT and ULONG are 32-bit unsigned, LONG is 32-bit signed, BOOL is
// a 32-bit int. Signatures of the library that say `long` keep `long`; their values fit 32 bits.
#pragma once

#include <cstdint>

namespace workcal {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using LCID = DWORD;
using HRESULT = std::int32_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;

// An OLE Automation date: days since 30 December 1899, the fraction being the time of day.
using DATE = double;
// A length-prefixed wide string of OLE Automation; here a plain heap string (SysAllocString).
using BSTR = wchar_t*;

// TRUE and FALSE are constants, not macros, so that they neither leak into a program that
// includes the library nor clash with its own. A program that has TRUE/FALSE macros of its own
// (glib's, say) before it includes us keeps them: they are set aside while the constants are
// declared, and the library's headers then read the program's macros, which have the same values.
#pragma push_macro("TRUE")
#pragma push_macro("FALSE")
#undef TRUE
#undef FALSE
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
#pragma pop_macro("TRUE")
#pragma pop_macro("FALSE")

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Locales. Every locale of this platform is English (United States).
constexpr LCID LANG_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LANG_EN_US = 0x0409;

// Flags of the date/text conversions.
constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001;
constexpr ULONG VAR_DATEVALUEONLY = 0x00000002;

// A calendar date and time split into fields (the platform's SYSTEMTIME).
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

}  // namespace workcal
