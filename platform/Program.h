// Running another program of this installation in place of the running one: the workcal program
// starts the Calendar Editor's program so. A program is only ever named by a path this
// installation fixes, never looked up in PATH or the current folder.
#pragma once

#include <string>
#include <vector>

namespace workcal {

// A program this process may run and may trust: a regular file it may execute, owned by the
// user running this process or by root, and writable by nobody else (no file another user put
// into a shared folder, such as /tmp).
bool IsTrustedProgram(const std::string& path);

// Replaces this process by the program at `path` (absolute), with `args` after its name: the
// process keeps its id, its open files and its environment, and what was written to standard
// output and error is written out first. Returns only when that failed, with the system's
// words for why.
std::string RunInstead(const std::string& path, const std::vector<std::string>& args);

}  // namespace workcal
