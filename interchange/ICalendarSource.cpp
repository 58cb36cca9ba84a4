/*
 * Turns iCalendar text into unfolded lines that remember where they began, then answers questions
 * about positions from them. UnfoldedLines runs first, and its result is what the outline and the
 * two line lookups take; nothing is kept between calls. Component kinds come from libical, while
 * nesting is tracked here with a stack of open BEGIN lines. The lookups scan from the top and
 * return the first line that fits.
 */
#include "interchange/ICalendarSource.h"

#include <libical/ical.h>

#include <cctype>

namespace workcal {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// A line split as the parser splits it: the property name, up to the first ':' or ';', and
// what follows that character.
struct NameAndRest {
    std::string name;  // upper case
    std::string rest;
};

// "DTSTART;VALUE=DATE:20260302" gives DTSTART and "VALUE=DATE:20260302"; a line with neither
// separator is all name.
NameAndRest Split(const std::string& line) {
    const size_t end = line.find_first_of(":;");
    if (end == std::string::npos) {
        return {Upper(line), ""};
    }
    return {Upper(line.substr(0, end)), line.substr(end + 1)};
}

// What a BEGIN line names, for a message: the text after its colon.
std::string ShownComponentName(const std::string& line) {
    const size_t colon = line.find(':');
    return colon == std::string::npos ? "" : line.substr(colon + 1);
}

}  // namespace

std::vector<SourceLine> UnfoldedLines(const std::string& text) {
    std::vector<SourceLine> lines;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without LF still counts; `at` then passes the size and ends the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        ++number;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().text += line.substr(1);
        } else {
            lines.push_back({line, number});
        }
        at = end + 1;
    }
    return lines;
}

ComponentOutline OutlineOf(const std::vector<SourceLine>& lines) {
    struct Open {
        icalcomponent_kind kind;
        std::string name;
        int line;
    };
    ComponentOutline outline;
    std::vector<Open> open;
    for (const SourceLine& l : lines) {
        const NameAndRest split = Split(l.text);
        if (split.name == "BEGIN") {
            // libical takes the kind from the text after the name, by its own prefix rule
            // ("VEVENTS" is a VEVENT), so the outline asks libical.
            const icalcomponent_kind kind = icalcomponent_string_to_kind(split.rest.c_str());
            // Tested before the push, so the stack holds only the enclosing components: size 1
            // means a direct child of the outermost one, which is components.back().
            if (open.empty()) {
                outline.components.push_back(
                    {ShownComponentName(l.text), l.line, kind == ICAL_VCALENDAR_COMPONENT, {}});
            } else if (open.size() == 1 && kind == ICAL_VEVENT_COMPONENT) {
                outline.components.back().eventLines.push_back(l.line);
            }
            open.push_back({kind, ShownComponentName(l.text), l.line});
        } else if (split.name == "END" && !open.empty()) {
            open.pop_back();
        }
    }
    if (!open.empty()) {
        outline.unclosedName = open.front().name;
        outline.unclosedLine = open.front().line;
    }
    return outline;
}

int LineQuotedBy(const std::vector<SourceLine>& lines, const std::string& message) {
    const size_t colon = message.rfind(": ");
    if (colon == std::string::npos) {
        return 0;
    }
    std::string quoted = message.substr(colon + 2);
    while (!quoted.empty() && std::isspace(static_cast<unsigned char>(quoted.back()))) {
        quoted.pop_back();
    }
    // An empty string would be found in every line and so give the first one.
    if (quoted.empty()) {
        return 0;
    }
    for (const SourceLine& l : lines) {
        if (l.text.find(quoted) != std::string::npos) {
            return l.line;
        }
    }
    return 0;
}

int LineOfProperty(const std::vector<SourceLine>& lines, const std::string& name, int from,
                   int nth) {
    for (const SourceLine& l : lines) {
        // The count drops only on a match, since && stops earlier otherwise: with `nth` 1 the
        // first match is passed over and the second returned. The size test leaves out a line that
        // is the bare name with no separator.
        if (l.line >= from && Split(l.text).name == name && l.text.size() > name.size() &&
            nth-- == 0) {
            return l.line;
        }
    }
    return from;
}

std::string ShortName(const std::string& name) {
    constexpr size_t kMostBytes = 60;
    if (name.size() <= kMostBytes) {
        return name;
    }
    size_t end = kMostBytes;
    // name[end] is the first byte cut off. If a three-byte character fills bytes 59 to 61, byte 60
    // is a continuation, so the cut moves back to 59.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;  // not inside a UTF-8 sequence
    }
    return name.substr(0, end) + "...";
}

}  // namespace workcal
