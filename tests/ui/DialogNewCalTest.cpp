// The New Calendar dialog: its proposed name, its checks, the id it draws, blank calendars and
// copies, the radio buttons and F1, driven through the real dialog.
#include <gtest/gtest.h>

#include "platform/Guid.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTablesFixture.h"
#include "support/EditorTesting.h"
#include "support/MessageBoxRecorder.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using Access = CDialogNewCalTestAccess;

// One example: the text a calendar name starts from and the name expected for the new one. gtest
// makes the test's name from the first field, so it must be unique and hold only letters, digits
// and underscores.
struct Proposal {
    const char* name;
    const wchar_t* base;
    const wchar_t* proposed;
};

// gtest finds this through the namespace of Proposal, so it must stay beside the struct; without
// it a failure would show the struct's raw bytes.
void PrintTo(const Proposal& p, std::ostream* os) {
    *os << p.name;
}

class ProposeName : public testing::TestWithParam<Proposal> {};

TEST_P(ProposeName, CountsUpANumberInTheLastFiveCharactersOrAppendsTwo) {
    EXPECT_EQ(Utf8FromCString(CDialogNewCal::ProposeName(GetParam().base)),
              Utf8FromCString(GetParam().proposed));
}

// The number counts only if its opening parenthesis is among the last five characters. "Late
// (10)" ends in " (10)" and becomes 11, while "Day (1000)" ends in "1000)" and gets "  (2)"
// appended. Parentheses without digits count as 0, so "Plan (x)" and "Plan ()" both give "Plan
// (1)".
INSTANTIATE_TEST_SUITE_P(
    Examples, ProposeName,
    testing::Values(Proposal{"PlainName", L"Standard", L"Standard  (2)"},
                    Proposal{"TwoBecomesThree", L"Standard  (2)", L"Standard  (3)"},
                    Proposal{"NineBecomesTen", L"Early(9)", L"Early(10)"},
                    Proposal{"TenBecomesEleven", L"Late  (10)", L"Late  (11)"},
                    Proposal{"NoDigitsCountFromZero", L"Plan (x)", L"Plan (1)"},
                    Proposal{"AParenthesisBeforeTheLastFive", L"Day (1000)", L"Day (1000)  (2)"},
                    Proposal{"ShortName", L"A(1)", L"A(2)"},
                    Proposal{"TrailingBlanksGo", L"Night   ", L"Night  (2)"},
                    Proposal{"EmptyParentheses", L"Plan ()", L"Plan (1)"},
                    Proposal{"NoCurrentCalendar", L"", L"  (2)"}),
    [](const testing::TestParamInfo<Proposal>& info) { return std::string(info.param.name); });

class NewCalendarDialog : public testing::Test {
protected:
    void SetUp() override {
        // The ids go in as 40, -8, 3, so a list in ascending order cannot simply be the order of
        // adding. Standard alone gets shifts and an exception, which a copy must then show and a
        // blank calendar must not.
        set.AddNewCalendar(40, L"Zulu", false);
        set.AddNewCalendar(-8, L"Minus", false);
        set.AddNewCalendar(3, L"Standard", true);
        AddOfficeWeek(set, 3);
        set.SetCalendarException(3, Day(2026, 12, 24), Day(2026, 12, 24), At(0), At(0));
    }
    int Run(const std::function<void(CDialogNewCal&)>& script) {
        return RunModal(dialog, [&] { script(dialog); });
    }
    void TypeName(const QString& name) { TypeInto(Access::Name(dialog), name); }

    MessageBoxRecorder messages;
    // The dialog keeps working on this set, so the set is declared first: it is built before the
    // dialog and destroyed after it. SetUp fills it only once the dialog exists, so the dialog has
    // to read the calendars when it opens, not in its constructor.
    CCalendar set;
    CDialogNewCal dialog{&set, nullptr};
};

TEST_F(NewCalendarDialog, ProposesACopyOfTheCurrentCalendarListedInIdOrderWithFocusOnOk) {
    Run([&](CDialogNewCal& d) {
        EXPECT_EQ(TextOf(Access::Name(d)), "Standard  (2)");
        CComboBox& list = Access::CopyFrom(d);
        EXPECT_EQ(Items(list), (Strings{"Minus", "Standard", "Zulu"})) << "ascending ids";
        // Item data is unsigned, so the negative id is cast back to int before it is compared.
        EXPECT_EQ(static_cast<int>(list.GetItemData(0)), -8);
        EXPECT_EQ(list.GetItemData(2), 40u);
        EXPECT_EQ(Selected(list), "Standard");
        EXPECT_EQ(Access::Copy(d).GetCheck(), BST_CHECKED);
        EXPECT_EQ(Access::Blank(d).GetCheck(), BST_UNCHECKED);
        EXPECT_TRUE(list.IsWindowEnabled());
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDOK));
        ClickItem(d, IDCANCEL);
    });
    EXPECT_EQ(set.GetNumCalendars(), 3) << "Cancel creates nothing";
}

TEST_F(NewCalendarDialog, OkMakesACopyMarkedModifiedNotInUseAndCurrent) {
    EXPECT_EQ(Run([&](CDialogNewCal& d) { ClickOk(d); }), IDOK);
    ASSERT_EQ(set.GetNumCalendars(), 4);
    // The id is drawn while OK is handled and cannot be known here, so the new calendar is found
    // by being the current one. Of the id itself only the excluded values can be checked: 0, -1
    // and 1 to 100000.
    const int id = set.GetCurrentCalendar();
    EXPECT_FALSE(id == 0 || id == -1 || (id >= 1 && id <= 100000)) << id;
    EXPECT_EQ(Utf8FromCString(set.Calendar(id).GetName()), "Standard  (2)");
    EXPECT_TRUE(set.Calendar(id).IsModified());
    EXPECT_FALSE(set.Calendar(id).IsUsed());
    EXPECT_EQ(ShiftsOf(set, id, DataCalendar::Friday), (Strings{"08:00-12:00", "13:00-17:00"}));
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(id, from, to);
    EXPECT_EQ(from.GetCount(), 1) << "the exception is copied too";
}

TEST_F(NewCalendarDialog, ABlankCalendarDisablesTheListAndCopiesNothing) {
    Run([&](CDialogNewCal& d) {
        ClickItem(d, IDC_RADIO_BLANK);
        EXPECT_FALSE(Access::CopyFrom(d).IsWindowEnabled());
        EXPECT_EQ(Access::Copy(d).GetCheck(), BST_UNCHECKED) << "one group";
        ClickItem(d, IDC_RADIO_COPY);
        EXPECT_TRUE(Access::CopyFrom(d).IsWindowEnabled());
        // Back to blank after the try with the copy button, so that OK makes a blank calendar.
        ClickItem(d, IDC_RADIO_BLANK);
        TypeName("Empty week");
        ClickOk(d);
    });
    const int id = set.GetCurrentCalendar();
    EXPECT_EQ(Utf8FromCString(set.Calendar(id).GetName()), "Empty week");
    // Days 1 to 7 are the whole week; one shift taken over from the office week of Standard would
    // fail here.
    for (int day = 1; day <= 7; ++day) {
        EXPECT_EQ(ShiftsOf(set, id, day), Strings{}) << day;
    }
    EXPECT_TRUE(set.Calendar(id).IsModified());
}

TEST_F(NewCalendarDialog, RefusesAnEmptyOrUsedNameAndStaysOpenWithTheText) {
    Run([&](CDialogNewCal& d) {
        TypeName("");
        ClickOk(d);
        TypeName("Zulu");
        ClickOk(d);
        EXPECT_EQ(TextOf(Access::Name(d)), "Zulu");
        EXPECT_EQ(ModalDialogs().back(), &d) << "still open";
        TypeName("zulu  ");  // differs in case; the trailing blanks stay
        ClickOk(d);
    });
    // Three clicks on OK but two messages: the third name was accepted and closed the dialog, so
    // the script needs no Cancel. "zulu  " passes beside "Zulu" because names are compared as they
    // stand.
    EXPECT_EQ(messages.Texts(),
              (Strings{"You must enter a name.", "The name you entered is not unique."}));
    EXPECT_EQ(Utf8FromCString(set.Calendar(set.GetCurrentCalendar()).GetName()), "zulu  ");
}

// A name too long for the tables, or one a person cannot read truly, is refused at OK with the
// reason, not at the save; the joiners are names' own.
TEST_F(NewCalendarDialog, RefusesANameTooLongOrHoldingWhatCannotBeSeenAndSaysWhy) {
    Run([&](CDialogNewCal& d) {
        // 256 characters is one more than the limit of 255. In the second name U+202E follows the
        // A, so the message, counting from 1, calls it character 2.
        for (const CString& name : {CString(L'x', 256), CString(L"A\u202eCBA")}) {
            Access::Name(d).SetWindowText(name);  // as pasted: typing inserts no U+202E
            ClickOk(d);
            EXPECT_EQ(ModalDialogs().back(), &d) << "still open";
        }
        // This name ends in U+200D, a joiner that is invisible too but belongs to the spelling, so
        // it must be accepted and stored unchanged.
        Access::Name(d).SetWindowText(L"Karte \u0915\u094d\u200d");
        ClickOk(d);
    });
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[0],
              "The name has 256 characters: names have at most 255 characters.");
    // rfind with position 0 can match only at the start, so this checks how the message begins and
    // leaves its ending open.
    EXPECT_EQ(messages.Texts()[1].rfind(
                  "Character 2 of the name, U+202E, is a bidirectional control: names may hold no "
                  "control characters",
                  0),
              0u)
        << messages.Texts()[1];
    // The three calendars of SetUp and the accepted one: the two refusals added nothing.
    EXPECT_EQ(set.GetNumCalendars(), 4);
    EXPECT_EQ(set.Calendar(set.GetCurrentCalendar()).GetName(),
              CString(L"Karte \u0915\u094d\u200d"));
}

TEST_F(NewCalendarDialog, WhenNoGuidCanBeMadeTenTimesItSaysSoAndCreatesNothing) {
    // Replaces the source of GUIDs with one that fails at every call, as long as this object
    // lives.
    ScopedGuidSource failing([](GUID*) { return E_FAIL; });
    Run([&](CDialogNewCal& d) {
        ClickOk(d);
        EXPECT_EQ(ModalDialogs().back(), &d) << "still open";
        ClickItem(d, IDCANCEL);
    });
    // One box more than the ten attempts; only the text of the first is checked.
    ASSERT_EQ(messages.Count(), 11u);
    EXPECT_EQ(messages.Texts().front(), "System Error creating Globally Unique ID");
    EXPECT_EQ(set.GetNumCalendars(), 3);
}

TEST_F(NewCalendarDialog, TabGoesFromOkToCancelTheNameAndTheListAndTheLayoutFollowsTheUnits) {
    Run([&](CDialogNewCal& d) {
        std::vector<int> visited;
        // Focus starts on OK, so four Tabs pass Cancel (2), the name (14521) and the list (14524)
        // and return to OK (1). The focused widget is asked for anew before each key, and lost
        // focus is noted as 0 instead of being dereferenced.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(CWnd::GetFocus() != nullptr ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
        }
        EXPECT_EQ(visited, (std::vector<int>{2, 14521, 14524, 1}))
            << "the radio buttons are no stops";
        QWidget* name = Item(d, IDC_EDIT_NAME);
        EXPECT_EQ((std::vector<int>{name->x(), name->y(), name->width(), name->height()}),
                  (std::vector<int>{54, 23, 267, 24}));
        // The template measures 288 by 78 dialog units. At 6/4 pixels a unit across and 13/8 down
        // that is 432 by 126.75, rounded to 127.
        EXPECT_EQ(d.m_hWnd->width(), 432);
        EXPECT_EQ(d.m_hWnd->height(), 127);
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(NewCalendarDialog, TabIntoTheNameSelectsItSoThatTypingReplacesTheProposal) {
    Run([&](CDialogNewCal& d) {
        PressKey(Qt::Key_Tab);  // from OK to Cancel
        PressKey(Qt::Key_Tab);
        // The typing goes to whatever has the focus, so the test stops here if that is not the
        // name. Were the proposal not selected, it would remain beside "Late".
        ASSERT_EQ(CWnd::GetFocus(), &Access::Name(d));
        TypeText("Late");
        EXPECT_EQ(TextOf(Access::Name(d)), "Late");
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(NewCalendarDialog, F1AsksForTopic560) {
    HelpRecorder help;
    Run([&](CDialogNewCal& d) {
        // The key goes to the focused control, not to the dialog itself, so help has to work from
        // a child.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ClickItem(d, IDCANCEL);
    });
    EXPECT_EQ(help.Asked(), Strings{"USERMANUAL.CHM #560"}) << "no help folder: the working one";
}

TEST(DefaultHelp, AMissingManualIsNamedWithItsTopicInAMessageBox) {
    MessageBoxRecorder messages;
    SetHelpFolder(L"/nonexistent/help");
    ShowUserManual(kNewCalendarHelpTopic);
    // The folder outlasts this test, and F1AsksForTopic560 expects the manual's name without one,
    // so it is set back to empty.
    SetHelpFolder(L"");
    EXPECT_EQ(messages.Texts(),
              Strings{"The help file /nonexistent/help/USERMANUAL.CHM (topic 560) was not found."});
}

TEST(NewCalendarWithoutASet, OkClosesWithOneAndCreatesNothing) {
    CDialogNewCal dialog(nullptr, nullptr);
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           // With no set there is no current name to start from, so the proposal
                           // is the one for an empty name, as in the NoCurrentCalendar example.
                           EXPECT_EQ(TextOf(Access::Name(dialog)), "  (2)");
                           ClickOk(dialog);
                       }),
              IDOK);
}

TEST(LibraryTemplates, AreRegisteredOnceTheLibraryIsLinkedAndFoundById) {
    CDialogNewCal first(nullptr, nullptr);  // a constructor reaches the start steps
    EXPECT_TRUE(AfxLibraryModule().IsLoaded());
    EXPECT_EQ(Utf8FromCString(AfxLibraryModule().UserManualFile()), "USERMANUAL.CHM");
    EXPECT_EQ(Utf8FromCString(AfxLibraryModule().IntroductionFile()), "INTRODUCTION.CHM");
    // What is expected of one template; cx and cy are in dialog units, not pixels.
    struct Expected {
        UINT id;
        const char* caption;
        size_t controls;
        int cx, cy;
    };
    for (const Expected& e :
         {Expected{14129, "Calendar Editor", 39, 414, 249},
          Expected{14131, "New Calendar", 8, 288, 78},
          Expected{14132, "Holiday/Cyclic Event Dialog  ----- MOCKUP !!!", 28, 369, 154}}) {
        const DialogTemplate* t = FindDialogTemplate(e.id);
        // Stops the test on a missing template, since the checks below dereference the pointer.
        ASSERT_NE(t, nullptr) << e.id;
        EXPECT_EQ(Utf8FromCString(t->caption), e.caption);
        EXPECT_EQ(t->controls.size(), e.controls);
        EXPECT_EQ(t->cx, e.cx);
        EXPECT_EQ(t->cy, e.cy);
    }
}

}  // namespace

}  // namespace workcal
