// The built workcal program, run end to end on temporary databases.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "support/CalendarFixtures.h"
#include "support/Images.h"
#include "support/PrintedPage.h"
#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

using Outcome = WorkcalOutcome;

// Runs workcal with `args` in `dir`; its standard output goes to `stdoutPath` if one is given.
Outcome Workcal(const std::vector<std::string>& args, const std::string& dir,
                const std::string& stdoutPath = "") {
    return RunWorkcal(args, dir, stdoutPath);
}

class WorkcalCli : public testing::Test {
protected:
    Outcome Do(const std::vector<std::string>& args) { return Workcal(args, m_dir.Path()); }
    std::string Db() const { return m_dir.File("project.db"); }
    void InitSample() {
        const Outcome r = Do({"init", Db(), "--sample"});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    TempDir m_dir;
};

TEST_F(WorkcalCli, InitListAndShowTheSampleSet) {
    InitSample();
    const Outcome list = Do({"list", Db()});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "     1  Standard\n     2  Two shifts\n     3  Night\n");
    const Outcome show = Do({"show", Db(), "Standard"});
    EXPECT_EQ(show.code, 0) << show.err;
    EXPECT_NE(show.out.find("  Monday     08:00-12:00, 13:00-17:00\n"), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("  Sunday     -\n"), std::string::npos);
    EXPECT_NE(show.out.find("  2026-04-03 to 2026-04-06  non-working\n"), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("  2026-03-14                09:00-13:00\n"), std::string::npos);
    const Outcome byId = Do({"show", Db(), "3"});
    EXPECT_NE(byId.out.find("  Monday     00:00-06:00, 22:00-24:00\n"), std::string::npos)
        << byId.out;
}

// The intervals printed are the library's own.
// Rows the load skips or finds twice are listed, so that a person sees them before a save
// cleans them away.
TEST_F(WorkcalCli, ShowListsTheRowsTheLoadSkippedAndDuplicates) {
    InitSample();
    {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        db.Execute(L"DROP INDEX CalendarWorkingTimeSummary_CalendarID_DayOfWeek");
        db.Execute(
            L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) "
            L"VALUES (1, '2026-12-26 00:00:00', '2026-12-24 00:00:00', 0)");
        db.Execute(
            L"INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working) "
            L"VALUES (1, 2, 0)");
        db.Execute(
            L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) "
            L"VALUES (2, NULL, '2026-12-24 00:00:00', 0)");
    }
    const Outcome show = Do({"show", Db(), "Standard"});
    EXPECT_EQ(show.code, 0) << show.err;
    EXPECT_NE(show.out.find("\nSkipped when loading:\n  CalendarExceptionSummary row 2026-12-26 "
                            "to 2026-12-24: FromDate is after ToDate\n"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("\nDuplicate rows:\n  CalendarWorkingTimeSummary rows for Monday: 2 "
                            "rows for one weekday"),
              std::string::npos)
        << show.out;
    EXPECT_EQ(show.out.find("FromDate is null"), std::string::npos);  // calendar 2's
    const Outcome clean = Do({"show", Db(), "Night"});
    EXPECT_EQ(clean.out.find("Skipped"), std::string::npos) << clean.out;
}

TEST_F(WorkcalCli, TimesAgreesWithTheWorkingTimeList) {
    InitSample();
    CDaoDatabase database;
    database.Open(CStringFromUtf8(Db()));
    CFacilityCalendar set(&database);
    set.LoadCalendars();
    struct Query {
        std::string calendar;
        int id;
        std::string from, to;
        COleDateTime fromDate, toDate;
    };
    const Query queries[] = {
        {"Standard", 1, "2026-03-09", "2026-03-16", Day(2026, 3, 9), Day(2026, 3, 16)},
        {"Night", 3, "2026-03-08T23:00", "2026-03-11T05:30", Day(2026, 3, 8, 23),
         Day(2026, 3, 11, 5, 30)},
        {"2", 2, "2026-12-21", "2026-12-28T24:00", Day(2026, 12, 21), Day(2026, 12, 29)},
        // A year and more of night shifts joined across midnight, and the sample's exceptions.
        {"Night", 3, "2025-12-31T12:00", "2027-01-01T03:00", Day(2025, 12, 31, 12),
         Day(2027, 1, 1, 3)},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.calendar);
        List<COleDateTime> times;
        set.GetCalendarTimeList(q.id, q.fromDate, q.toDate, times);
        std::string expected = "start,end\n";
        int n = 0;
        for (auto* node = times.Head(); node != nullptr; node = node->m_next, ++n) {
            expected += Utf8FromCString(node->m_value.Format(L"%Y-%m-%dT%H:%M:%S")) +
                        (n % 2 == 0 ? "," : "\n");
        }
        const Outcome csv =
            Do({"times", Db(), q.calendar, "--from", q.from, "--to", q.to, "--format", "csv"});
        EXPECT_EQ(csv.code, 0) << csv.err;
        EXPECT_EQ(csv.out, expected);
    }
    const Outcome json =
        Do({"times", Db(), "Night", "--from=2026-03-09", "--to=2026-03-10", "--format=json"});
    EXPECT_EQ(json.out,
              "{\"intervals\": [\n"
              "  {\"start\": \"2026-03-09T00:00:00\", \"end\": \"2026-03-09T06:00:00\", "
              "\"seconds\": 21600},\n"
              "  {\"start\": \"2026-03-09T22:00:00\", \"end\": \"2026-03-10T00:00:00\", "
              "\"seconds\": 7200}\n], \"total_seconds\": 28800}\n");
    const Outcome none =
        Do({"times", Db(), "Standard", "--from=2026-03-08", "--to=2026-03-09", "--format=json"});
    EXPECT_EQ(none.out, "{\"intervals\": [], \"total_seconds\": 0}\n");
    const Outcome text =
        Do({"times", Db(), "Standard", "--from", "2026-03-09", "--to", "2026-03-16"});
    EXPECT_NE(text.out.find("Mon 2026-03-09 08:00 - 12:00 "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Total 44:00 in 11 intervals\n"), std::string::npos) << text.out;
}

// Output that cannot be written stops a long listing at once, with the system's reason.
TEST_F(WorkcalCli, TimesIntoAFullOutputFailsEarly) {
    InitSample();
    const Outcome full = Workcal(
        {"times", Db(), "Night", "--from", "0100-01-01", "--to", "9999-12-31", "--format", "csv"},
        m_dir.Path(), "/dev/full");
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("cannot write the output: No space left on device"), std::string::npos)
        << full.err;
}

// Times and durations with seconds show them; whole minutes do not.
TEST_F(WorkcalCli, TimesTextShowsSecondsWhereATimeHasThem) {
    InitSample();
    const Outcome text = Do(
        {"times", Db(), "Standard", "--from", "2026-03-09T08:00:30", "--to", "2026-03-09T16:00"});
    EXPECT_EQ(text.out,
              "Mon 2026-03-09 08:00:30 - 12:00                3:59:30\n"
              "Mon 2026-03-09 13:00 - 16:00                  3:00\n"
              "Total 6:59:30 in 2 intervals\n")
        << text.err;
    const Outcome night =
        Do({"times", Db(), "Night", "--from", "2026-03-09T21:00", "--to", "2026-03-10T02:00:05"});
    EXPECT_EQ(night.out,
              "Mon 2026-03-09 22:00 - Tue 2026-03-10 02:00:05 4:00:05\n"
              "Total 4:00:05 in 1 interval\n")
        << night.err;
}

// Shifts that the editor would refuse can still be stored: show says so, and the total of times
// counts time that two shifts share once.
TEST_F(WorkcalCli, BadStoredShiftsAreMarkedAndCountedOnce) {
    ASSERT_EQ(Do({"init", Db()}).code, 0);
    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        CFacilityCalendar set(&database);
        set.AddNewCalendar(1, L"Bad", false);
        set.SetCalendarShift(1, DataCalendar::Monday, At(8), At(12));
        set.SetCalendarShift(1, DataCalendar::Monday, At(10), At(17));
        set.SetCalendarShift(1, DataCalendar::Tuesday, At(17), At(8));
        set.SetCalendarShift(1, DataCalendar::Tuesday, At(9), At(10));
        set.SetCalendarShift(1, DataCalendar::Wednesday, At(22), At(0));
        set.SetCalendarShift(1, DataCalendar::Wednesday, At(23), At(0));
        set.SaveCalendars();
    }
    const Outcome show = Do({"show", Db(), "Bad"});
    EXPECT_EQ(show.code, 0) << show.err;
    for (const char* line : {
             "  Monday     08:00-12:00, 10:00-17:00 (overlaps 08:00-12:00)\n",
             "  Tuesday    17:00-08:00 (ends before it starts), 09:00-10:00\n",
             "  Wednesday  22:00-24:00, 23:00-24:00 (overlaps 22:00-24:00)\n",
             "  Thursday   -\n",
         }) {
        EXPECT_NE(show.out.find(line), std::string::npos) << line << show.out;
    }
    const Outcome times = Do({"times", Db(), "Bad", "--from", "2026-03-02", "--to", "2026-03-05"});
    EXPECT_EQ(times.code, 0) << times.err;
    EXPECT_NE(times.out.find("Total 12:00 in 5 intervals\n"), std::string::npos) << times.out;
}

TEST_F(WorkcalCli, HoursFinishAndNextAnswerFromTheLibrary) {
    InitSample();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"hours", Db(), "Standard", "--from", "2026-03-09", "--to", "2026-03-16"}, "44:00\n"},
        {{"hours", Db(), "Night", "--from", "2026-03-09T12:00", "--to", "2026-03-10T12:00"},
         "8:00\n"},
        {{"hours", Db(), "1", "--from", "2026-03-09T08:00", "--to", "2026-03-09T08:00:30"},
         "0:00:30\n"},
        {{"hours", Db(), "Standard", "--from=2026-03-09", "--to=2026-03-10", "--format=json"},
         "{\"from\": \"2026-03-09T00:00:00\", \"to\": \"2026-03-10T00:00:00\", "
         "\"seconds\": 28800, \"hours\": \"8:00\"}\n"},
        {{"finish", Db(), "Standard", "--start", "2026-03-06T15:00", "--work", "16h"},
         "2026-03-10T15:00:00\n"},
        {{"finish", Db(), "Standard", "--start", "2026-03-09T08:00", "--work", "PT16H"},
         "2026-03-10T17:00:00\n"},
        {{"finish", Db(), "Standard", "--start", "2026-03-09T11:00", "--work", "1h30m"},
         "2026-03-09T13:30:00\n"},
        {{"finish", Db(), "Standard", "--start", "2026-03-10T15:00", "--work", "960m",
          "--backwards"},
         "2026-03-06T15:00:00\n"},
        {{"next", Db(), "Standard", "--at", "2026-03-07T10:00"}, "2026-03-09T08:00:00\n"},
        {{"next", Db(), "Standard", "--at", "2026-03-09T10:00"}, "2026-03-09T10:00:00\n"},
        // The end of the range of dates is a moment to give; it counts to its last second.
        {{"hours", Db(), "Standard", "--from", "9999-12-27", "--to", "9999-12-31T24:00"},
         "40:00\n"},
        {{"times", Db(), "Standard", "--from", "9999-12-31T16:00", "--to", "9999-12-31T24:00",
          "--format", "csv"},
         "start,end\n9999-12-31T16:00:00,9999-12-31T17:00:00\n"},
        {{"finish", Db(), "Standard", "--start", "9999-12-31T24:00", "--work", "1h", "--backwards"},
         "9999-12-31T16:00:00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2] + " " + c.args[4]);
        const Outcome r = Do(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// Cell `cell` of a picture that render drew at `scale`, in the picture's pixels: the grid
// control's client area under MM_HIMETRIC at 96 dpi times the scale.
CRect RenderedCell(int cell, int scale) {
    const CSize size = MonthGrid::ControlPixels(CSize(6, 13));
    CDC dc;
    dc.CreateImage(size.cx * scale, size.cy * scale, 96 * scale);
    dc.SetMapMode(MM_HIMETRIC);
    CRect client(0, 0, size.cx * scale, size.cy * scale);
    dc.DPtoLP(&client);
    CRect box = MonthGrid::CellBox(client, cell);
    dc.LPtoDP(&box);
    box.NormalizeRect();
    return box;
}

// March 2026 of the sample's Standard calendar (the 1st is a Sunday, in cell 0; the 14th a
// working exception) with the 3rd, 4th and 10th to 12th selected, as the picture shows it.
template <class Picture>
void ExpectTheSampleMarch(const Picture& picture, int scale) {
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    constexpr COLORREF kSilver = RGB(192, 192, 192);
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    struct Case {
        int day;
        const char* what;
        COLORREF fill;  // 0x1000000: the grey hatch on white
    };
    const Case cases[] = {
        {3, "selected", kBlack},  {4, "selected", kBlack},  {10, "selected", kBlack},
        {12, "selected", kBlack}, {5, "working", kWhite},   {13, "working", kWhite},
        {1, "Sunday", kSilver},   {7, "Saturday", kSilver}, {14, "exception", 0x1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + " March: " + c.what);
        const CRect r = RenderedCell(c.day - 1, scale);
        // A block of 8 x 8 pixels in the lower half of the cell, away from the day number.
        const int x0 = (r.left + r.right) / 2 - 4;
        const int y0 = (r.top + r.bottom) / 2 + 4;
        int wrong = 0;
        for (int y = y0; y < y0 + 8; ++y) {
            for (int x = x0; x < x0 + 8; ++x) {
                const COLORREF want = c.fill != 0x1000000 ? c.fill
                                      : (x + y) % 8 == 7  ? kGrey
                                                          : kWhite;
                wrong += picture.At(x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "at " << x0 << "," << y0 << ": " << std::hex << picture.At(x0, y0);
    }
}

TEST_F(WorkcalCli, RenderDrawsTheSelectionAndTheExceptionsOnScreenAndOnPaper) {
    InitSample();
    for (const char* file : {"march.png", "march.pdf"}) {
        const Outcome r = Do({"render", Db(), "Standard", "--month", "2026-03", "-o", file,
                              "--select", "3,4,10-12"});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    {
        SCOPED_TRACE("PNG");
        const PngImage png(m_dir.File("march.png"));
        ASSERT_TRUE(png.Ok());
        ExpectTheSampleMarch(png, 2);
    }
    SCOPED_TRACE("PDF");
    const PrintedPage page(m_dir.File("march.pdf"), 192, m_dir.File("march-page"));
    ASSERT_TRUE(page.Ok()) << page.Error();
    EXPECT_EQ(page.Width(), 564);
    ExpectTheSampleMarch(page, 2);
}

TEST_F(WorkcalCli, RenderWritesTheEditorsGridInThreeForms) {
    InitSample();
    const Outcome png = Do({"render", Db(), "Standard", "--month", "2026-03", "-o", "march.png",
                            "--select", "3,4,10-12"});
    ASSERT_EQ(png.code, 0) << png.err;
    PngImage image(m_dir.File("march.png"));
    ASSERT_TRUE(image.Ok());
    EXPECT_EQ(image.Width(), 564);
    EXPECT_EQ(image.Height(), 488);
    const Outcome small =
        Do({"render", Db(), "1", "--month", "2026-03", "-o", "small.png", "--scale", "1"});
    ASSERT_EQ(small.code, 0) << small.err;
    EXPECT_EQ(PngImage(m_dir.File("small.png")).Width(), 282);
    ASSERT_EQ(Do({"render", Db(), "Night", "--month", "2026-12", "-o", "d.pdf"}).code, 0);
    ASSERT_EQ(Do({"render", Db(), "Night", "--month", "2026-12", "--output", "d.svg"}).code, 0);
    EXPECT_EQ(FileText(m_dir.File("d.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_NE(FileText(m_dir.File("d.svg")).find("<svg"), std::string::npos);
}

// A picture that cannot be written whole is an error with the system's reason, never "Wrote";
// and the picture never goes over the database.
TEST_F(WorkcalCli, RenderReportsWriteErrorsAndSparesTheDatabase) {
    InitSample();
    for (const char* name : {"full.png", "full.pdf", "full.svg"}) {
        std::filesystem::create_symlink("/dev/full", m_dir.File(name));
    }
    std::filesystem::create_symlink(Db(), m_dir.File("link.png"));
    ASSERT_EQ(Do({"init", m_dir.File("calendars.pdf")}).code, 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"render", Db(), "1", "--month", "2026-03", "-o", "full.png"},
         1,
         "full.png: cannot write the picture there: No space left on device"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "full.pdf"},
         1,
         "full.pdf: cannot write the picture there: No space left on device"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "full.svg"},
         1,
         "full.svg: cannot write the picture there: No space left on device"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "no/such/dir/x.pdf"},
         1,
         "cannot write the picture there: No such file or directory"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "link.png"},
         2,
         "-o link.png: that is the database itself"},
        {{"render", "calendars.pdf", "1", "--month", "2026-03", "-o", "./calendars.pdf"},
         2,
         "that is the database itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[6]);
        const Outcome r = Do(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const Outcome list = Do({"list", Db()});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("Standard"), std::string::npos);
    EXPECT_EQ(Do({"list", m_dir.File("calendars.pdf")}).code, 0);
}

TEST_F(WorkcalCli, BadInputIsAClearErrorWithTheRightExitCode) {
    InitSample();
    std::filesystem::copy_file(Db(), m_dir.File("damaged.db"));
    {
        CDaoDatabase damaged;
        damaged.Open(CStringFromUtf8(m_dir.File("damaged.db")));
        damaged.Execute(L"DROP TABLE CalendarWorkingTimeSummary");
    }
    {
        std::ofstream junk(m_dir.File("junk.db"));
        junk << "not a database at all, just text that is long enough to be read";
    }
    std::ofstream(m_dir.File("one.db")) << "x";  // SQLite would take it for an empty database
    std::filesystem::copy_file(Db(), m_dir.File("unreadable.db"));
    {
        CDaoDatabase unreadable;  // a calendar id that is no number: the load throws
        unreadable.Open(CStringFromUtf8(m_dir.File("unreadable.db")));
        unreadable.Execute(
            L"INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES ('abc', 'Bad')");
    }
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"list", "missing.db"}, 1, "missing.db: no such database file"},
        {{"times", "missing.db", "1", "--from", "2026-01-01", "--to", "2026-01-02"},
         1,
         "no such database file"},
        {{"list", "damaged.db"}, 1, "lacks the table CalendarWorkingTimeSummary"},
        {{"list", "junk.db"}, 1, "file is not a database"},
        {{"init", "junk.db"}, 1, "junk.db: cannot open the database: file is not a database"},
        {{"init", "one.db"}, 1, "one.db: cannot open the database: file is not a database"},
        {{"init", "one.db", "--sample"}, 1, "file is not a database"},
        {{"list", "one.db"}, 1, "one.db: cannot open the database: file is not a database"},
        {{"show", "unreadable.db", "1"},
         1,
         "unreadable.db: loading the calendars failed: Data type conversion error in column "
         "CalendarID."},
        {{"show", Db(), "Nobody"}, 1, "no calendar has the id or name \"Nobody\""},
        {{"times", Db(), "1", "--from", "2026-02-30", "--to", "2026-03-01"},
         2,
         "--from \"2026-02-30\" is not a date"},
        {{"times", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-01"}, 2, "is before --from"},
        {{"times", Db(), "1", "--from", "0099-12-31", "--to", "2026-03-01"},
         2,
         "--from \"0099-12-31\" is not a date like 2026-03-02 or 2026-03-02T08:00 in the years "
         "100 to 9999"},
        {{"times", Db(), "1", "--from", "2026-03-01", "--to", "10000-01-01"},
         2,
         "in the years 100 to 9999"},
        {{"render", Db(), "1", "--month", "0099-12", "-o", "x.png"},
         2,
         "is not a month like 2026-03 in the years 100 to 9999"},
        {{"times", Db(), "1", "--from", "2026-03-01"}, 2, "--to is required"},
        {{"next", Db(), "1", "--at", "2026-13-01"},
         2,
         "--at \"2026-13-01\" is not a date like 2026-03-02 or 2026-03-02T08:00"},
        {{"finish", Db(), "1", "--start", "soon", "--work", "1h"},
         2,
         "--start \"soon\" is not a date like 2026-03-02 or 2026-03-02T08:00"},
        {{"finish", Db(), "1", "--start", "soon"}, 2, "--work is required"},
        {{"hours", Db(), "1", "--from", "2026-03-01", "--to", "2026-03-32"},
         2,
         "--to \"2026-03-32\" is not a date like 2026-03-02 or 2026-03-02T08:00"},
        {{"times", Db(), "1", "--from", "2026-03-01", "--to", "2026-03-02", "--format", "xml"},
         2,
         "--format is text, csv or json"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "x.bmp"}, 2, ".png, .pdf or .svg"},
        {{"render", Db(), "1", "--month", "2026-02", "-o", "x.png", "--select", "29"},
         2,
         "not a range of days of 2026-02"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "no/such/dir/x.png"},
         1,
         "cannot write the picture"},
        {{"hours", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-01"}, 2, "is before --from"},
        {{"hours", Db(), "1", "--from", "2026-03-01", "--to", "2026-03-02", "--format", "csv"},
         2,
         "--format is text or json"},
        {{"finish", Db(), "1", "--start", "2026-03-02", "--work", "16"},
         2,
         "--work \"16\" is not a duration"},
        {{"finish", Db(), "1", "--start", "2026-03-02", "--work", "30m2h"}, 2, "is not a duration"},
        {{"finish", Db(), "1", "--start", "2026-03-02", "--work", "1h2h"}, 2, "is not a duration"},
        // An option given twice: the second would silently win.
        {{"times", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-04", "--from", "2026-03-03"},
         2,
         "--from is given more than once"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--output", "b.png"},
         2,
         "--output (-o) is given more than once"},
        {{"hours", Db(), "1", "--from=2026-03-02", "--to=2026-03-03", "--format=json",
          "--format=text"},
         2,
         "--format is given more than once"},
        {{"finish", Db(), "1", "--work", "1h"}, 2, "--start is required"},
        {{"finish", Db(), "1", "--start", "9999-12-30", "--work", "100h"},
         1,
         "less working time after 9999-12-30T00:00:00 than 100h"},
        {{"next", Db(), "1", "--at", "tomorrow"}, 2, "--at \"tomorrow\" is not a date"},
        {{"show", Db()}, 2, "CALENDAR is missing"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const Outcome r = Do(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.db")));  // only init creates
    EXPECT_EQ(FileText(m_dir.File("one.db")), "x");
}

TEST_F(WorkcalCli, HelpAndVersion) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome help = Do({option});
        EXPECT_EQ(help.code, 0);
        EXPECT_NE(help.out.find("render"), std::string::npos);
    }
    for (const char* command :
         {"init", "list", "show", "times", "hours", "finish", "next", "render"}) {
        for (const char* option : {"--help", "-h"}) {
            // Anywhere among the arguments, whatever else they hold.
            const Outcome r = Do({command, "x.db", option, "--no-such-option"});
            EXPECT_EQ(r.code, 0) << command << " " << option;
            EXPECT_EQ(r.out.rfind(std::string("usage: workcal ") + command, 0), 0u) << r.out;
        }
        for (const char* option : {"--version", "-V"}) {
            const Outcome r = Do({command, option});
            EXPECT_EQ(r.code, 0) << command << " " << option;
            EXPECT_EQ(r.out.rfind("workcal ", 0), 0u) << r.out;
        }
        const Outcome helpOf = Do({"help", command});
        EXPECT_EQ(helpOf.code, 0);
        EXPECT_EQ(helpOf.out.rfind(std::string("usage: workcal ") + command, 0), 0u);
    }
    for (const char* option : {"--version", "-V"}) {
        EXPECT_EQ(Do({option}).out.rfind("workcal ", 0), 0u);
    }
    EXPECT_EQ(Do({}).code, 2);
    const Outcome nosuch = Do({"help", "nosuch"});
    EXPECT_EQ(nosuch.code, 2);
    EXPECT_NE(nosuch.err.find("no command is named \"nosuch\""), std::string::npos) << nosuch.err;
    EXPECT_TRUE(nosuch.out.empty());
}

// The conventions of the command line: one message for any unknown option, -- ends the options,
// numbers are digits alone, file extensions in any letter case.
TEST_F(WorkcalCli, CommandLineConventions) {
    InitSample();
    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        CFacilityCalendar set(&database);
        set.LoadCalendars();
        set.AddNewCalendar(4, L"-x", false);
        set.AddNewCalendar(5, L"--help", false);
        set.AddNewCalendar(6, L" 1", false);
        set.SaveCalendars();
    }
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;  // the start of standard output
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {{"list", Db(), "-x"}, 2, "", "workcal list: unknown option -x\n"},
        {{"list", Db(), "--xyz=secret"}, 2, "", "workcal list: unknown option --xyz\n"},
        {{"list", "-q", Db()}, 2, "", "unknown option -q\n"},
        {{"init", Db(), "--sample=yes"}, 2, "", "workcal init: --sample takes no value\n"},
        {{"-x"}, 2, "", "workcal: unknown option -x\n"},
        {{"--xyz"}, 2, "", "workcal: unknown option --xyz\n"},
        {{"show", Db(), "-x"}, 2, "", "unknown option -x"},
        {{"show", Db(), "--", "-x"}, 0, "Calendar 4 \"-x\"", ""},
        {{"show", "--", Db(), "--help"}, 0, "Calendar 5 \"--help\"", ""},
        {{"show", Db(), "--", "--", "x"}, 2, "", "unexpected argument"},
        // A number is digits alone: " 1" is a name.
        {{"show", Db(), " 1"}, 0, "Calendar 6 \" 1\"", ""},
        {{"show", Db(), "+1"}, 1, "", "no calendar has the id or name \"+1\""},
        {{"show", Db(), "1"}, 0, "Calendar 1 \"Standard\"", ""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--scale", " 2"},
         2,
         "",
         "--scale is a whole number from 1 to 8, not \" 2\""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--scale", "2 "},
         2,
         "",
         "--scale"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--scale", "+2"},
         2,
         "",
         "--scale"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--select", " 3"},
         2,
         "",
         "is not a list of days"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--select", "3,,4"},
         2,
         "",
         "is not a list of days"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--select", "3-4 "},
         2,
         "",
         "is not a list of days"},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "a.png", "--select", "3,10-12"},
         0,
         "Wrote a.png (564 x 488 pixels)\n",
         ""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "Upper.PNG"},
         0,
         "Wrote Upper.PNG (564 x 488 pixels)\n",
         ""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "Upper.Pdf", "--scale", "1"},
         0,
         "Wrote Upper.Pdf (211.5 x 183 pt)\n",
         ""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "Upper.SVG"},
         0,
         "Wrote Upper.SVG (211.5 x 183 pt)\n",
         ""},
        {{"render", Db(), "1", "--month", "2026-03", "-o", "dir.png/x"},
         2,
         "",
         ".png, .pdf or .svg"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += " [" + a + "]";
        }
        SCOPED_TRACE(line);
        const Outcome r = Do(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;  // no value of an option
    }
    EXPECT_NE(FileText(m_dir.File("Upper.Pdf")).find("/MediaBox [ 0 0 211.5 183 ]"),
              std::string::npos);
    EXPECT_NE(FileText(m_dir.File("Upper.SVG")).find("width=\"211.5pt\" height=\"183pt\""),
              std::string::npos);
    EXPECT_EQ(PngImage(m_dir.File("Upper.PNG")).Width(), 564);
}

// init on a project database is no error and changes nothing; --add-missing completes a partial
// one and keeps what it holds.
TEST_F(WorkcalCli, InitOnAnExistingDatabase) {
    InitSample();
    const std::string before = FileText(Db());
    const Outcome again = Do({"init", Db()});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, Db() + " is a workcal project database already; nothing was changed\n");
    EXPECT_EQ(Do({"init", Db(), "--add-missing"}).code, 0);
    const Outcome sample = Do({"init", Db(), "--sample"});
    EXPECT_EQ(sample.code, 1);
    EXPECT_NE(sample.err.find("nothing was changed"), std::string::npos) << sample.err;
    EXPECT_EQ(FileText(Db()), before);

    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        database.Execute(L"DROP TABLE CalendarWorkingTimeSummary");
        database.Execute(L"DROP TABLE CalendarExceptionSummary");
    }
    const Outcome partial = Do({"init", Db()});
    EXPECT_EQ(partial.code, 1);
    EXPECT_NE(partial.err.find("has CalendarSummary but not CalendarWorkingTimeSummary, "
                               "CalendarExceptionSummary; nothing was changed (workcal init "
                               "--add-missing adds what is missing)"),
              std::string::npos)
        << partial.err;
    const Outcome added = Do({"init", "--add-missing", Db()});
    EXPECT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out,
              "Created the missing tables CalendarWorkingTimeSummary, "
              "CalendarExceptionSummary in " +
                  Db() + "\n");
    const Outcome list = Do({"list", Db()});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "     1  Standard\n     2  Two shifts\n     3  Night\n");
    CDaoDatabase database;
    database.Open(CStringFromUtf8(Db()));
    EXPECT_TRUE(CalendarTablesExist(database));

    std::ofstream(m_dir.File("empty.db")).close();  // an empty file is a new database
    const Outcome empty = Do({"init", "empty.db"});
    EXPECT_EQ(empty.code, 0) << empty.err;
    EXPECT_EQ(empty.out, "Created the calendar tables in empty.db\n");
}

// show writes a shift's seconds when it has them.
TEST_F(WorkcalCli, ShowWritesSecondsWhereAShiftHasThem) {
    ASSERT_EQ(Do({"init", Db()}).code, 0);
    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        CFacilityCalendar set(&database);
        set.AddNewCalendar(1, L"Odd", false);
        set.SetCalendarShift(1, DataCalendar::Monday, At(8, 0, 30), At(12, 0, 15));
        set.SetCalendarShift(1, DataCalendar::Monday, At(13), At(0));
        set.SaveCalendars();
    }
    const Outcome show = Do({"show", Db(), "Odd"});
    EXPECT_NE(show.out.find("  Monday     08:00:30-12:00:15, 13:00-24:00\n"), std::string::npos)
        << show.out;
}

// Every command, on every way a database can fail to open: a message, and nowhere any piece of
// the marker password S3cr3tPa55.
TEST_F(WorkcalCli, NoFailureShowsThePassword) {
    InitSample();
    std::vector<std::string> databases = {
        "postgresql://alice:S3cr3tPa55@[::1",
        "postgresql://alice:S3cr3tPa55@[::1]x/db",
        "postgresql://alice:S3cr3t%zzPa55@localhost/db",
        "postgresql://alice:S3cr3t%00Pa55@localhost/db",
        "postgresql://alice@localhost/db?password=S3cr3t%zzPa55",
        "postgresql://alice:S3cr3tPa55@localhost/db?foo=bar",
        "POSTGRESQL://alice:S3cr3tPa55@127.0.0.1:1/db",
        "postgresql://alice:S3cr3t@Pa55@127.0.0.1:1/db",
        "postgres://alice@127.0.0.1:1/db?password=S3cr3tPa55&sslmode=bogus",
        "host=127.0.0.1 port=1 password=S3cr3tPa55",
        "host=127.0.0.1 port=1 password='S3cr3tPa55'",
        // A "?" in the password, which libpq takes as the password's.
        "postgresql://qm:S3cr3t?Pa55@127.0.0.1:1/caldb",
        // Meant as a URI or a connection string, but neither: no file name either.
        "postgresql:/alice:S3cr3tPa55@127.0.0.1:1/db",
        "host=127.0.0.1 port=1 password='S3cr3tPa55",
        "hots=127.0.0.1 port=1 password=S3cr3tPa55",
        "alice:S3cr3tPa55@127.0.0.1:1/db",
    };
    if (const char* server = PostgresTestUri()) {
        std::string uri = server;  // the test server, asked for a database it does not have
        uri.replace(uri.find("/postgres?"), 10, "/nosuchdb?");
        databases.push_back(uri + "&password=S3cr3tPa55");
    }
    const std::vector<std::vector<std::string>> commands = {
        {"init"},
        {"init", "--sample"},
        {"list"},
        {"show", "1"},
        {"times", "1", "--from", "2026-03-02", "--to", "2026-03-03"},
        {"hours", "1", "--from", "2026-03-02", "--to", "2026-03-03"},
        {"finish", "1", "--start", "2026-03-02", "--work", "8h"},
        {"next", "1", "--at", "2026-03-02"},
        {"render", "1", "--month", "2026-03", "-o", "x.png"},
        {"new", "Site B"},
        {"rename", "1", "Site B"},
        {"delete", "1"},
        {"week", "1", "--day", "mon=off"},
        {"except", "1", "--from", "2026-03-02", "--to", "2026-03-02", "--off"},
        {"default", "1", "--from", "2026-03-02", "--to", "2026-03-02"},
        {"export", "1", "--from", "2026-03-02", "--to", "2026-03-03", "-o", "x.ics"},
        {"edit", "1"},
    };
    for (const std::string& db : databases) {
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> args = command;
            args.insert(args.begin() + 1, db);
            SCOPED_TRACE(args[0] + " " + db);
            const Outcome r = Do(args);
            EXPECT_NE(r.code, 0);
            EXPECT_NE(r.err, "");
            for (const std::string& text : {r.out, r.err}) {
                EXPECT_EQ(text.find("S3cr3t"), std::string::npos) << text;
                EXPECT_EQ(text.find("Pa55"), std::string::npos) << text;
            }
        }
    }
    // A URI where another argument belongs is repeated without its password.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", Db(), "postgresql://alice:S3cr3tPa55@host/db"},
             {"show", Db(), "postgresql://alice:S3cr3tPa55@host/db"},
             {"list", Db(), "--password=S3cr3tPa55"},
             {"list", Db(), "postgresql://qm:S3cr3t?Pa55@host/db"},
             {"show", Db(), "postgresql:/alice:S3cr3tPa55@host/db"},
             {"show", Db(), "host=x password='S3cr3tPa55"},
         }) {
        SCOPED_TRACE(args[2]);
        const Outcome r = Do(args);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.find("S3cr3t"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Pa55"), std::string::npos) << r.err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        EXPECT_EQ(entry.path().string().find("Pa55"), std::string::npos) << "no file is named so";
    }
}

TEST_F(WorkcalCli, EveryCommandRefusesADatabaseArgumentThatIsNoFileOrUri) {
    struct Case {
        std::string db;
        std::string message;
    };
    const Case cases[] = {
        {"", "DB: an empty name is no database file"},
        {":memory:", "DB: \":memory:\" is a database that keeps nothing"},
        {"file:x.db", "DB: a \"file:\" URI is not a file path"},
        {"File:x.db?mode=memory", "DB: a \"file:\" URI is not a file path"},
        {"sqlite://x.db", "DB: only postgresql:// and postgres:// URIs"},
        {"dbname=x", "DB: a key=value connection string is not taken"},
        {"postgresql:/alice:pw@host/db", "DB: a postgresql:// URI needs the \"//\""},
        {"host=127.0.0.1 password='pw", "DB: this looks like a connection string"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"init", c.db},
                 {"list", c.db},
                 {"show", c.db, "1"},
                 {"times", c.db, "1", "--from", "2026-03-02", "--to", "2026-03-03"},
                 {"hours", c.db, "1", "--from", "2026-03-02", "--to", "2026-03-03"},
                 {"finish", c.db, "1", "--start", "2026-03-02", "--work", "8h"},
                 {"next", c.db, "1", "--at", "2026-03-02"},
                 {"render", c.db, "1", "--month", "2026-03", "-o", "x.png"},
             }) {
            SCOPED_TRACE(args[0] + " " + c.db);
            const Outcome r = Do(args);
            EXPECT_EQ(r.code, 2);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        if (entry.path().filename().string()[0] != '.') {
            made.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(made, std::vector<std::string>{}) << "nothing was created";
    // A file name with an "=" is a file name; one that looks like a password's is given as ./NAME.
    for (const char* name : {"a=b.db", "./host=x password=y.db", "./alice:pw@host.db"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Do({"init", name, "--sample"}).code, 0);
        EXPECT_TRUE(std::filesystem::exists(m_dir.File(name)));
        EXPECT_EQ(Do({"list", name}).out.find("     1  Standard\n"), 0u);
    }
}

// A name can hold anything; the terminal gets its control characters escaped, so that a name
// cannot recolour the terminal, move its cursor or forge a line.
TEST_F(WorkcalCli, ControlCharactersInNamesReachTheTerminalEscaped) {
    ASSERT_EQ(Do({"init", Db()}).code, 0);
    {
        CDaoDatabase database;
        database.Open(CStringFromUtf8(Db()));
        CFacilityCalendar set(&database);
        set.AddNewCalendar(1, L"\x1b[31mRed\x1b[0m", false);
        set.AddNewCalendar(2, L"Two\nlines\r\tand a bell\a", false);
        set.AddNewCalendar(3,
                           L"C1 \x9b"
                           L"2J and DEL \x7f",
                           false);
        set.AddNewCalendar(4, L"Grüße, 日本", false);
        // Stored by another program: what hides or reorders text is escaped like a control.
        set.AddNewCalendar(5, L"A\u202eCBA \u2066x\u2069 \u200b\u2060\ufeff, \u200c\u200d kept",
                           false);
        set.SaveCalendars();
    }
    const Outcome list = Do({"list", Db()});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out,
              "     1  \\x1b[31mRed\\x1b[0m\n"
              "     2  Two\\x0alines\\x0d\\x09and a bell\\x07\n"
              "     3  C1 \\u009b2J and DEL \\x7f\n"
              "     4  Grüße, 日本\n"
              "     5  A\\u202eCBA \\u2066x\\u2069 \\u200b\\u2060\\ufeff, \u200c\u200d kept\n");
    const Outcome show = Do({"show", Db(), "1"});
    EXPECT_EQ(show.out.rfind("Calendar 1 \"\\x1b[31mRed\\x1b[0m\"\n", 0), 0u) << show.out;
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos);
    const Outcome json = Do({"list", Db(), "--format", "json"});
    EXPECT_EQ(json.code, 0) << json.err;
    for (const char* escaped :
         {"\\u001b[31mRed\\u001b[0m", "Two\\u000alines\\u000d\\u0009and a bell\\u0007",
          "C1 \\u009b2J and DEL \\u007f", "Grüße, 日本",
          "A\\u202eCBA \\u2066x\\u2069 \\u200b\\u2060\\ufeff, \u200c\u200d kept"}) {
        EXPECT_NE(json.out.find(escaped), std::string::npos) << escaped << "\n" << json.out;
    }
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos);
}

// A huge argument gives a message of a few lines, not a copy of it.
TEST_F(WorkcalCli, EchoedArgumentsAreCut) {
    InitSample();
    const std::string huge(100000, 'x');
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", Db(), huge},
             {"list", huge + ".db"},
             {"list", Db(), huge},
             {"times", Db(), "1", "--from", huge, "--to", "2026-03-03"},
             {"render", Db(), "1", "--month", huge, "-o", "x.png"},
             {"render", Db(), "1", "--month", "2026-03", "-o", huge + ".bmp"},
             {"list", Db(), "--" + huge},
             {"hours", Db(), "1", "--from", "2026-03-02", "--to", huge},
             {"finish", Db(), "1", "--start", "2026-03-02", "--work", huge},
             {"next", Db(), "1", "--at", huge},
             {"list", Db(), "--format", huge},
             {"show", Db(), "1", "--format", huge},
             {huge},  // as a command
             {"help", huge},
         }) {
        SCOPED_TRACE(args[0].substr(0, 10) + " " + args.back().substr(0, 10));
        const Outcome r = Do(args);
        EXPECT_NE(r.code, 0);
        EXPECT_LT(r.err.size(), 2000u) << r.err.substr(0, 2000);  // the usage text at most
        EXPECT_NE(r.err.find(std::string(90, 'x') + "..."), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(std::string(101, 'x')), std::string::npos);
    }
    // Exactly the first 100 characters (not bytes) are repeated.
    const std::string name = "ä" + std::string(150, 'y');
    const Outcome r = Do({"show", Db(), name});
    EXPECT_NE(r.err.find("name \"ä" + std::string(99, 'y') + "...\""), std::string::npos) << r.err;
}

// Output that does not reach its destination is a failure, with the system's reason.
TEST_F(WorkcalCli, OutputIntoAFullDiskIsAFailure) {
    InitSample();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", Db()},
             {"show", Db(), "Standard"},
             {"times", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-09"},
             {"times", Db(), "1", "--from", "2026-01-01", "--to", "2027-01-01", "--format", "csv"},
             {"hours", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-09"},
             {"next", Db(), "1", "--at", "2026-03-02"},
             {"list", "--help"},
         }) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const Outcome r = Workcal(args, m_dir.Path(), "/dev/full");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(
            r.err.find("workcal " + args[0] + ": cannot write the output: No space left on device"),
            std::string::npos)
            << r.err;
    }
}

TEST(WorkcalCliPostgres, TheSameCommandsOnASharedServerNeverShowThePassword) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);  // an empty schema of its own
    TempDir dir;
    const std::string uri = database.Path() + "&password=s3cret";
    Outcome init = Workcal({"init", uri, "--sample"}, dir.Path());
    ASSERT_EQ(init.code, 0) << init.err;
    EXPECT_EQ(init.out.find("s3cret"), std::string::npos);
    const Outcome list = Workcal({"list", uri}, dir.Path());
    EXPECT_EQ(list.out, "     1  Standard\n     2  Two shifts\n     3  Night\n") << list.err;
    const Outcome times = Workcal(
        {"times", uri, "Night", "--from", "2026-03-09", "--to", "2026-03-10", "--format", "csv"},
        dir.Path());
    EXPECT_EQ(times.out,
              "start,end\n2026-03-09T00:00:00,2026-03-09T06:00:00\n"
              "2026-03-09T22:00:00,2026-03-10T00:00:00\n")
        << times.err;
    const Outcome again = Workcal({"init", uri}, dir.Path());
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("is a workcal project database already; nothing was changed"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(again.out.find("s3cret"), std::string::npos) << again.out;
}

// Another session holds a table lock: the command gives up after the busy timeout (5 s).
TEST(WorkcalCliPostgres, ACommandBehindAnotherSessionsLockFailsAfterTheBusyTimeout) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    auto other = database.Connect();
    other->Execute(L"BEGIN");  // not a workcal writer's transaction: only this table is held
    other->Execute(L"LOCK TABLE CalendarSummary IN ACCESS EXCLUSIVE MODE");
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    const Outcome list = Workcal({"list", database.Path()}, dir.Path());
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(list.code, 1);
    EXPECT_NE(list.err.find("database is locked"), std::string::npos) << list.err;
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 12.0);
}

}  // namespace

}  // namespace workcal
