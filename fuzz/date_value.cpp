// Date to text and back: every value VarBstrFromDate formats parses back (with the same flags)
// to a value that formats to the same text, and every value VariantTimeToSystemTime splits into
// fields is rebuilt by SystemTimeToVariantTime into the same second.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/DateRoundTrip.h"

namespace workcal {

namespace {

// Raw doubles, or a day of the range with a time of day near the ends of the day.
double ValueFrom(FuzzInput& in) {
    switch (in.Byte() % 3) {
        case 0:
            return in.Double();
        case 1: {
            const double day = static_cast<double>(in.Between(-657434, 2958465));
            return day + std::copysign(
                             static_cast<double>(in.Between(0, 0xffffffff)) / 4294967296.0, day);
        }
        default: {
            const double day = static_cast<double>(in.Between(-657434, 2958465));
            const double fromEnd = static_cast<double>(in.Between(0, 100000)) * 1e-11;
            const double time = in.Bit() ? 1.0 - fromEnd : fromEnd;
            return day + std::copysign(time, day);
        }
    }
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const double value = ValueFrom(in);
    const ULONG flagsOf[] = {0, VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY};
    const ULONG flags = flagsOf[in.Byte() % 3];
    const bool inRange = value > kOleDateLowerBound && value < kOleDateUpperBound;

    std::wstring text;
    const bool formatted = FormatOleDate(value, flags, &text);
    FUZZ_CHECK(formatted == inRange, "values in range format, others are refused");
    if (formatted && !(flags == VAR_TIMEVALUEONLY && text.empty())) {
        CheckFormattedTextReadsBack(value, flags, text);
    }

    SYSTEMTIME fields{};
    const int split = VariantTimeToSystemTime(value, &fields);
    FUZZ_CHECK((split != 0) == inRange, "values in range split into fields, others are refused");
    if (split != 0) {
        FUZZ_CHECK(fields.wYear >= 100 && fields.wYear <= 9999, "a split year is out of range");
        FUZZ_CHECK(fields.wMilliseconds == 0, "fields are rounded to the second");
        double rebuilt = 0;
        FUZZ_CHECK(SystemTimeToVariantTime(&fields, &rebuilt) != 0,
                   "split fields do not rebuild a date");
        SYSTEMTIME again{};
        FUZZ_CHECK(VariantTimeToSystemTime(rebuilt, &again) != 0, "a rebuilt date does not split");
        FUZZ_CHECK(again.wYear == fields.wYear && again.wMonth == fields.wMonth &&
                       again.wDay == fields.wDay && again.wHour == fields.wHour &&
                       again.wMinute == fields.wMinute && again.wSecond == fields.wSecond &&
                       again.wDayOfWeek == fields.wDayOfWeek,
                   "a rebuilt date splits into other fields");
    }
    return 0;
}
