/*
 * Judges from environment variables and socket files whether Qt could show a window, owns the
 * QApplication, and hands files to the desktop's handler. CanShowWindows lets QT_QPA_PLATFORM
 * choose which display to test and builds a reason only when that test fails. It opens no
 * connection to a display, so it can run before CWindowingApp is made. OpenWithDesktop checks the
 * file itself before asking Qt.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>

#include "platform/File.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A local X display ":N" or ":N.S" has its socket in /tmp/.X11-unix; a remote one is taken on
// trust.
bool XDisplayReachable(const std::string& display) {
    if (display.empty()) {
        return false;
    }
    if (display[0] != ':') {
        return true;
    }
    // For ":10.2" find gives 3, so two characters, "10", are taken. Without a dot, npos - 1 is
    // still a huge count and substr takes the rest.
    const std::string number = display.substr(1, display.find('.') - 1);
    return PathExists("/tmp/.X11-unix/X" + number);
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
