#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/File.h"

namespace workcal {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether a server accepts a connection on the local socket `path`; with `abstract` on the
// socket of that name in the abstract namespace, which Linux X servers listen on as well.
bool AcceptsConnection(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// A local X display ":N" or ":N.S" is there when its server accepts a connection, as the X
// library connects: the abstract socket first, then the file in /tmp/.X11-unix (which a server
// that went away may have removed under a newer one of the same number). A remote display is
// taken on trust.
bool XDisplayReachable(const std::string& display) {
    if (display.empty()) {
        return false;
    }
    if (display[0] != ':') {
        return true;
    }
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1, display.find('.') - 1);
    return AcceptsConnection(socket, true) || AcceptsConnection(socket, false);
}

bool WaylandDisplayReachable(const std::string& display) {
    if (display.empty()) {
        return false;
    }
    if (display[0] == '/') {
        return PathExists(display);
    }
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    // Without a runtime directory there is no path to test, so a set name counts as reachable.
    return runtime.empty() || PathExists(runtime + "/" + display);
}

}  // namespace

bool CanShowWindows(std::string* reason) {
    const std::string platform = Env("QT_QPA_PLATFORM");
    const std::string x = Env("DISPLAY");
    const std::string wayland = Env("WAYLAND_DISPLAY");
    std::string why;
    // rfind with position 0 is a prefix test, so "wayland-egl" counts as wayland.
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) {
        return true;  // offscreen, vnc, ...: no display needed
    }
    if (platform.rfind("xcb", 0) == 0) {
        if (XDisplayReachable(x)) {
            return true;
        }
        why = x.empty() ? "DISPLAY is not set" : "the X display " + x + " is not there";
    } else if (platform.rfind("wayland", 0) == 0) {
        if (WaylandDisplayReachable(wayland)) {
            return true;
        }
        why = wayland.empty() ? "WAYLAND_DISPLAY is not set"
                              : "the Wayland display " + wayland + " is not there";
    } else {
        if (XDisplayReachable(x) || WaylandDisplayReachable(wayland)) {
            return true;
        }
        why = x.empty() && wayland.empty()
                  ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                  : "the display " + (x.empty() ? wayland : x) + " is not there";
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

CWindowingApp::CWindowingApp(int& argc, char** argv)
    : m_app(std::make_unique<QApplication>(argc, argv)) {}

// Defined here because unique_ptr needs the complete QApplication, which the header only declares.
CWindowingApp::~CWindowingApp() = default;

bool OpenWithDesktop(const std::string& path, const std::string& fragment) {
    if (!PathExists(path) || IsDirectory(path)) {
        return false;
    }
    // A # in the file name stays part of the path; only setFragment adds an anchor.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (!fragment.empty()) {
        url.setFragment(QString::fromStdString(fragment));
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace workcal
