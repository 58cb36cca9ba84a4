#include "host/TextOutput.h"

#include <algorithm>

#include "platform/DateConstants.h"
#include "platform/IsoTime.h"

std::string WeekdayName(int day) {
    return Utf8FromCString(CString(kWeekdayNames[day - 1]));
}

std::string Text(const CString& s) {
    return Utf8FromCString(s);
}

namespace {

// The seconds of the day a stored shift covers, [start, end); an end at 00:00 is 24:00.
struct DaySpan {
    int start;
    int end;
};
DaySpan SpanOf(const COleDateTime& start, const COleDateTime& end) {
    auto second = [](const COleDateTime& t) {
        return t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond();
    };
    const int e = second(end);
    return {second(start), e == 0 ? 86400 : e};
}

}  // namespace

std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    if (starts.GetCount() == 0) {
        return "-";
    }
    std::string text;
    for (int i = 0; i < starts.GetCount(); ++i) {
        const std::string shown = ClockTime(starts[i]) + "-" + ClockTime(ends[i], true);
        text += (i > 0 ? ", " : "") + shown;
        // Stored shifts are not checked when they are read: say what the working time skips
        // (a shift that ends before it starts) or counts once (time that two shifts share).
        const DaySpan span = SpanOf(starts[i], ends[i]);
        if (span.end < span.start) {
            text += " (ends before it starts)";
            continue;
        }
        for (int j = 0; j < i; ++j) {
            const DaySpan other = SpanOf(starts[j], ends[j]);
            if (std::max(span.start, other.start) < std::min(span.end, other.end)) {
                text += " (overlaps " + ClockTime(starts[j]) + "-" + ClockTime(ends[j], true) + ")";
                break;
            }
        }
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
