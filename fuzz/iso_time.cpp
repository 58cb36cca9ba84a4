// ISO 8601 moments and months as the command line reads them: whatever parses is a valid moment
// of the supported range that prints to the text's own form and parses back to itself.
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/IsoTime.h"

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) {
        return -1;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto moment = ParseIsoMoment(text)) {
        FUZZ_CHECK(moment->GetStatus() == COleDateTime::valid, "a parsed moment is valid");
        const std::string printed = IsoMoment(*moment);
        const auto back = ParseIsoMoment(printed);
        FUZZ_CHECK(back.has_value(), "a printed moment parses back");
        FUZZ_CHECK(*back == *moment, "a printed moment reads back as another moment");
        FUZZ_CHECK(IsoMoment(*back) == printed, "printing is stable");
        FUZZ_CHECK(IsoDate(*moment) == printed.substr(0, 10), "the date is the moment's start");
        // The text itself, when it is already in the printed form, prints as it was typed.
        if (text.size() == 19 && text[10] == 'T' && text.find("T24:") == std::string::npos) {
            FUZZ_CHECK(printed == text, "a moment in printed form prints unchanged");
        }
        const std::string clock = ClockTime(*moment);
        const bool hasSeconds = printed.substr(17, 2) != "00";
        FUZZ_CHECK(clock == printed.substr(11, hasSeconds ? 8 : 5),
                   "the clock time is the moment's hour and minute, and its seconds if any");
    }

    if (const auto month = ParseIsoMonth(text)) {
        FUZZ_CHECK(month->GetStatus() == COleDateTime::valid && month->GetDay() == 1,
                   "a month is its first day");
        FUZZ_CHECK(IsoDate(*month) == text + "-01", "a month prints as its first day");
    }
    return 0;
}
