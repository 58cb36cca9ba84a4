// workcal edit: its refusals before any window opens, and runs of the real program on a real X
// server (Xvfb, Qt's xcb platform) driven with real X input through xdotool: clicks on a cell
// and the buttons, typing into the time boxes, Tab and Enter, the year list; then the database
// is read back. Every wait is for a state the test can see (a window shown, pixels of the screen,
// which Xvfb keeps in a file, the process ended), with generous bounds; no wait is a fixed time.
// Where CI installs Xvfb it sets WORKCAL_REQUIRE_DISPLAY=1: then a real-display case that cannot
// start its X server fails instead of being skipped.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "persistence/FacilityCalendar.h"
#include "platform/dao/DatabaseAccess.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTablesFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts `program` with `args` and the environment changed by `env` (an empty value removes the
// variable); its output goes to files in `dir`.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& dir) {
    const std::string out = dir + "/.stdout";
    const std::string err = dir + "/.stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (!::freopen(out.c_str(), "w", stdout) || !::freopen(err.c_str(), "w", stderr)) {
            ::_exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

// Waits at most `seconds` for the child; its exit code, or -1 after killing it.
int Finish(pid_t child, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const std::string& dir,
                   int seconds = 60) {
    const int code = Finish(Start(program, args, env, dir), seconds);
    return {code, Slurp(dir + "/.stdout"), Slurp(dir + "/.stderr")};
}

class EditCommand : public testing::Test {
protected:
    Outcome Workcal(const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {}) {
        return RunProgram(WORKCAL_CLI_PATH, args, env, dir.Path());
    }
    std::string Db() const { return dir.File("project.db"); }
    void InitSample() { ASSERT_EQ(Workcal({"init", Db(), "--sample"}).code, 0); }

    TempDir dir;
};

// With Qt's offscreen platform a window could open; every case here fails before one does.
TEST_F(EditCommand, RefusesBadUsageAnEmptyDatabaseAnUnknownCalendarAndAMissingDisplay) {
    InitSample();
    ASSERT_EQ(Workcal({"init", dir.File("empty.db")}).code, 0);
    // A database the load cannot read: a calendar id that is no number.
    ASSERT_EQ(Workcal({"init", dir.File("unreadable.db"), "--sample"}).code, 0);
    {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(dir.File("unreadable.db")));
        db.Execute(L"INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES ('abc', 'Bad')");
    }
    const std::map<std::string, std::string> offscreen = {{"QT_QPA_PLATFORM", "offscreen"}};
    const std::map<std::string, std::string> noDisplay = {
        {"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int code;
        std::string err;  // the start of standard error
    };
    const std::vector<Case> cases = {
        {"NoDatabase", {"edit"}, offscreen, 2, "workcal edit: DB is missing\n"},
        {"TooManyArguments",
         {"edit", Db(), "1", "2"},
         offscreen,
         2,
         "workcal edit: unexpected argument \"2\"\n"},
        {"MissingFile",
         {"edit", dir.File("none.db")},
         offscreen,
         1,
         "workcal edit: " + dir.File("none.db") + ": no such database file"},
        {"EmptyDatabase",
         {"edit", dir.File("empty.db")},
         offscreen,
         1,
         "workcal edit: " + dir.File("empty.db") +
             ": the database holds no calendar to edit; add one first"},
        {"LoadError",
         {"edit", dir.File("unreadable.db")},
         offscreen,
         1,
         "workcal edit: " + dir.File("unreadable.db") +
             ": loading the calendars failed: Data type conversion error in column CalendarID.\n"},
        {"UnknownCalendar",
         {"edit", Db(), "Weekend"},
         offscreen,
         1,
         "workcal edit: " + Db() + ": no calendar has the id or name \"Weekend\"\n"},
        {"NoDisplay",
         {"edit", Db()},
         noDisplay,
         1,
         "workcal edit: cannot open the editor: there is no display (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set); run it on a desktop, or set DISPLAY to an X display"},
        {"AbsentXDisplay",
         {"edit", Db()},
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":9417"}},
         1,
         "workcal edit: cannot open the editor: there is no display (the X display :9417 is "
         "not there)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Workcal(c.args, c.env);
        EXPECT_EQ(r.code, c.code);
        const size_t start = r.err.find("workcal edit:");
        EXPECT_EQ(start == std::string::npos ? r.err : r.err.substr(start, c.err.size()), c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Whether the X server of display number `n` accepts a connection (its abstract socket, as
// the X library tries first on Linux).
bool XServerAnswers(int n) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers =
        fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return answers;
}

// An X server of its own for the test, its screen kept in a file (Xvfb's -fbdir) so that the
// test reads what it shows. Its display number is drawn at random from a high range rather than
// taken as the first free one: a number that another test's server has just given up can still
// have that server's sockets, which it removes as it goes, under the new server's feet.
class XServer {
public:
    XServer() {
        std::srand(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
        for (int attempt = 0; attempt < 10 && m_display.empty(); ++attempt) {
            const int n = 200 + std::rand() % 800;
            if (::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0 ||
                XServerAnswers(n)) {
                continue;  // in use
            }
            Start(n);
        }
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when no server could start.
    const std::string& Display() const { return m_display; }

    // The colour of screen pixel (x, y) as 0xRRGGBB, read from the screen file (an XWD image:
    // a big-endian header, a colour map, then rows of 32-bit pixels, blue first); -1 when it
    // cannot be read.
    long Pixel(int x, int y) const {
        std::ifstream in(m_screen.File("Xvfb_screen0"), std::ios::binary);
        unsigned char header[100];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
            return -1;
        }
        const auto field = [&](int i) {
            const unsigned char* f = header + 4 * i;
            return (static_cast<long>(f[0]) << 24) | (f[1] << 16) | (f[2] << 8) | f[3];
        };
        const long headerSize = field(0);
        const long bitsPerPixel = field(11);
        const long bytesPerLine = field(12);
        const long colours = field(19);
        if (bitsPerPixel != 32 || x < 0 || y < 0 || x >= field(4) || y >= field(5)) {
            return -1;
        }
        unsigned char bgr[3];
        in.seekg(headerSize + 12 * colours + y * bytesPerLine + 4L * x);
        if (!in.read(reinterpret_cast<char*>(bgr), sizeof bgr)) {
            return -1;
        }
        return (static_cast<long>(bgr[2]) << 16) | (bgr[1] << 8) | bgr[0];
    }

private:
    void Start(int n) {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!::freopen("/dev/null", "w", stderr)) {
                ::_exit(126);
            }
            const std::string display = ":" + std::to_string(n);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", "-fbdir", m_screen.Path().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready when it answers; gone when the number was taken after all, or Xvfb is missing.
        for (int i = 0; i < 600 && m_pid > 0; ++i) {
            if (XServerAnswers(n)) {
                m_display = ":" + std::to_string(n);
                return;
            }
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Stop();
    }
    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    TempDir m_screen;  // Xvfb_screen0, the screen's pixels
    pid_t m_pid = -1;
    std::string m_display;
};

// Whether CI asked that every real-display case run (it installs Xvfb).
bool DisplayRequired() {
    const char* required = std::getenv("WORKCAL_REQUIRE_DISPLAY");
    return required != nullptr && std::string(required) == "1";
}

// Waits until `condition` holds, checking every 50 ms, at most `seconds`.
bool WaitFor(const std::function<bool()>& condition, int seconds = 60) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The editor on an X server of the test's own, and real X input through xdotool.
class RealDisplay : public EditCommand {
protected:
    void SetUp() override {
        if (m_x.Display().empty()) {
            if (DisplayRequired()) {
                FAIL() << "Xvfb could not start, and WORKCAL_REQUIRE_DISPLAY=1 asks for it";
            }
            GTEST_SKIP() << "Xvfb could not start";
        }
        m_env = {{"DISPLAY", m_x.Display()}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}};
        InitSample();
    }
    void TearDown() override {
        if (m_editor > 0) {
            Finish(m_editor, 0);
        }
    }
    // Starts workcal edit with `args` and waits until its window is shown and painted.
    void StartEditor(const std::vector<std::string>& args) {
        // Under AddressSanitizer: the X keyboard library's strndup over key names that end at
        // the given length, not at a zero, is no fault; strict string checks would call it one.
        std::map<std::string, std::string> env = m_env;
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            std::string options = asan;
            const size_t strict = options.find("strict_string_checks=1");
            if (strict != std::string::npos) {
                options.replace(strict, 22, "strict_string_checks=0");
            }
            env["ASAN_OPTIONS"] = options;
        }
        m_editor = Start(WORKCAL_CLI_PATH, args, env, dir.Path());
        // Visible: mapped, so that input sent to it reaches it.
        m_window = VisibleWindow("^Calendar Editor$", 60);
        ASSERT_FALSE(m_window.empty()) << Slurp(dir.Path() + "/.stderr");
        const Outcome geometry = Xdotool({"getwindowgeometry", "--shell", m_window});
        std::istringstream lines(geometry.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0) {
                m_left = std::stoi(line.substr(2));
            } else if (line.rfind("Y=", 0) == 0) {
                m_top = std::stoi(line.substr(2));
            }
        }
        // Painted: the dialog's face, and the From box of row 1 as a disabled box.
        ASSERT_TRUE(WaitFor([&] {
            return ClientPixel(10, 10) == kFace &&
                   ClientPixel(kFromInside[0], kFromInside[1]) == kFace;
        })) << "the editor was not drawn";
    }
    // The id of the first visible window whose name matches `pattern`, waiting at most
    // `seconds`; empty when none came.
    std::string VisibleWindow(const std::string& pattern, int seconds) {
        std::string window;
        WaitFor(
            [&] {
                const Outcome found = Xdotool({"search", "--onlyvisible", "--name", pattern});
                window = found.out.substr(0, found.out.find('\n'));
                return !window.empty();
            },
            seconds);
        return window;
    }
    long ClientPixel(int x, int y) const { return m_x.Pixel(m_left + x, m_top + y); }
    // The time boxes are enabled (white inside) once the grid item under the cursor is
    // selected: the editor's timer does it within a tick.
    bool BoxesEnabled() const { return ClientPixel(kFromInside[0], kFromInside[1]) == kWhite; }
    // The From box of row 1 shows no text: no dark pixel along its middle.
    bool FromBoxEmpty() const {
        for (int x = kFrom1[0] - 40; x < kFrom1[0] + 40; ++x) {
            const long c = ClientPixel(x, kFrom1[1]);
            if (c < 0 || ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) {
                return false;
            }
        }
        return true;
    }
    // The editor's exit code and output once it ends (a generous bound: it may be saving).
    Outcome EditorOutcome() {
        const int code = Finish(m_editor, 120);
        m_editor = -1;
        return {code, Slurp(dir.Path() + "/.stdout"), Slurp(dir.Path() + "/.stderr")};
    }
    Outcome Xdotool(const std::vector<std::string>& args) {
        return RunProgram("xdotool", args, m_env, m_tools.Path(), 30);
    }
    // A click at the dialog's client pixel (x, y). X keeps the order of input, and the editor
    // takes it in that order: the next input needs no wait unless it depends on the timer.
    void Click(double x, double y) {
        EXPECT_EQ(Xdotool({"mousemove", "--window", m_window, std::to_string(static_cast<int>(x)),
                           std::to_string(static_cast<int>(y)), "click", "1"})
                      .code,
                  0);
    }
    // A click on grid cell `cell` of the month shown.
    void ClickCell(int cell) {
        // The grid control at (32, 104), 282 x 244 with a one-pixel frame: a header band of
        // 7 % of its height over six rows of seven cells.
        const double column = 280.0 / 7;
        const double header = 242 * 0.07;
        const double row = (242 - header) / 6;
        Click(33 + (cell % 7 + 0.5) * column, 105 + header + (cell / 7 + 0.5) * row);
    }
    // Types `text` into the focused box and leaves it with Tab (a box stores its time as it
    // loses the focus).
    void TypeAndTab(const std::string& text) {
        Type(text);
        Key("Tab");
    }
    void Type(const std::string& text) {
        EXPECT_EQ(Xdotool({"type", "--delay", "30", text}).code, 0);
    }
    void Key(const std::string& key) { EXPECT_EQ(Xdotool({"key", key}).code, 0); }
    // The shifts of the exception that `date` of calendar 1 has in the database, "none" without
    // one, "non-working" for a free day.
    std::string StoredException(const COleDateTime& date) {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        CFacilityCalendar set(&db);
        MessageBoxRecorder messages;
        set.LoadCalendars();
        Array<COleDateTime> dates;
        Array<COleDateTime> ends;
        set.GetCalendarExceptionDates(1, dates, ends);
        bool found = false;
        for (int i = 0; i < dates.GetCount(); ++i) {
            found = found || (dates[i] <= date && date <= ends[i]);
        }
        if (!found) {
            return "none";
        }
        bool working = false;
        Array<COleDateTime> from;
        Array<COleDateTime> to;
        set.GetCalendarExceptionTimes(1, working, date, from, to);
        std::string shifts;
        for (int i = 0; i < from.GetCount(); ++i) {
            shifts += (shifts.empty() ? "" : " ") + HhMm(from[i]) + "-" + HhMm(to[i]);
        }
        return working ? shifts : "non-working";
    }

    // Buttons of the laid-out editor, in its client pixels (their dialog units times 6/4 and
    // 13/8): the middle of Clear, Apply, OK, the From box of row 1 and the year list; a point
    // inside the From box right of any text it shows.
    static constexpr int kClear[2] = {556, 259};
    static constexpr int kApply[2] = {412, 259};
    static constexpr int kOk[2] = {249, 380};
    static constexpr int kFrom1[2] = {427, 115};
    static constexpr int kFromInside[2] = {468, 115};
    static constexpr int kYearList[2] = {286, 86};
    static constexpr long kFace = 0xEFEFEF;  // the dialog's face, and a disabled box inside
    static constexpr long kWhite = 0xFFFFFF;

    XServer m_x;
    TempDir m_tools;
    std::map<std::string, std::string> m_env;
    pid_t m_editor = -1;
    std::string m_window;
    int m_left = 0;
    int m_top = 0;
};

// The 15th of the month shown when the editor opens (today's month), and its grid cell.
COleDateTime FifteenthOfThisMonth(int yearsAhead = 0) {
    const COleDateTime today = COleDateTime::GetCurrentTime();
    return COleDateTime(today.GetYear() + yearsAhead, today.GetMonth(), 15, 0, 0, 0);
}
int CellOfFifteenth(const COleDateTime& fifteenth) {
    return COleDateTime(fifteenth.GetYear(), fifteenth.GetMonth(), 1, 0, 0, 0).GetDayOfWeek() - 1 +
           14;
}

TEST_F(RealDisplay, AClickOnACellTypedShiftsApplyAndOkAreSaved) {
    const COleDateTime fifteenth = FifteenthOfThisMonth();
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    ClickCell(CellOfFifteenth(fifteenth));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    Click(kClear[0], kClear[1]);  // the rows showed the weekday's two shifts
    ASSERT_TRUE(WaitFor([&] { return FromBoxEmpty(); }));
    Click(kFrom1[0], kFrom1[1]);
    TypeAndTab("7");  // Tab: into the To box of row 1
    TypeAndTab("3p");
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved the calendars to " + Db() + ".\n");
    EXPECT_EQ(StoredException(fifteenth), "07:00-15:00");
}

TEST_F(RealDisplay, TimesTypedOverTheRowByTabAndOkByEnterAreSaved) {
    const COleDateTime fifteenth = FifteenthOfThisMonth();
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    ClickCell(CellOfFifteenth(fifteenth));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    // Tab selects the shown time of each box, so what is typed replaces it; Enter is OK.
    Key("Tab");
    Type("7");
    Key("Tab");
    Type("11.5");
    Key("Return");
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved the calendars to " + Db() + ".\n");
    const std::string stored = StoredException(fifteenth);
    // A weekday keeps its afternoon shift in row 2; a weekend day had none.
    EXPECT_EQ(stored.substr(0, 11), "07:00-11:30") << stored;
}

TEST_F(RealDisplay, TheYearListReachesTwentyYearsAhead) {
    const COleDateTime ahead = FifteenthOfThisMonth(20);
    // Its confirmation goes to a full disk: the change is saved all the same, so the exit is 0.
    std::filesystem::remove(dir.Path() + "/.stdout");
    std::filesystem::create_symlink("/dev/full", dir.Path() + "/.stdout");
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    Click(kYearList[0], kYearList[1]);  // opens the list
    Key("End");                         // its last year
    Key("Return");
    ClickCell(CellOfFifteenth(ahead));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    Click(kClear[0], kClear[1]);
    Click(kApply[0], kApply[1]);  // no shifts: a free day
    Click(kOk[0], kOk[1]);
    const int code = Finish(m_editor, 120);
    m_editor = -1;
    std::filesystem::remove(dir.Path() + "/.stdout");  // not to be read: it never ends
    const std::string err = Slurp(dir.Path() + "/.stderr");
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(
        err.find("workcal edit: the change was saved, but its confirmation could not be written"),
        std::string::npos)
        << err;
    EXPECT_EQ(StoredException(ahead), "non-working");
}

// A save the database refuses in part (a trigger refuses every exception row): one box shows
// the database's words over Retry, Edit and Discard, no box of the library's own comes before
// it; Discard (Tab twice from Retry, Enter) ends the program with 1.
TEST_F(RealDisplay, ASaveTheDatabaseRefusesIsShownAndEndsTheProgramWithOne) {
    {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        db.Execute(
            L"CREATE TRIGGER refuse BEFORE INSERT ON CalendarExceptionSummary BEGIN "
            L"SELECT RAISE(ABORT, 'the planner is read-only today'); END");
    }
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db()}));
    // The 15th made non-working: an exception row to write.
    ClickCell(CellOfFifteenth(FifteenthOfThisMonth()));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    Click(kClear[0], kClear[1]);
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    ASSERT_FALSE(VisibleWindow("^Calendars not saved$", 60).empty())
        << Slurp(dir.Path() + "/.stderr");
    EXPECT_EQ(Xdotool({"search", "--onlyvisible", "--name", "^workcal$"}).out, "")
        << "the library's messages are in the one box";
    Key("Tab");
    Key("Tab");
    Key("Return");
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("workcal edit: " + Db() + ": saving the calendars failed: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the planner is read-only today"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("your changes were discarded"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Another program holds the database's write lock while OK saves: the box says so, and once the
// lock is released Retry (Enter: the default) stores the edit; the program ends with 0.
TEST_F(RealDisplay, ALockHeldDuringOkIsRetriedOnceReleasedAndTheEditIsSaved) {
    const COleDateTime fifteenth = FifteenthOfThisMonth();
    CDaoDatabase other;
    other.Open(CStringFromUtf8(Db()));
    other.BeginTrans(DaoTransaction::write);
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    ClickCell(CellOfFifteenth(fifteenth));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    Click(kClear[0], kClear[1]);
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    // The program waits its busy timeout for the lock, then shows the box.
    const std::string box = VisibleWindow("^Calendars not saved$", 60);
    ASSERT_FALSE(box.empty()) << Slurp(dir.Path() + "/.stderr");
    other.Rollback();
    Key("Return");
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved the calendars to " + Db() + ".\n");
    EXPECT_EQ(StoredException(fifteenth), "non-working");
}

// A stored row the load could not read (an exception from 26 to 24 December): before OK saves,
// a Yes/No box (the toolkit's, named "workcal") says the save would remove it; No (Esc) saves
// nothing, the failed-save box follows, and Discard ends with 1, the row still stored.
TEST_F(RealDisplay, ASaveThatWouldRemoveAnUnreadableRowAsksFirstAndNoKeepsIt) {
    const auto unreadableRows = [&] {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        return dao::Run(db, "SELECT count(*) FROM CalendarExceptionSummary WHERE FromDate > ToDate")
            .rows.at(0)
            .at(0)
            .integer;
    };
    {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        db.Execute(
            L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) VALUES "
            L"(1, '2026-12-26 00:00:00', '2026-12-24 00:00:00', 0)");
    }
    ASSERT_EQ(unreadableRows(), 1);
    const COleDateTime fifteenth = FifteenthOfThisMonth();
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "1"}));
    ClickCell(CellOfFifteenth(fifteenth));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled(); }));
    Click(kClear[0], kClear[1]);
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    ASSERT_FALSE(VisibleWindow("^workcal$", 60).empty()) << Slurp(dir.Path() + "/.stderr");
    Key("Escape");  // No
    ASSERT_FALSE(VisibleWindow("^Calendars not saved$", 60).empty())
        << Slurp(dir.Path() + "/.stderr");
    Key("Tab");
    Key("Tab");
    Key("Return");  // Discard
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nothing was saved: the stored rows that could not be read were kept"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(unreadableRows(), 1);
    EXPECT_EQ(StoredException(fifteenth), "none");
}

// With WORKCAL_REQUIRE_DISPLAY=1 a real-display case whose X server cannot start fails; without
// it, it is skipped. This program runs one such case again, where no Xvfb can be found.
TEST(RealDisplayRequired, ACaseThatCannotStartItsXServerFailsWhenADisplayIsRequired) {
    TempDir dir;
    TempDir noPrograms;  // PATH: Xvfb is not there
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> args = {"--gtest_filter=RealDisplay.ASaveTheDatabase*"};
    const Outcome required = RunProgram(
        self, args, {{"PATH", noPrograms.Path()}, {"WORKCAL_REQUIRE_DISPLAY", "1"}}, dir.Path());
    EXPECT_NE(required.code, 0) << required.out;
    EXPECT_NE(required.out.find("Xvfb could not start, and WORKCAL_REQUIRE_DISPLAY=1 asks for it"),
              std::string::npos)
        << required.out;
    const Outcome optional = RunProgram(
        self, args, {{"PATH", noPrograms.Path()}, {"WORKCAL_REQUIRE_DISPLAY", ""}}, dir.Path());
    EXPECT_EQ(optional.code, 0) << optional.out;
    EXPECT_NE(optional.out.find("[  SKIPPED ]"), std::string::npos) << optional.out;
}

}  // namespace

namespace {

// The first Wednesday from the 15th of the month the editor opens on, and its grid cell.
COleDateTime AWednesdayOfThisMonth() {
    COleDateTime day = FifteenthOfThisMonth();
    while (day.GetDayOfWeek() != 4) {
        day += COleDateTimeSpan(1.0);
    }
    return day;
}
int CellOf(const COleDateTime& date) {
    return COleDateTime(date.GetYear(), date.GetMonth(), 1, 0, 0, 0).GetDayOfWeek() - 1 +
           date.GetDay() - 1;
}

}  // namespace

// Another program makes the selected day free while the editor is open: within a second the
// editor shows it (its time boxes, which showed the day's shifts untouched, empty), and OK keeps
// their change (it is the new baseline: no conflict).
TEST_F(RealDisplay, ADayAnotherProgramCommitsIsShownWithinASecondAndOkKeepsIt) {
    const COleDateTime wednesday = AWednesdayOfThisMonth();
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    ClickCell(CellOf(wednesday));
    ASSERT_TRUE(WaitFor([&] { return BoxesEnabled() && !FromBoxEmpty(); }));
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", wednesday.GetYear(), wednesday.GetMonth(),
                  wednesday.GetDay());
    // (In a folder of its own: its output is not the editor's.)
    ASSERT_EQ(RunProgram(WORKCAL_CLI_PATH,
                         {"except", Db(), "Standard", "--from", date, "--to", date, "--off"}, {},
                         m_tools.Path())
                  .code,
              0);
    const auto committed = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return FromBoxEmpty(); }, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - committed, std::chrono::milliseconds(1000));
    Click(kOk[0], kOk[1]);
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved the calendars to " + Db() + ".\n");
    EXPECT_EQ(StoredException(wednesday), "non-working");
}

}  // namespace workcal
