#include "host/TextOutput.h"

#include "platform/DateConstants.h"
#include "platform/IsoTime.h"

std::string WeekdayName(int day) {
    return Utf8FromCString(CString(kWeekdayNames[day - 1]));
}

std::string Text(const CString& s) {
    return Utf8FromCString(s);
}

std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    if (starts.GetCount() == 0) {
        return "-";
    }
    std::string text;
    for (int i = 0; i < starts.GetCount(); ++i) {
        text += (i > 0 ? ", " : "") + ClockTime(starts[i]) + "-" + ClockTime(ends[i], true);
    }
    return text;
}

std::string DateRangeText() {
    return "the years " + std::to_string(kOleDateFirstYear) + " to " +
           std::to_string(kOleDateLastYear);
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}
