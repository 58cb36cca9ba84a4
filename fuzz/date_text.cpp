// Text to date and back: VarDateFromStr with each of its flags, then VarBstrFromDate, and the
// same through COleDateTime::ParseDateTime and Format. Whatever text is accepted gives a value
// in the supported range that formats to a text reading back to it; a refused text leaves the
// output alone.
#include <cstdint>
#include <string>

#include "fuzz/DateRoundTrip.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200) {
        return -1;  // the conversions read times and dates, not documents
    }
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const CString wide = CStringFromUtf8(utf8);
    const ULONG flagsOf[] = {0, VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY};
    for (ULONG flags : flagsOf) {
        const double untouched = 1234.5;
        double value = untouched;
        HRESULT hr = VarDateFromStr(wide, LOCALE_USER_DEFAULT, flags, &value);
        if (FAILED(hr)) {
            FUZZ_CHECK(hr == DISP_E_TYPEMISMATCH, "a refused text gives a type mismatch");
            FUZZ_CHECK(value == untouched, "a refused text changed the output");
            continue;
        }
        FUZZ_CHECK(value > kOleDateLowerBound && value < kOleDateUpperBound,
                   "an accepted text gives a date outside the range");
        if (flags == VAR_TIMEVALUEONLY) {
            FUZZ_CHECK(value >= 0 && value < 1, "a time alone lies on day 0");
        }
        if (flags == VAR_DATEVALUEONLY) {
            FUZZ_CHECK(value == std::trunc(value), "a date alone has no time of day");
        }
        std::wstring text;
        FUZZ_CHECK(FormatOleDate(value, 0, &text),
                   "an accepted text gives a value that "
                   "does not format");
        CheckFormattedTextReadsBack(value, 0, text);

        if (flags == 0) {
            COleDateTime moment;
            FUZZ_CHECK(moment.ParseDateTime(wide),
                       "ParseDateTime refuses what VarDateFromStr reads");
            FUZZ_CHECK(moment.GetStatus() == COleDateTime::valid && moment.m_dt == value,
                       "ParseDateTime reads another value");
            const CString shown = moment.Format();
            FUZZ_CHECK(shown.StdString() == text, "Format differs from VarBstrFromDate");
            COleDateTime back;
            FUZZ_CHECK(back.ParseDateTime(shown), "a formatted moment does not parse back");
            FUZZ_CHECK(back == moment, "a formatted moment reads back as another moment");
        }
    }
    COleDateTime refused;
    if (!refused.ParseDateTime(wide)) {
        FUZZ_CHECK(refused.GetStatus() == COleDateTime::invalid && refused.m_dt == 0.0,
                   "a refused text leaves an invalid value with day count 0");
    }
    return 0;
}
