// The text of an iCalendar file as the parser reads it: its lines and the outline of its
// components, with the line each begins on. libical's tree keeps no line numbers, and a
// component it has no name for is nameless there; this tells where things are, and what they
// are called in the file.
#pragma once

#include <string>
#include <vector>

namespace workcal {

struct SourceLine {
    std::string text;  // unfolded, without its line end
    int line;          // the line of the file it begins on, from 1
};

// The lines of the text as the parser reads them: split at LF (a CR before it dropped), a line
// that begins with a blank or a tab continuing the one before.
std::vector<SourceLine> UnfoldedLines(const std::string& text);

// The components of the file as libical nests them: a line whose property name is BEGIN (in any
// letter case) opens one, named by what follows the name; any END line closes the innermost one
// open, whatever it names; an END with none open is ignored.
struct ComponentOutline {
    struct TopLevel {
        std::string name;             // as written after "BEGIN:" (may be empty)
        int line = 0;                 // of its BEGIN line
        bool isCalendar = false;      // libical reads the name as VCALENDAR
        std::vector<int> eventLines;  // the BEGIN lines of its VEVENTs (direct children only)
    };
    std::vector<TopLevel> components;  // outermost components, in file order
    std::string unclosedName;          // the outermost component still open at the end ...
    int unclosedLine = 0;              // ... and its BEGIN line; 0 when every one was closed
};
ComponentOutline OutlineOf(const std::vector<SourceLine>& lines);

// The line that holds what a parser message quotes at its end ("... Removing entire property:
// 2026x0101"), or 0.
int LineQuotedBy(const std::vector<SourceLine>& lines, const std::string& message);

// The line of the property `name` (upper case) on or after line `from`, the first or the
// `nth` after it (from 0); `from` when there is none.
int LineOfProperty(const std::vector<SourceLine>& lines, const std::string& name, int from,
                   int nth = 0);

// A name as it may be shown in a message: at most 60 bytes of it (whole UTF-8 sequences).
std::string ShortName(const std::string& name);

}  // namespace workcal
