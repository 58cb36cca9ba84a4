// What the programs load when they start: workcal links no windowing library and no Qt (only
// its `edit` runs the Calendar Editor's program, workcal-edit, which does), and where the
// libraries are loaded as needed (WORKCAL_LAZY_LIBRARIES) a command loads libpq, Cairo and
// libical only when it calls them. The dynamic loader itself tells what it loads (LD_DEBUG). And
// an installed workcal finds its editor's program where the installation put it, never in PATH
// or the current folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

// Runs `program` with `args` in `dir`, the environment changed by `env` (an empty value removes
// the variable); what it wrote to standard output and error.
WorkcalOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env, const std::string& dir) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (::chdir(dir.c_str()) != 0 || !std::freopen((dir + "/.out").c_str(), "w", stdout) ||
            !std::freopen((dir + "/.err").c_str(), "w", stderr)) {
            ::_exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(dir + "/.out"),
            FileText(dir + "/.err")};
}

// What the dynamic loader loads for the program's run: its "file=NAME ..." lines.
std::string LoadedFiles(const std::string& loaderLog) {
    std::string files;
    std::istringstream lines(loaderLog);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("file=");
        if (at != std::string::npos && line.find("generating link map") == std::string::npos) {
            files += line.substr(at) + "\n";
        }
    }
    return files;
}

// ldd's list of the shared libraries a program needs, directly and through others.
std::string NeededLibraries(const std::string& program, const std::string& dir) {
    return RunProgram("/usr/bin/ldd", {program}, {}, dir).out;
}

// The folders the dynamic loader searched that are no absolute path (an empty entry of a run
// path is the current folder, where anyone's library could wait), from its LD_DEBUG=libs lines.
std::string RelativeSearchPaths(const std::string& loaderLog) {
    std::string relative;
    std::istringstream lines(loaderLog);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("trying file=");
        if (at != std::string::npos && line.compare(at + 12, 1, "/") != 0) {
            relative += line.substr(at) + "\n";
        }
    }
    return relative;
}

// No display at all: the editor stops before it opens a window, saying so.
const std::map<std::string, std::string> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"LD_DEBUG", "files"}};

class ProgramStart : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunWorkcal({"init", Db(), "--sample"}, m_dir.Path()).code, 0);
    }
    std::string Db() const { return m_dir.File("project.db"); }
    TempDir m_dir;
};

TEST_F(ProgramStart, TheOtherCommandsLoadNoWindowingLibraryAndOnlyWhatTheyCall) {
    const std::string needed = NeededLibraries(WORKCAL_CLI_PATH, m_dir.Path());
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libQt"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libworkcal_ui"), std::string::npos) << needed;
    const std::map<std::string, std::string> debug = {{"LD_DEBUG", "files"}};
    const WorkcalOutcome hours = RunProgram(
        WORKCAL_CLI_PATH, {"hours", Db(), "Standard", "--from", "2026-03-02", "--to", "2026-03-09"},
        debug, m_dir.Path());
    EXPECT_EQ(hours.code, 0);
    EXPECT_EQ(hours.out, "40:00\n");
    const std::string loaded = LoadedFiles(hours.err);
    ASSERT_NE(loaded.find("file=libc.so"), std::string::npos) << hours.err;
    EXPECT_EQ(loaded.find("file=libQt"), std::string::npos) << loaded;
    const WorkcalOutcome searched =
        RunProgram(WORKCAL_CLI_PATH, {"--version"}, {{"LD_DEBUG", "libs"}}, m_dir.Path());
    ASSERT_NE(searched.err.find("trying file=/"), std::string::npos) << searched.err;
    EXPECT_EQ(RelativeSearchPaths(searched.err), "");
#ifdef WORKCAL_LAZY_LIBRARIES_ON
    for (const char* library : {"libpq", "libcairo", "libical"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(needed.find(library), std::string::npos) << needed;
        EXPECT_EQ(loaded.find(std::string("file=") + library), std::string::npos) << loaded;
    }
    // A command that draws loads Cairo when it draws, and draws.
    const WorkcalOutcome render =
        RunProgram(WORKCAL_CLI_PATH,
                   {"render", Db(), "Standard", "--month", "2026-03", "-o", m_dir.File("m.png")},
                   debug, m_dir.Path());
    EXPECT_EQ(render.code, 0);
    EXPECT_NE(render.out.find("Wrote "), std::string::npos) << render.out;
    // (by the program, or by the sanitizer's runtime, which takes the program's dlopen calls)
    EXPECT_NE(LoadedFiles(render.err).find("file=libcairo.so.2 [0];  dynamically loaded by "),
              std::string::npos)
        << render.err;
    EXPECT_EQ(LoadedFiles(render.err).find("file=libpq"), std::string::npos);
#endif
}

#ifdef WORKCAL_EDITOR_PATH
// `workcal edit` is the editor's program in the same process: it, not workcal, loads Qt.
TEST_F(ProgramStart, EditRunsTheEditorsProgramWhichLoadsQt) {
    EXPECT_NE(NeededLibraries(WORKCAL_EDITOR_PATH, m_dir.Path()).find("libQt6Widgets"),
              std::string::npos);
    // A program of that name in the current folder or on PATH is never run.
    const std::string planted = m_dir.File("workcal-edit");
    std::ofstream(planted) << "#!/bin/sh\ntouch '" << m_dir.File("planted-ran") << "'\n";
    ::chmod(planted.c_str(), 0755);
    std::map<std::string, std::string> env = kNoDisplay;
    env["PATH"] = m_dir.Path() + ":/usr/bin:/bin";
    const WorkcalOutcome edit = RunProgram(WORKCAL_CLI_PATH, {"edit", Db()}, env, m_dir.Path());
    EXPECT_EQ(edit.code, 1);
    EXPECT_EQ(edit.out, "");
    EXPECT_NE(edit.err.find("workcal edit: cannot open the editor: there is no display"),
              std::string::npos)
        << edit.err;
    // The loader names the editor's program as what needs its libraries (Qt, or in a shared
    // build the windowing library, which needs Qt).
    EXPECT_NE(LoadedFiles(edit.err).find("needed by " + std::string(WORKCAL_EDITOR_PATH) + " [0]"),
              std::string::npos)
        << edit.err;
    EXPECT_NE(LoadedFiles(edit.err).find("file=libQt6Widgets.so.6 [0];  needed by "),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("planted-ran")));
    env["LD_DEBUG"] = "libs";
    EXPECT_EQ(
        RelativeSearchPaths(RunProgram(WORKCAL_CLI_PATH, {"edit", Db()}, env, m_dir.Path()).err),
        "");
    // Its help is edit's, from either program.
    EXPECT_EQ(RunProgram(WORKCAL_EDITOR_PATH, {"--help"}, {}, m_dir.Path()).out,
              RunWorkcal({"edit", "--help"}, m_dir.Path()).out);
}
#endif

// An installed tree (cmake --install, the programs alone) moved to another folder: its workcal
// links no Qt, and its `edit` runs the installed editor's program, not one beside it that
// others may write, nor one in PATH or the current folder.
TEST_F(ProgramStart, AnInstalledWorkcalEditFindsItsEditor) {
    const std::string installed = m_dir.File("installed");
    const std::string install = std::string("'") + WORKCAL_CMAKE_COMMAND + "' --install '" +
                                WORKCAL_BUILD_DIR + "' --component programs --prefix '" +
                                installed + "' > '" + m_dir.File("install.log") + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << FileText(m_dir.File("install.log"));
    const std::string prefix = m_dir.File("moved");
    std::filesystem::rename(installed, prefix);
    const std::string workcal = prefix + "/bin/workcal";
    EXPECT_EQ(NeededLibraries(workcal, m_dir.Path()).find("libQt"), std::string::npos);
    EXPECT_EQ(RunProgram(workcal,
                         {"hours", Db(), "Standard", "--from", "2026-03-02", "--to", "2026-03-09"},
                         {}, m_dir.Path())
                  .out,
              "40:00\n");
#ifdef WORKCAL_EDITOR_PATH
    const std::string besideOthersWrite = prefix + "/bin/workcal-edit";
    std::ofstream(besideOthersWrite) << "#!/bin/sh\ntouch '" << m_dir.File("planted-ran") << "'\n";
    ::chmod(besideOthersWrite.c_str(), 0777);
    ::chmod(besideOthersWrite.c_str(), 0777);  // past the umask
    std::filesystem::copy_file(besideOthersWrite, m_dir.File("workcal-edit"));
    std::map<std::string, std::string> env = kNoDisplay;
    env["PATH"] = m_dir.Path() + ":/usr/bin:/bin";
    const WorkcalOutcome edit = RunProgram(workcal, {"edit", Db()}, env, m_dir.Path());
    EXPECT_EQ(edit.code, 1);
    EXPECT_NE(edit.err.find("workcal edit: cannot open the editor: there is no display"),
              std::string::npos)
        << edit.err;
    EXPECT_NE(LoadedFiles(edit.err).find("needed by " + prefix + "/libexec/workcal-edit [0]"),
              std::string::npos)
        << LoadedFiles(edit.err);
    EXPECT_NE(LoadedFiles(edit.err).find("file=libQt6Widgets.so.6 [0];  needed by "),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("planted-ran")));
#else
    const WorkcalOutcome edit = RunProgram(workcal, {"edit", Db()}, {}, m_dir.Path());
    EXPECT_EQ(edit.code, 1);
    EXPECT_NE(edit.err.find("edit is not built in"), std::string::npos) << edit.err;
#endif
}

}  // namespace

}  // namespace workcal
