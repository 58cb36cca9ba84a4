/*
 * Checks whether a file may be run as a program, and replaces the running process with one. The
 * two steps are separate: RunInstead does not repeat the check.
 */
#include "platform/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/File.h"

namespace workcal {

bool IsTrustedProgram(const std::string& path) {
    struct stat file {};
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &file) != 0 ||
        !S_ISREG(file.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return false;
    }
    const bool ownOrRoot = file.st_uid == ::geteuid() || file.st_uid == 0;
    return ownOrRoot && (file.st_mode & S_IWOTH) == 0;
}

std::string RunInstead(const std::string& path, const std::vector<std::string>& args) {
    // A successful execv discards this process's memory, and with it any output still buffered.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return SystemErrorText(errno);
}

}  // namespace workcal
