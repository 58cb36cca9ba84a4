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

// Runs workcal with `args` in `dir`; its standard output goes to `output` when one is given
// (and then is not read back).
Outcome Workcal(const std::vector<std::string>& args, const std::string& dir,
                const std::string& output = "") {
    const std::string out = output.empty() ? dir + "/.stdout" : output;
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
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.empty() ? ReadFile(out) : "",
            ReadFile(err)};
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
    for (const char* command : {"init", "list", "show", "times", "render"}) {
        const Outcome r = Do({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: workcal ") + command, 0), 0u) << r.out;
    }
    EXPECT_EQ(Do({"--version"}).out.rfind("workcal ", 0), 0u);
    EXPECT_EQ(Do({}).code, 2);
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
        {"render", "1", "--month", "2026-03", "-o", "x.png"},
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
         }) {
        SCOPED_TRACE(args[2]);
        const Outcome r = Do(args);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.find("S3cr3t"), std::string::npos) << r.err;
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
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"init", c.db},
                 {"list", c.db},
                 {"show", c.db, "1"},
                 {"times", c.db, "1", "--from", "2026-03-02", "--to", "2026-03-03"},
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
    // A file name with an "=" is a file name.
    ASSERT_EQ(Do({"init", "a=b.db", "--sample"}).code, 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("a=b.db")));
    EXPECT_EQ(Do({"list", "a=b.db"}).out.find("     1  Standard\n"), 0u);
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
        set.SaveCalendars();
    }
    const Outcome list = Do({"list", Db()});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out,
              "     1  \\x1b[31mRed\\x1b[0m\n"
              "     2  Two\\x0alines\\x0d\\x09and a bell\\x07\n"
              "     3  C1 \\u009b2J and DEL \\x7f\n"
              "     4  Grüße, 日本\n");
    const Outcome show = Do({"show", Db(), "1"});
    EXPECT_EQ(show.out.rfind("Calendar 1 \"\\x1b[31mRed\\x1b[0m\"\n", 0), 0u) << show.out;
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos);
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
             {huge},  // as a command
         }) {
        SCOPED_TRACE(args.size());
        const Outcome r = Do(args);
        EXPECT_NE(r.code, 0);
        EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 1000);
        EXPECT_NE(r.err.find(std::string(100, 'x') + "..."), std::string::npos);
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
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already has"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("s3cret"), std::string::npos) << again.err;
}

}  // namespace
