// The library as a module of its host's process: its load and unload steps, the names of its
// help files, and the help command of the editor dialogs.
//
// Loading registers the library's dialog templates (the Calendar Editor, New Calendar and
// holiday dialogs), so that CDialog finds them by id, and creates the help file names. The steps
// run when the program starts (the module record is a static object of this file), and, because
// a linker leaves an unreferenced object of a static library out, also from the first
// constructor of a library dialog: AfxLibraryModule() runs them once, whichever comes first.
// Unloading (the end of the program) drops the help file names.
//
// Help: the host hands over its help folder and may replace the help function (the host's help
// library). F1 in the Calendar Editor asks for topic 559 of the user manual, in the New Calendar
// dialog for topic 560; the path is the help folder, "/" and "USERMANUAL.CHM", passed as UTF-8
// text. Without a help function of the host, the manual opens with the desktop's handler when
// the file exists, and otherwise a message box names the file and the topic.
#pragma once

#include <functional>

#include "platform/String.h"

namespace workcal {

constexpr long kCalendarEditorHelpTopic = 559;
constexpr long kNewCalendarHelpTopic = 560;

// The library's module record.
class CLibraryModule {
public:
    ~CLibraryModule();  // the unload steps
    CLibraryModule(const CLibraryModule&) = delete;
    CLibraryModule& operator=(const CLibraryModule&) = delete;

    bool IsLoaded() const { return m_loaded; }
    const CString& UserManualFile() const { return m_userManual; }      // "USERMANUAL.CHM"
    const CString& IntroductionFile() const { return m_introduction; }  // "INTRODUCTION.CHM"

private:
    friend CLibraryModule& AfxLibraryModule();
    CLibraryModule();  // the load steps

    bool m_loaded = false;
    CString m_userManual;
    CString m_introduction;  // the host's introduction; nothing of the library opens it
};

// The module, loaded (its start steps run once, on the first call).
CLibraryModule& AfxLibraryModule();
// `templateId`, once the module is loaded: what the library's dialogs hand their base, so that
// constructing one runs the start steps.
inline unsigned LibraryTemplate(unsigned templateId) {
    AfxLibraryModule();
    return templateId;
}

// The help library's entry: shows `topic` of the help file at `path` (UTF-8).
using HelpFunction = std::function<void(const char* path, long topic)>;
// Installs the host's help function (an empty one restores the default) and returns the
// previous one.
HelpFunction SetHelpFunction(HelpFunction function);
// The folder that holds the host's help files; empty (the working folder) until the host sets
// it.
void SetHelpFolder(const CString& folder);
CString GetHelpFolder();
// The path of the user manual: the help folder, "/" and the manual's name.
CString UserManualPath();
// Asks the help function for `topic` of the user manual.
void ShowUserManual(long topic);
// The default help function: the desktop's handler opens the file (no shell runs), or a message
// box says "The help file PATH (topic N) was not found." (or "... could not be opened." when no
// handler took an existing file).
void DisplayHelpWithDesktop(const char* path, long topic);

}  // namespace workcal
