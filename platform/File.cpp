/*
 * Wraps the system's calls on paths, descriptors and streams so that callers see a bool or a
 * string instead of errno. A failing step hands its errno to Failed, which words it through
 * SystemErrorText and yields the false that the caller returns. Open files are held by a
 * Descriptor, so every early return closes them.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace workcal {

namespace {

// The result is false in every case, so callers can write "call succeeded || Failed(reason,
// errno)"; errno is then read only after the call has failed.
bool Failed(std::string* reason, int error) {
    if (reason != nullptr) {
        *reason = SystemErrorText(error);
    }
    return false;
}

// Closes a descriptor when it goes out of scope, unless it was closed on purpose.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes it now; false (with errno set) when the system reports an error.
    bool Close() {
        const int fd = m_fd;
        // Cleared before closing so that the destructor cannot close the same number again, even
        // when close reports an error.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// strerror_r comes in two kinds: the GNU one returns the text (which need not be in the
// buffer), the POSIX one returns 0 and fills the buffer.
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char* /*buffer*/) {
    return text;
}
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}

}  // namespace

bool PathExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as nothing there.
    return ::stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers are unique only within one device, so both numbers must match.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool RemoveFile(const std::string& path, std::string* reason) {
    return ::unlink(path.c_str()) == 0 || Failed(reason, errno);
}

bool ReadFileStart(const std::string& path, size_t count, std::string* start, std::string* reason) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return Failed(reason, errno);
    }
    // Gathered apart from *start, which keeps its old value when a read fails halfway.
    std::string read;
    char buffer[65536];
    while (read.size() < count) {
        // Asks for no more than is still wanted: for a count of 70000, 65536 bytes and then, if
        // those all came, 4464.
        const ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, count - read.size()));
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                // A signal interrupted the call before any byte was read; trying again loses
                // nothing.
                continue;
            }
            return Failed(reason, errno);
        }
        read.append(buffer, static_cast<size_t>(n));
    }
    *start = std::move(read);
    return true;
}

bool ReadFile(const std::string& path, std::string* contents, std::string* reason) {
    // npos is the largest size_t, so in practice the end of the file ends the loop, not the count.
    return ReadFileStart(path, std::string::npos, contents, reason);
}

bool WriteFile(const std::string& path, const std::string& contents, std::string* reason) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return Failed(reason, errno);
    }
    for (size_t done = 0; done < contents.size();) {
        const ssize_t n = ::write(file.get(), contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed(reason, errno);
        }
        // write may take fewer bytes than offered; the next round goes on from the first one not
        // taken.
        done += static_cast<size_t>(n);
    }
    // Closed here and not by the destructor, which ignores the result: some file systems report a
    // failed write only on close.
    return file.Close() || Failed(reason, errno);
}

std::string SystemErrorText(int error) {
    char buffer[256] = "";
    // The return type of strerror_r picks the overload at compile time, so the other one stays
    // unused.
    const char* text = ErrorTextOf(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text != nullptr && *text != '\0' ? text : "error " + std::to_string(error);
}

bool FlushOutput(std::FILE* stream, std::string* reason) {
    // A successful call need not reset errno, so an old value could pass for this flush's error.
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && std::ferror(stream) == 0) {
        return true;
    }
    // A write that failed before this flush left the stream's error flag but not its reason.
    return Failed(reason, error != 0 ? error : EIO);
}

std::string ExecutablePath() {
    char buffer[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace workcal
