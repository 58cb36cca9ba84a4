// workcal edit: its refusals before any window opens, and one run of the real program on a real
// X server (Xvfb, Qt's xcb platform) driven with real X input through xdotool: a click on a
// cell, typing into the time boxes, Tab, Apply and OK; then the database is read back.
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
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "persistence/FacilityCalendar.h"
#include "support/CalendarFixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"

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

// An X server of its own for the test. Its display number is drawn at random from a high
// range rather than taken as the first free one: a number that another test's server has just
// given up can still have that server's sockets, which it removes as it goes, under the new
// server's feet.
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

private:
    void Start(int n) {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!::freopen("/dev/null", "w", stderr)) {
                ::_exit(126);
            }
            const std::string display = ":" + std::to_string(n);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready when it answers; gone when the number was taken after all, or Xvfb is missing.
        for (int i = 0; i < 200 && m_pid > 0; ++i) {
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

    pid_t m_pid = -1;
    std::string m_display;
};

// The editor on an X server of the test's own, and real X input through xdotool.
class RealDisplay : public EditCommand {
protected:
    void SetUp() override {
        if (m_x.Display().empty()) {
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
    // Starts workcal edit with `args` and waits for its window.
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
        for (int i = 0; i < 100 && m_window.empty(); ++i) {
            // Visible: mapped, so that input sent to it reaches it.
            const Outcome found =
                Xdotool({"search", "--onlyvisible", "--name", "^Calendar Editor$"});
            m_window = found.out.substr(0, found.out.find('\n'));
            if (m_window.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // Mapped is not yet painted and laid out under a slow build (the sanitizers).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_FALSE(m_window.empty()) << Slurp(dir.Path() + "/.stderr");
    }
    // The editor's exit code and output once it ends.
    Outcome EditorOutcome() {
        const int code = Finish(m_editor, 20);
        m_editor = -1;
        return {code, Slurp(dir.Path() + "/.stdout"), Slurp(dir.Path() + "/.stderr")};
    }
    Outcome Xdotool(const std::vector<std::string>& args) {
        return RunProgram("xdotool", args, m_env, m_tools.Path(), 10);
    }
    // A click at the dialog's client pixel (x, y).
    void Click(double x, double y) {
        EXPECT_EQ(Xdotool({"mousemove", "--window", m_window, std::to_string(static_cast<int>(x)),
                           std::to_string(static_cast<int>(y)), "click", "1"})
                      .code,
                  0);
        Settle();
    }
    // Types `text` into the focused box and leaves it with Tab (a box stores its time as it
    // loses the focus).
    void TypeAndTab(const std::string& text) {
        EXPECT_EQ(Xdotool({"type", "--delay", "30", text}).code, 0);
        Key("Tab");
    }
    void Key(const std::string& key) {
        EXPECT_EQ(Xdotool({"key", key}).code, 0);
        Settle();
    }
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    // Buttons of the laid-out editor, in its client pixels (their dialog units times 6/4 and
    // 13/8): the middle of Clear, Apply, OK and the From box of row 1.
    static constexpr int kClear[2] = {556, 259};
    static constexpr int kApply[2] = {412, 259};
    static constexpr int kOk[2] = {249, 380};
    static constexpr int kFrom1[2] = {461, 115};

    XServer m_x;
    TempDir m_tools;
    std::map<std::string, std::string> m_env;
    pid_t m_editor = -1;
    std::string m_window;
};

TEST_F(RealDisplay, AClickOnACellTypedShiftsApplyAndOkAreSaved) {
    // The editor shows the current month of the Standard calendar; the 15th lies in cell
    // (weekday of the 1st) + 14.
    const COleDateTime today = COleDateTime::GetCurrentTime();
    const COleDateTime fifteenth(today.GetYear(), today.GetMonth(), 15, 0, 0, 0);
    const int cell =
        COleDateTime(today.GetYear(), today.GetMonth(), 1, 0, 0, 0).GetDayOfWeek() - 1 + 14;
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db(), "Standard"}));
    // The grid control at (32, 104), 282 x 244 with a one-pixel frame: a header band of 7 % of
    // its height over six rows of seven cells.
    const double column = 280.0 / 7;
    const double header = 242 * 0.07;
    const double row = (242 - header) / 6;
    Click(33 + (cell % 7 + 0.5) * column, 105 + header + (cell / 7 + 0.5) * row);
    Click(kClear[0], kClear[1]);  // the rows showed the weekday's two shifts
    Click(kFrom1[0], kFrom1[1]);
    TypeAndTab("7");  // Tab: into the To box of row 1
    TypeAndTab("3p");
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    const Outcome r = EditorOutcome();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Saved the calendars to " + Db() + ".\n");

    CDaoDatabase db;
    db.Open(CStringFromUtf8(Db()));
    CFacilityCalendar set(&db);
    MessageBoxRecorder messages;
    set.LoadCalendars();
    bool working = false;
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionTimes(1, working, fifteenth, from, to);
    ASSERT_EQ(from.GetCount(), 1) << "the 15th has the typed shift as its exception";
    EXPECT_TRUE(working);
    EXPECT_EQ(from[0].GetHour(), 7);
    EXPECT_EQ(to[0].GetHour(), 15);
}

TEST_F(RealDisplay, ASaveTheDatabaseRefusesIsShownAndEndsTheProgramWithOne) {
    {
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Db()));
        db.Execute(
            L"CREATE TRIGGER refuse BEFORE INSERT ON CalendarExceptionSummary BEGIN "
            L"SELECT RAISE(ABORT, 'the planner is read-only today'); END");
    }
    ASSERT_NO_FATAL_FAILURE(StartEditor({"edit", Db()}));
    // The first cell of the month shown made non-working: an exception row to write.
    Click(33 + 20, 105 + 242 * 0.07 + 18);
    Click(kClear[0], kClear[1]);
    Click(kApply[0], kApply[1]);
    Click(kOk[0], kOk[1]);
    // The message boxes that show the database's error, each answered with Enter.
    int status = 0;
    int answered = 0;
    bool ended = false;
    while (!(ended = ::waitpid(m_editor, &status, WNOHANG) == m_editor) && answered < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Key("Return");
        ++answered;
    }
    const Outcome r = ended
                          ? Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                                    Slurp(dir.Path() + "/.stdout"), Slurp(dir.Path() + "/.stderr")}
                          : EditorOutcome();
    m_editor = -1;
    EXPECT_GE(answered, 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("workcal edit: " + Db() + ": saving the calendars failed: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the planner is read-only today"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
