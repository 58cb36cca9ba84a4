// The built workcal program, run end to end on temporary databases.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "persistence/FacilityCalendar.h"
#include "support/CalendarFixtures.h"
#include "support/Images.h"
#include "support/PrintedPage.h"
#include "support/TestDatabase.h"
#include "view/MonthGridGeometry.h"

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs workcal with `args` in `dir`.
Outcome Workcal(const std::vector<std::string>& args, const std::string& dir) {
    const std::string out = dir + "/.stdout";
    const std::string err = dir + "/.stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(dir.c_str());
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(WORKCAL_CLI_PATH));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(WORKCAL_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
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
              "[\n  {\"start\": \"2026-03-09T00:00:00\", \"end\": \"2026-03-09T06:00:00\"},\n"
              "  {\"start\": \"2026-03-09T22:00:00\", \"end\": \"2026-03-10T00:00:00\"}\n]\n");
    const Outcome text =
        Do({"times", Db(), "Standard", "--from", "2026-03-09", "--to", "2026-03-16"});
    EXPECT_NE(text.out.find("Mon 2026-03-09 08:00 - 12:00 "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Total 44:00 in 11 intervals\n"), std::string::npos) << text.out;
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
    EXPECT_EQ(ReadFile(m_dir.File("d.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_NE(ReadFile(m_dir.File("d.svg")).find("<svg"), std::string::npos);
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
        {{"init", Db()},
         1,
         "already has CalendarSummary, CalendarWorkingTimeSummary, CalendarExceptionSummary"},
        {{"list", "damaged.db"}, 1, "lacks the table CalendarWorkingTimeSummary"},
        {{"list", "junk.db"}, 1, "file is not a database"},
        {{"show", Db(), "Nobody"}, 1, "no calendar has the id or name \"Nobody\""},
        {{"times", Db(), "1", "--from", "2026-02-30", "--to", "2026-03-01"},
         2,
         "--from \"2026-02-30\" is not a date"},
        {{"times", Db(), "1", "--from", "2026-03-02", "--to", "2026-03-01"}, 2, "is before --from"},
        {{"times", Db(), "1", "--from", "2026-03-01"}, 2, "--to is required"},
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
}

TEST_F(WorkcalCli, HelpAndVersion) {
    const Outcome help = Do({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("render"), std::string::npos);
    for (const char* command :
         {"init", "list", "show", "times", "hours", "finish", "next", "render"}) {
        const Outcome r = Do({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: workcal ") + command, 0), 0u) << r.out;
    }
    EXPECT_EQ(Do({"--version"}).out.rfind("workcal ", 0), 0u);
    EXPECT_EQ(Do({}).code, 2);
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
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already has"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("s3cret"), std::string::npos) << again.err;
}

}  // namespace
