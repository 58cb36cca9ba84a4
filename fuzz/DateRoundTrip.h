// The round-trip rules shared by the date conversion targets: a formatted value parses back to
// the same moment (to the second), and after one round the value and its text stay fixed.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/DateConstants.h"
#include "platform/OleAuto.h"

namespace workcal {

// A day count on the continuous scale, where negative counts carry their time of day mirrored:
// -1.25 (29 December 1899 06:00) is -0.75 days from the epoch.
inline double ContinuousDays(double date) {
    return date > -0.5 / 86400.0 ? date : 2.0 * std::ceil(date) - date;
}

// The text VarBstrFromDate gives, or nothing (and false) when it refuses the value.
inline bool FormatOleDate(double date, ULONG flags, std::wstring* text) {
    BSTR b = nullptr;
    if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, flags, &b))) {
        FUZZ_CHECK(b == nullptr, "a refused value still produced a text");
        return false;
    }
    FUZZ_CHECK(b != nullptr, "formatting succeeded without a text");
    *text = std::wstring(b, SysStringLen(b));
    SysFreeString(b);
    return true;
}

// `text`, which formatting produced from `date` with `flags`, parses back with the same flags,
// and from then on the value and its text are fixed: the value read back formats to a text that
// parses to that value again. (The first text may differ from the second: a time of day that
// rounds to 00:00:00 is still shown, "6/11/1976 12:00:00 AM", as the platform shows it, while
// the value read back is the date alone.) With flags 0 the value read back is within half a
// second of `date`, unless `date` lies on day 0 and its time rounds up to 24:00, which formats as
// the time alone ("12:00:00 AM"), as the platform does. A value in the last half second of
// 31 December 9999 reads back as 23:59:59 of that day: rounding up would leave the date range.
inline void CheckFormattedTextReadsBack(double date, ULONG flags, const std::wstring& text) {
    double back = 0;
    FUZZ_CHECK(SUCCEEDED(VarDateFromStr(text.c_str(), LOCALE_USER_DEFAULT, flags, &back)),
               "a formatted text does not parse back");
    std::wstring again;
    FUZZ_CHECK(FormatOleDate(back, flags, &again), "a value read back does not format");
    double backAgain = 0;
    FUZZ_CHECK(SUCCEEDED(VarDateFromStr(again.c_str(), LOCALE_USER_DEFAULT, flags, &backAgain)),
               "the text of a value read back does not parse");
    FUZZ_CHECK(backAgain == back, "the text of a value read back reads as another value");
    std::wstring third;
    FUZZ_CHECK(FormatOleDate(backAgain, flags, &third) && third == again,
               "formatting a value read back is not stable");
    const bool wrapsOnDayZero =
        std::trunc(date) == 0 && RoundedSecondOfDay(std::fabs(date)) >= 86400;
    constexpr double kLastSecond =
        static_cast<double>(civil::kLastDay) + (kSecondsPerDay - 1.0) / kSecondsPerDay;
    const double nearest = std::min(ContinuousDays(date), kLastSecond);
    if (flags == 0 && !wrapsOnDayZero) {
        FUZZ_CHECK(std::fabs(ContinuousDays(back) - nearest) <= 1.0001 * kHalfSecond,
                   "the value read back is more than half a second away");
    }
}

}  // namespace workcal
