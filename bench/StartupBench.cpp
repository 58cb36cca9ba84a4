// How fast a command starts: a `workcal hours` process (start, open the project database, load
// its calendars, answer, exit) against open_and_answer, a program that only opens the database
// and answers the same question with SQLite's C API (OpenAndAnswer.cpp), in the same run; and
// `workcal --version`, the program's start-up alone. Each iteration is one child process,
// started and waited for; the time is wall time.
//
// Workload: the sample project (`workcal init --sample`, in a folder under /tmp), the working
// time of "Standard" in March 2026 (180:00; the answers of both programs are compared first).
// WORKCAL_BENCH_BEFORE=PATH also runs the same `hours` with another workcal program (one built
// from an older tree), so that before and after are measured in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace workcal {

namespace {

// Runs `argv` with standard output into `out` (or /dev/null) and waits; its exit code.
int Run(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/workcal-startup-XXXXXX";
        static const std::string dir = ::mkdtemp(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        if (Run({WORKCAL_CLI_PATH, "init", dir + "/project.db", "--sample"}) != 0) {
            std::fprintf(stderr, "workcal init failed\n");
            std::exit(1);
        }
        return dir;
    }();
    return folder;
}

std::vector<std::string> Hours(const std::string& workcal) {
    return {workcal, "hours",     Folder() + "/project.db", "Standard", "--from", "2026-03-01",
            "--to",  "2026-04-01"};
}

std::vector<std::string> Baseline() {
    return {OPEN_AND_ANSWER_PATH, Folder() + "/project.db", "Standard", "2026-03-01", "2026-04-01"};
}

// The answer a program prints, to check that the baseline answers what workcal answers.
std::string Answer(const std::vector<std::string>& argv) {
    const std::string out = Folder() + "/answer";
    if (Run(argv, out) != 0) {
        return "(failed)";
    }
    std::string text(64, '\0');
    std::FILE* f = std::fopen(out.c_str(), "r");
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

void RunEach(benchmark::State& state, const std::vector<std::string>& argv) {
    const std::string expected = "180:00\n";
    if (Answer(argv) != expected) {
        state.SkipWithError(("the answer is not " + expected).c_str());
        return;
    }
    for (auto _ : state) {
        if (Run(argv) != 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
}

void BM_OpenAndAnswer(benchmark::State& state) {
    RunEach(state, Baseline());
}

void BM_WorkcalHours(benchmark::State& state) {
    RunEach(state, Hours(WORKCAL_CLI_PATH));
}

void BM_WorkcalHoursBefore(benchmark::State& state) {
    const char* before = std::getenv("WORKCAL_BENCH_BEFORE");
    if (before == nullptr) {
        state.SkipWithError("WORKCAL_BENCH_BEFORE names no other workcal");
        return;
    }
    RunEach(state, Hours(before));
}

void BM_WorkcalVersion(benchmark::State& state) {
    for (auto _ : state) {
        Run({WORKCAL_CLI_PATH, "--version"});
    }
}

BENCHMARK(BM_OpenAndAnswer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkcalHours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkcalHoursBefore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkcalVersion)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
