// Runs the built workcal program in a folder and collects what it printed.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace workcal {

struct WorkcalOutcome {
    int code;
    std::string out;
    std::string err;
};

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs workcal with `args` in `dir`; standard output and error go to files there. Standard output
// goes to `stdoutPath` instead if one is given (and is then not collected).
inline WorkcalOutcome RunWorkcal(const std::vector<std::string>& args, const std::string& dir,
                                 const std::string& stdoutPath = "") {
    const std::string out = stdoutPath.empty() ? dir + "/.stdout" : stdoutPath;
    const std::string err = dir + "/.stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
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
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            stdoutPath.empty() ? FileText(out) : std::string(), FileText(err)};
}

}  // namespace workcal
