#include "host/TextOutput.h"

#include <algorithm>
#include <cstdio>

#include "platform/DateConstants.h"
#include "platform/IsoTime.h"
#include "platform/dao/DatabaseName.h"
#include "service/CalendarNames.h"

namespace workcal {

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
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(s, i, &c);
        if (s[i] == '"' || s[i] == '\\') {
            out += '\\';
            out += s[i];
        } else if (length != 0 && IsHiddenCharacter(c)) {
            // JSON allows no raw control character below U+0020 in a string; DEL, the C1
            // controls, the bidirectional controls and the invisible characters are escaped as
            // well, so that no output of ours carries terminal controls or hides text.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(s, i, length == 0 ? 1 : length);
        }
        i += length == 0 ? 1 : length;
    }
    return out + "\"";
}

std::string TerminalText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(utf8, pos, &c);
        char escape[8];
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x",
                          static_cast<unsigned>(static_cast<unsigned char>(utf8[pos])));
            out += escape;
            ++pos;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else if (IsHiddenCharacter(c)) {  // C1, bidirectional controls, invisible ones
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(utf8, pos, length);
        }
        pos += length;
    }
    return out;
}

std::string Echoed(const std::string& argument) {
    const std::string shown = TerminalText(RedactDatabaseName(argument));
    // Cut after kEchoedCharacters code points (the escaped text is well-formed UTF-8).
    size_t characters = 0;
    for (size_t pos = 0; pos < shown.size(); ++pos) {
        if ((static_cast<unsigned char>(shown[pos]) & 0xC0u) != 0x80u &&
            characters++ == kEchoedCharacters) {
            return shown.substr(0, pos) + "...";
        }
    }
    return shown;
}

}  // namespace workcal
