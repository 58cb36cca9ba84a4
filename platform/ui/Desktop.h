// The desktop around the windows: whether a display can be reached before the toolkit starts,
// the toolkit's application object, and opening a document with the desktop's own handler.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace workcal {

// True when windows can be shown: Qt's platform is set to one that needs no display
// (QT_QPA_PLATFORM=offscreen, say), or the X display of DISPLAY (a local one has its socket) or
// the Wayland display of WAYLAND_DISPLAY is there. Otherwise false, with the reason in `reason`.
// Asks before the toolkit starts, which ends the process when it finds no display.
bool CanShowWindows(std::string* reason);

// The toolkit's application object for a program that shows windows: made once, before the
// first window, and destroyed after the last. Call CanShowWindows first.
class CWindowingApp {
public:
    CWindowingApp(int& argc, char** argv);
    ~CWindowingApp();
    CWindowingApp(const CWindowingApp&) = delete;
    CWindowingApp& operator=(const CWindowingApp&) = delete;

private:
    std::unique_ptr<QApplication> m_app;
};

// Opens the local file at `path` (UTF-8), at `fragment` when not empty (an anchor of an HTML
// page), with the desktop's handler for its kind; no shell runs. False when the file is missing
// or no handler took it.
bool OpenWithDesktop(const std::string& path, const std::string& fragment = "");

}  // namespace workcal
