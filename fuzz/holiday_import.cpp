// The holiday import over any file and any period: the period from the first bytes (anywhere
// from the year 50 to 10050, so that it reaches beyond the library's dates at both ends), the
// file from the rest. A file that is read gives dates that are valid, at 00:00, inside the
// period and the library's range, ascending, each once; a refusal has a reason and changes
// nothing. The work is capped lower than the import's own, so that each input runs quickly: a
// run that takes long (libFuzzer's -timeout) is work the cap did not count.
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "interchange/CivilDate.h"
#include "interchange/HolidayImport.h"

namespace workcal {

namespace {

constexpr long long kFuzzWork = 200000;

CivilDate CivilOf(long long dayNumber) {
    const civil::Fields f = civil::FromDayNumber(dayNumber);
    return {static_cast<int>(f.year), f.month, f.day};
}

long long DayNumberOf(const CivilDate& c) {
    return civil::DayNumber(c.year, c.month, c.day);
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const long long firstDay =
        civil::DayNumber(in.Between(50, 10050), static_cast<int>(in.Between(1, 12)), 1) +
        in.Between(0, 30);
    // Mostly a year or two; sometimes up to the whole range of the library's dates.
    const long long length = in.Bit() ? in.Between(0, 800) : in.Between(0, 4000000);
    const CivilDate first = CivilOf(firstDay);
    const CivilDate last = CivilOf(firstDay + length);
    const std::string text = in.Rest();

    HolidayDates holidays;
    HolidayDate untouched;
    untouched.date = COleDateTime(2000, 1, 1, 0, 0, 0);
    untouched.summary = "untouched";
    holidays.dates.push_back(untouched);
    holidays.outsideRange = -7;
    holidays.events = -7;
    ICalendarError error;
    if (!ReadHolidayDates(text, first, last, holidays, error, kFuzzWork)) {
        FUZZ_CHECK(!error.reason.empty(), "a refusal has no reason");
        FUZZ_CHECK(error.line >= 0, "a refusal names a line before the first");
        FUZZ_CHECK(holidays.dates.size() == 1 && holidays.dates[0].summary == "untouched" &&
                       holidays.outsideRange == -7 && holidays.events == -7,
                   "a refusal changed what it was given");
        return 0;
    }
    FUZZ_CHECK(holidays.outsideRange >= 0 && holidays.events >= 0, "negative counts");
    long long previous = firstDay - 1;
    for (const HolidayDate& h : holidays.dates) {
        FUZZ_CHECK(h.date.GetStatus() == COleDateTime::valid, "a date is not valid");
        FUZZ_CHECK(h.date.GetHour() == 0 && h.date.GetMinute() == 0 && h.date.GetSecond() == 0,
                   "a date is not at 00:00");
        const long long day = DayNumberOf({h.date.GetYear(), h.date.GetMonth(), h.date.GetDay()});
        FUZZ_CHECK(day >= firstDay && day <= firstDay + length, "a date outside the period");
        FUZZ_CHECK(day > previous, "dates not ascending, or a date twice");
        previous = day;
    }
    return 0;
}
