// workcal edit: open the Calendar Editor on a project database, on the user's display.
#include "host/Commands.h"

#include <cstdio>

#include "dialogs/DialogCalendar.h"
#include "dialogs/Module.h"
#include "host/EditHelp.h"
#include "host/EditSession.h"
#include "host/EditorFollower.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/CalendarTables.h"
#include "platform/File.h"
#include "platform/ui/Desktop.h"

#ifndef WORKCAL_SOURCE_DOCS
#define WORKCAL_SOURCE_DOCS ""
#endif

namespace workcal {

namespace {

// The project's calendar set of the session: a load that fails is noted (the editor does not open
// then) instead of shown.
class CEditedProject : public CEditedCalendars {
public:
    using CEditedCalendars::CEditedCalendars;

    std::string m_loadErrors;

protected:
    void loadStored() override {
        m_loadErrors = LoadFailure([this] { CEditedCalendars::loadStored(); });
    }
};

// The user manual of the editor: installed beside the program (PREFIX/share/doc/workcal), or
// else in the source tree the program was built from.
std::string ManualFolder() {
    const std::string program = ExecutablePath();
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        const std::string installed = program.substr(0, slash) + "/../share/doc/workcal";
        if (PathExists(installed + "/manual.html")) {
            return installed;
        }
    }
    return WORKCAL_SOURCE_DOCS;
}

// The help function of this host: the manual is one HTML page with an anchor per topic.
void ShowManualTopic(const char* /*libraryPath*/, long topic) {
    const std::string page = Utf8FromCString(GetHelpFolder()) + "/manual.html";
    const std::string anchor = "topic-" + std::to_string(topic);
    if (OpenWithDesktop(page, anchor)) {
        return;
    }
    CString text;
    text.Format(L"The user manual %s (topic %ld) could not be opened.",
                CStringFromUtf8(page).GetString(), topic);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

int Run(const Arguments& args) {
    Options options(args, {}, {});
    if (options.Positional().empty()) {
        UsageError("DB is missing");
    }
    if (options.Positional().size() > 2) {
        UsageError("unexpected argument \"" + options.Positional()[2] + "\"");
    }
    const std::string db = options.Positional()[0];
    auto database = OpenExisting(db);
    bool tables = false;
    try {
        tables = CalendarTablesExist(*database);
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot read the database: " + Text(TakeDaoExceptionText(e)));
    }
    if (!tables) {
        Fail(ShownName(db) + ": not a workcal project database (workcal init makes one)");
    }
    std::string noDisplay;
    if (!CanShowWindows(&noDisplay)) {
        Fail("cannot open the editor: there is no display (" + noDisplay +
             "); run it on a desktop, or set DISPLAY to an X display such as :0");
    }

    static int argc = 1;
    static char program[] = "workcal";
    static char* argv[] = {program, nullptr};
    CWindowingApp app(argc, argv);
    SetHelpFolder(CStringFromUtf8(ManualFolder()));
    SetHelpFunction(ShowManualTopic);

    CEditedProject set(database.get());
    // Planners look years ahead: the editor offers 1990 to 20 years after this one.
    constexpr int kYearsAhead = 20;
    const int firstYear = CCalendar::kDefaultFirstNavigationYear;
    set.SetNavigationYears(firstYear,
                           COleDateTime::GetCurrentTime().GetYear() + kYearsAhead - firstYear + 1);
    // Listening starts before the set loads, so that nothing committed after the load is missed.
    CBackgroundCalendarWatch watch;
    std::unique_ptr<CEditorFollower> follower;
    std::string notFollowed;  // told once the editor can open
    try {
        if (watch.Start(CStringFromUtf8(db))) {
            follower = std::make_unique<CEditorFollower>(set, watch);
        }
    } catch (CDaoException* e) {
        notFollowed = Text(TakeDaoExceptionText(e));
    }
    CDialogCalendar editor(&set, nullptr);  // loads the set
    if (!set.m_loadErrors.empty()) {
        Fail(ShownName(db) + ": loading the calendars failed: " + set.m_loadErrors);
    }
    if (!set.IsValid()) {
        Fail(ShownName(db) +
             ": the database holds no calendar to edit; add one first (workcal init --sample "
             "makes a database with sample calendars)");
    }
    if (options.Positional().size() == 2) {
        set.SetCurrentCalendar(ResolveCalendar(set, options.Positional()[1], db));
    }
    if (!notFollowed.empty()) {
        std::fprintf(stderr,
                     "workcal edit: %s: changes that others commit are found at OK only: %s\n",
                     ShownName(db).c_str(), notFollowed.c_str());
    }
    const EditSessionEnd end = RunEditSession(set, editor, follower.get());
    SetHelpFunction({});
    switch (end.kind) {
        case EditSessionEnd::Kind::saved:
            NoteChangeStored();
            std::printf("Saved the calendars to %s.\n", ShownName(db).c_str());
            for (const std::string& name : end.taken) {
                std::printf("Took %s as someone else stored it; your changes to it were dropped.\n",
                            TerminalText(name).c_str());
            }
            return 0;
        case EditSessionEnd::Kind::discarded:
            Fail(ShownName(db) + ": " + end.failure + "; your changes were discarded");
        case EditSessionEnd::Kind::cancelled:
            if (end.failed) {
                Fail(ShownName(db) + ": " + end.failure + "; cancelled afterwards");
            }
            std::printf("Cancelled: nothing was saved.\n");
            return 0;
        case EditSessionEnd::Kind::notShown:
            break;
    }
    Fail("the editor could not be shown");
}

}  // namespace

const Command kEditCommand = {"edit", kEditUsage, kEditSummary, kEditHelp, Run};

}  // namespace workcal
