// workcal render: draw a month of a calendar as the editor shows it.
#include "host/Commands.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/File.h"
#include "platform/IsoTime.h"
#include "platform/gdi/DC.h"
#include "view/GridPaint.h"
#include "view/MonthGridGeometry.h"

namespace {

// "3,4,10-12" as days of the month.
std::vector<int> ParseDays(const std::string& text, int daysInMonth, const std::string& month) {
    std::vector<int> days;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int first = 0;
        int last = 0;
        char dash = 0;
        std::stringstream one(item);
        if (!(one >> first)) {
            UsageError("--select \"" + Echoed(text) + "\" is not a list of days like 3,4,10-12");
        }
        last = first;
        if (one >> dash) {
            if (dash != '-' || !(one >> last)) {
                UsageError("--select \"" + Echoed(text) +
                           "\" is not a list of days like 3,4,10-12");
            }
        }
        std::string rest;
        if (one >> rest) {
            UsageError("--select \"" + Echoed(text) + "\" is not a list of days like 3,4,10-12");
        }
        if (first < 1 || last > daysInMonth || first > last) {
            UsageError("--select: " + Echoed(item) + " is not a range of days of " + month);
        }
        for (int d = first; d <= last; ++d) {
            days.push_back(d);
        }
    }
    return days;
}

int Run(const Arguments& args) {
    Options options(args, {"month", "output", "select", "scale"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string monthText = options.Required("month");
    const std::string file = options.Required("output");
    const auto month = ParseIsoMonth(monthText);
    if (!month) {
        UsageError("--month \"" + Echoed(monthText) + "\" is not a month like 2026-03");
    }
    int scale = 2;
    if (auto s = options.Value("scale")) {
        char* end = nullptr;
        const long value = std::strtol(s->c_str(), &end, 10);
        if (s->empty() || *end != '\0' || value < 1 || value > 8) {
            UsageError("--scale is a whole number from 1 to 8, not \"" + Echoed(*s) + "\"");
        }
        scale = static_cast<int>(value);
    }
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (extension != "png" && extension != "pdf" && extension != "svg") {
        UsageError("-o " + Echoed(file) + ": the file name ends in .png, .pdf or .svg");
    }

    // Writing the picture over the database would destroy it.
    if (!IsPostgresUri(db) && IsSameFile(file, db)) {
        UsageError("-o " + Echoed(file) + ": that is the database itself; name another file");
    }

    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);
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
    std::cout << "Wrote " << TerminalText(file) << " (" << width << " x " << height << ")\n";
    return 0;
}

}  // namespace

const Command kRenderCommand = {
    "render", "DB CALENDAR --month YYYY-MM -o FILE [--select DAYS] [--scale N]",
    "draw a month of a calendar as the editor shows it",
    "FILE ends in .png (an image), .pdf (the printed form) or .svg.\n\n"
    "  --month YYYY-MM   the month shown\n"
    "  -o, --output FILE the picture to write\n"
    "  --select DAYS     days shown selected, e.g. 3,4,10-12\n"
    "  --scale N         N times the editor's size on a 96-dpi screen (1 to 8; default 2)\n",
    Run};
