// Files by path: the operating system's file operations that the library and the host need, in
// one place. Paths are UTF-8 text, as the system takes them. An operation that fails says why
// in `reason` (the system's own words, such as "No such file or directory") when one is given.
#pragma once

#include <cstdio>
#include <string>

namespace workcal {

// Something (a file, a folder, ...) is at `path`.
bool PathExists(const std::string& path);
// A folder is at `path`.
bool IsDirectory(const std::string& path);
// `a` and `b` both name one existing file, whatever the spelling of the paths or the links on
// the way (false when either is missing).
bool IsSameFile(const std::string& a, const std::string& b);
// Removes the file at `path` (not a folder).
bool RemoveFile(const std::string& path, std::string* reason = nullptr);
// The whole contents of the file at `path`.
bool ReadFile(const std::string& path, std::string* contents, std::string* reason = nullptr);
// The first `count` bytes of the file at `path` (all of it when it is shorter).
bool ReadFileStart(const std::string& path, size_t count, std::string* start,
                   std::string* reason = nullptr);
// Makes the file at `path` hold `contents`, creating it or replacing what it held. Every byte
// is written and the file closed before it reports success.
bool WriteFile(const std::string& path, const std::string& contents, std::string* reason = nullptr);

// The system's words for error number `error` (an errno value).
std::string SystemErrorText(int error);

// Writes out what `stream` holds and tells whether everything written to it so far reached its
// destination; a write that failed at any time (a full disk, a closed pipe) makes it false.
bool FlushOutput(std::FILE* stream, std::string* reason = nullptr);

// The path of the running program's file; empty when the system does not tell.
std::string ExecutablePath();

}  // namespace workcal
