// workcal render: draw a month of a calendar as the editor shows it.
#include "host/Commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/File.h"
#include "platform/IsoTime.h"
#include "platform/gdi/DC.h"
#include "view/GridPaint.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

// "3,4,10-12" as days of the month: day numbers and ranges of them, digits only.
std::vector<int> ParseDays(const std::string& text, int daysInMonth, const std::string& month) {
    const auto refuse = [&] {
        UsageError("--select \"" + Echoed(text) + "\" is not a list of days like 3,4,10-12");
    };
    std::vector<int> days;
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t comma = std::min(text.find(',', begin), text.size());
        const std::string item = text.substr(begin, comma - begin);
        const size_t dash = item.find('-');
        const auto first = StrictInteger(item.substr(0, dash));
        const auto last = dash == std::string::npos ? first : StrictInteger(item.substr(dash + 1));
        if (!first || !last || *first < 0 || *last < 0) {
            refuse();
        }
        if (*first < 1 || *last > daysInMonth || *first > *last) {
            UsageError("--select: " + Echoed(item) + " is not a range of days of " + month);
        }
        for (auto d = *first; d <= *last; ++d) {
            days.push_back(static_cast<int>(d));
        }
        begin = comma + 1;
    }
    return days;
}

// The part of `file` after its last dot, in lower case ("PNG" is "png").
std::string Extension(const std::string& file) {
    const size_t dot = file.rfind('.');
    const size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

// A size for the report: "211.5".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

int Run(const Arguments& args) {
    Options options(args, {"month", "output", "select", "scale"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string monthText = options.Required("month");
    const std::string file = options.Required("output");
    const auto month = ParseIsoMonth(monthText);
    if (!month) {
        UsageError("--month \"" + Echoed(monthText) + "\" is not a month like 2026-03 in " +
                   DateRangeText());
    }
    int scale = 2;
    if (auto s = options.Value("scale")) {
        const auto value = StrictInteger(*s);
        if (!value || *value < 1 || *value > 8) {
            UsageError("--scale is a whole number from 1 to 8, not \"" + Echoed(*s) + "\"");
        }
        scale = static_cast<int>(*value);
    }
    const std::string extension = Extension(file);
    if (extension != "png" && extension != "pdf" && extension != "svg") {
        UsageError("-o " + Echoed(file) + ": the file name ends in .png, .pdf or .svg");
    }

    // Writing the picture over the database would destroy it.
    if (!IsPostgresUri(db) && IsSameFile(file, db)) {
        UsageError("-o " + Echoed(file) + ": that is the database itself; name another file");
    }

    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    set.SetCurrentCalendar(id);
    set.SetDate(*month);
    set.SetFocus(false);
    if (auto select = options.Value("select")) {
        for (int day : ParseDays(*select, MonthGrid::DaysInMonth(*month), monthText)) {
            const COleDateTime date(month->GetYear(), month->GetMonth(), day, 0, 0, 0);
            set.SelectCell(MonthGrid::CellOfDate(*month, date), true);
        }
    }

    // The editor's grid control with an 8-point dialog font (6 x 13 pixel base units) on a
    // 96-dpi screen, times the scale.
    const CSize control = MonthGrid::ControlPixels(CSize(6, 13));
    const int width = control.cx * scale;
    const int height = control.cy * scale;
    const int dpi = 96 * scale;
    const CString path = CStringFromUtf8(file);
    const CRect client(0, 0, width, height);
    // A PDF or SVG file is written as it is finished: only a context that ended well has
    // written the whole picture.
    CDC image;
    CMetaFileDC metafile;
    CDC& dc = extension == "svg" ? metafile : image;
    bool ok = extension == "png"   ? dc.CreateImage(width, height, dpi) == TRUE
              : extension == "pdf" ? dc.CreatePrinter(path, width, height, dpi) == TRUE
                                   : metafile.CreateSvg(path, width, height, dpi) == TRUE;
    if (ok) {
        PaintCalendarGrid(&set, &dc, client);
        ok = (extension == "png" ? dc.SavePng(path) : dc.DeleteDC()) == TRUE;
    }
    if (!ok) {
        const CString reason = dc.GetFileError();
        Fail(Echoed(file) + ": cannot write the picture there" +
             (reason.IsEmpty() ? std::string() : ": " + Utf8FromCString(reason)));
    }
    // The size of what was written: an image in pixels, a page or a drawing in points.
    const std::string size =
        extension == "png"
            ? std::to_string(width) + " x " + std::to_string(height) + " pixels"
            : Number(width * 72.0 / dpi) + " x " + Number(height * 72.0 / dpi) + " pt";
    std::cout << "Wrote " << TerminalText(file) << " (" << size << ")\n";
    return 0;
}

}  // namespace

const Command kRenderCommand = {
    "render", "DB CALENDAR --month YYYY-MM -o FILE [--select DAYS] [--scale N]",
    "draw a month of a calendar as the editor shows it",
    "FILE ends in .png (an image), .pdf (the printed form: the page the editor's Print gives)\n"
    "or .svg, in any letter case. The report gives the size written: pixels for PNG, points\n"
    "(1/72 inch) for PDF and SVG.\n\n"
    "  --month YYYY-MM   the month shown\n"
    "  -o, --output FILE the picture to write\n"
    "  --select DAYS     days shown selected, e.g. 3,4,10-12\n"
    "  --scale N         N times the editor's size on a 96-dpi screen (1 to 8; default 2)\n",
    Run};

}  // namespace workcal
