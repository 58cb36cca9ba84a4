/*
 * Registers the library's dialogs once per process and opens its manual. The module record, the
 * help function and the help folder are function-local statics, so each is built on first use,
 * even by another file's static initializer. A help request joins folder and file name, converts
 * the path to UTF-8 and passes it to the host's function, or to the desktop if there is none.
 */
#include "dialogs/Module.h"

#include <string>

#include "dialogs/DialogTemplates.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/ui/Desktop.h"

namespace workcal {

namespace {

HelpFunction& CurrentHelpFunction() {
    static HelpFunction function;
    return function;
}

CString& HelpFolder() {
    static CString folder;
    return folder;
}

// Loads the module when the program starts, as the host's loader would.
const bool g_loadedAtStart = AfxLibraryModule().IsLoaded();

}  // namespace

// Runs while the static in AfxLibraryModule() is being initialized, so nothing called from here
// may call that function: re-entering it is undefined.
CLibraryModule::CLibraryModule() {
    m_userManual = L"USERMANUAL.CHM";
    m_introduction = L"INTRODUCTION.CHM";
    RegisterDialogTemplate(CalendarEditorTemplate());
    RegisterDialogTemplate(NewCalendarTemplate());
    RegisterDialogTemplate(HolidayTemplate());
    m_loaded = true;
}

CLibraryModule::~CLibraryModule() {
    m_loaded = false;
    m_userManual.Empty();
    m_introduction.Empty();
}

CLibraryModule& AfxLibraryModule() {
    static CLibraryModule module;
    return module;
}

HelpFunction SetHelpFunction(HelpFunction function) {
    HelpFunction previous = std::move(CurrentHelpFunction());
    CurrentHelpFunction() = std::move(function);
    return previous;
}

void SetHelpFolder(const CString& folder) {
    HelpFolder() = folder;
}

CString GetHelpFolder() {
    return HelpFolder();
}

CString UserManualPath() {
    const CString& folder = HelpFolder();
    CString path = folder;
    // Both "/help" and "/help/" give "/help/USERMANUAL.CHM"; an empty folder gives the bare file
    // name, without a leading "/".
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/') {
        path += L"/";
    }
    path += AfxLibraryModule().UserManualFile();
    return path;
}

void ShowUserManual(long topic) {
    const std::string path = Utf8FromCString(UserManualPath());
    const HelpFunction& function = CurrentHelpFunction();
    if (function) {
        function(path.c_str(), topic);
    } else {
        DisplayHelpWithDesktop(path.c_str(), topic);
    }
}

void DisplayHelpWithDesktop(const char* path, long topic) {
    // Kept for the message, which has to tell a missing file from one that no handler opened.
    const bool exists = PathExists(path);
    if (exists && OpenWithDesktop(path)) {
        return;
    }
    CString text;
    text.Format(exists ? L"The help file %s (topic %ld) could not be opened."
                       : L"The help file %s (topic %ld) was not found.",
                CStringFromUtf8(path).GetString(), topic);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace workcal
