#include "host/TextOutput.h"

#include <algorithm>
#include <cstdio>

#include "platform/DateConstants.h"
#include "platform/IsoTime.h"
#include "platform/dao/DatabaseName.h"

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
    for (size_t i = 0; i < s.size(); ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        // The C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
        const bool c1 = byte == 0xc2 && i + 1 < s.size() &&
                        (static_cast<unsigned char>(s[i + 1]) & 0xe0) == 0x80;
        if (s[i] == '"' || s[i] == '\\') {
            out += '\\';
            out += s[i];
        } else if (byte < 0x20 || byte == 0x7f || c1) {
            // JSON allows no raw control character below U+0020 in a string; DEL and the C1
            // controls are escaped as well, so that no output of ours carries terminal controls.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          c1 ? static_cast<unsigned char>(s[++i]) : byte);
            out += escape;
        } else {
            out += s[i];
        }
    }
    return out + "\"";
}

namespace {

// The length of the UTF-8 sequence at text[pos] and its code point; 0 for a byte that begins
// no well-formed sequence (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, or cut short).
size_t Utf8Sequence(const std::string& text, size_t pos, char32_t* codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *codePoint = value;
    return length;
}

}  // namespace

std::string TerminalText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        const size_t length = Utf8Sequence(utf8, pos, &c);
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
        } else if (c >= 0x80 && c <= 0x9F) {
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
