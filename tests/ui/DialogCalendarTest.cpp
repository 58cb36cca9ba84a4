// The Calendar Editor driven as a user drives it: real clicks on the grid, the buttons, the lists
// and the scroll bar, typing into the time boxes, F1, and message boxes answered through the
// replaceable handler. March 2026 is shown (the 1st a Sunday, in cell 0: day d lies in cell
// d - 1).
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include "dialogs/Module.h"
#include "platform/Clock.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTablesFixture.h"
#include "support/CalendarTestAccess.h"
#include "support/EditorTesting.h"
#include "support/MessageBoxRecorder.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

// A window standing for the host's main window: it logs the lists announced to it.
class CHostWindow : public CWnd {
public:
    // Entries read "control id, blank, lParam" in order of arrival, so a comparison checks which
    // lists were announced as well as their order.
    Strings m_announced;

protected:
    // The combo arrives as a pointer in wParam. Its id is read at once and the pointer is not
    // kept, so the log stays valid after a dialog and its lists are gone.
    LRESULT OnAnnounce(WPARAM wParam, LPARAM lParam) {
        auto* combo = reinterpret_cast<CComboBox*>(wParam);
        m_announced.push_back(std::to_string(combo->GetDlgCtrlID()) + " " + std::to_string(lParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostWindow, CWnd)
ON_MESSAGE(WM_ANNOUNCE_COMBO, OnAnnounce)
END_MESSAGE_MAP()

class EditorDialog : public testing::Test {
protected:
    // The id order (3, 5, 7) differs from the name order (Early 5, Night 7, Standard 3), so a list
    // sorted by id cannot pass for one sorted by name. Calendar 3 gets the office week whose
    // shifts the box tests expect; calendar 7 is in use, which the delete test needs.
    void SetUp() override {
        set.AddNewCalendar(3, L"Standard", false);
        AddOfficeWeek(set, 3);
        set.AddNewCalendar(7, L"Night", true);  // in use
        set.AddNewCalendar(5, L"Early", false);
        set.SetCurrentCalendar(3);
        set.SetDate(Day(2026, 3, 1));
    }
    // Runs the editor with `script`, which ends it; the dialog's result.
    int Run(const std::function<void(CDialogCalendar&)>& script) {
        return RunModal(dialog, [&] { script(dialog); });
    }
    CCalendarCanvas& canvas() { return Editor::Canvas(dialog); }
    // True once all ten boxes are enabled. It is not the negation of BoxesDisabled: with a mixture
    // both return false, so a wait on either one holds out until the whole group has switched.
    bool BoxesEnabled() {
        for (int row = 0; row < 5; ++row) {
            if (!Editor::From(dialog, row).IsWindowEnabled() ||
                !Editor::To(dialog, row).IsWindowEnabled()) {
                return false;
            }
        }
        return true;
    }
    bool BoxesDisabled() {
        for (int row = 0; row < 5; ++row) {
            if (Editor::From(dialog, row).IsWindowEnabled() ||
                Editor::To(dialog, row).IsWindowEnabled()) {
                return false;
            }
        }
        return true;
    }
    // Joins the two texts of a row with a hyphen, so a row with both boxes empty reads "-".
    std::string Row(int row) {
        return TextOf(Editor::From(dialog, row)) + "-" + TextOf(Editor::To(dialog, row));
    }

    // Answers Yes unless a test puts another handler in front of it.
    MessageBoxRecorder messages{IDYES};
    CCalendar set;
    // Declared after the set because it holds a pointer to it: members are destroyed in reverse
    // order, so the dialog goes before the calendars it points to.
    CDialogCalendar dialog{&set, nullptr};
};

// An empty set and a null set must take the same way out. The result 3 is distinct from IDOK (1)
// and IDCANCEL (2), so a caller can tell the refusal from a dialog the user closed.
TEST(EditorRefusal, WithoutACurrentCalendarDoModalSaysSoAndReturnsThree) {
    MessageBoxRecorder messages;
    CCalendar empty;
    CDialogCalendar onEmpty(&empty, nullptr);
    EXPECT_EQ(onEmpty.DoModal(), 3);
    CDialogCalendar onNull(nullptr, nullptr);
    EXPECT_EQ(onNull.DoModal(), 3);
    const std::string refusal =
        "Calendar is NULL or is not valid.\nYou must call AddNewCalendar at least once.\nSorry, "
        "but that's the way it is.   Goodbye.";
    EXPECT_EQ(messages.Texts(), (Strings{refusal, refusal}));
    EXPECT_EQ(messages.Types(), (std::vector<UINT>{MB_OK, MB_OK}));
    EXPECT_EQ(onEmpty.GetSafeHwnd(), nullptr) << "no window was shown";
}

TEST_F(EditorDialog, OpensWithItsListsFilledTheBoxesDisabledAndTheFocusOnTheGrid) {
    CHostWindow host;
    ASSERT_TRUE(host.Create(L"Host", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    // The announcements are expected at the application's main window, so the host has to take
    // that role before the editor opens and fills its lists.
    AfxSetMainWnd(&host);
    const int result = Run([&](CDialogCalendar& d) {
        CComboBox& years = Editor::Years(d);
        EXPECT_EQ(years.GetCount(), 40);
        EXPECT_EQ(Items(years).front(), "1990");
        EXPECT_EQ(Items(years).back(), "2029");
        EXPECT_EQ(Selected(years), "2026");
        EXPECT_EQ(Items(Editor::Months(d)),
                  (Strings{"January", "February", "March", "April", "May", "June", "July", "August",
                           "September", "October", "November", "December"}));
        EXPECT_EQ(Selected(Editor::Months(d)), "March");
        CComboBox& calendars = Editor::Calendars(d);
        EXPECT_EQ(Items(calendars), (Strings{"Early", "Night", "Standard"})) << "sorted by name";
        EXPECT_EQ(calendars.GetItemData(0), 5u);
        EXPECT_EQ(calendars.GetItemData(1), 7u);
        EXPECT_EQ(calendars.GetItemData(2), 3u);
        EXPECT_EQ(Selected(calendars), "Standard");
        // The thumb position is 12 * (year - 1990) + month with months counted from 1: March 2026
        // gives 12 * 36 + 3 = 435. January 1990 is therefore 1, and 0 stands for no month.
        EXPECT_EQ(Editor::Scroll(d).GetScrollPos(), 12 * (2026 - 1990) + 3);
        int low = 0;
        int high = 0;
        Editor::Scroll(d).GetScrollRange(&low, &high);
        // 40 years of 12 months, so the highest position, 480, is December 2029.
        EXPECT_EQ(high - low, 480);
        EXPECT_EQ(CWnd::GetFocus(), &canvas());
        // The cursor has an item from the start, but that item is not selected yet, and the boxes
        // depend on the selection.
        EXPECT_TRUE(BoxesDisabled());
        EXPECT_EQ(Editor::Legend(d, 0).m_type, DataCalendar::LegendWorking);
        EXPECT_EQ(Editor::Legend(d, 1).m_type, DataCalendar::LegendNonWorking);
        EXPECT_EQ(Editor::Legend(d, 2).m_type, DataCalendar::LegendException);
        EXPECT_EQ(host.m_announced, (Strings{"14509 0", "14500 0"}))
            << "the year list, then the calendar list";
        // Drops the editor's own announcements so that the next comparison sees just those of the
        // two child dialogs.
        host.m_announced.clear();
        // The answer is set up before the click because the click opens a nested modal dialog and
        // comes back after that dialog has closed. The last entry of ModalDialogs() is the
        // innermost one, not the editor.
        WhenModal([] { ClickItem(*ModalDialogs().back(), IDCANCEL); });
        ClickItem(d, IDC_BUTTON_NEW);
        WhenModal([] { ClickItem(*ModalDialogs().back(), IDCANCEL); });
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMMAND_HOLIDAY, 0), 0);
        EXPECT_EQ(host.m_announced,
                  (Strings{"14524 0", "14535 0", "14533 0", "14527 0", "14529 0"}))
            << "the copy-from list, then the holiday dialog's four lists";
        ClickItem(d, IDCANCEL);
    });
    // The host is a local object, so it must stop being the main window before it is destroyed;
    // otherwise later code would find a dangling pointer there.
    AfxSetMainWnd(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    host.DestroyWindow();
}

// Thousands of calendars: the list holds every name in the sorted list's order, equal names in
// id order (as adding them in id order gives), each put in last with one comparison, so that
// filling it costs n log n at most and moves no entry.
TEST_F(EditorDialog, TheCalendarListOfThousandsOfCalendarsIsSortedWithoutMovingAnEntry) {
    // Some bases differ in case alone, which makes many names equal to the sort. Id 11 gives
    // "plant 11" and id 85 gives "Plant 11": they compare equal, so 11 has to come first.
    const char* const kBases[] = {"Plant", "plant", "PLANT b", "Office", "office"};
    std::vector<std::pair<std::string, int>> expected;  // name, id
    for (int id = 10; id < 3010; ++id) {
        const std::string name = std::string(kBases[id % 5]) + " " + std::to_string(id % 37);
        // The two remainders repeat together after 5 * 37 = 185 ids, so exact duplicates occur
        // too: ids 10 and 195 are both "Plant 10".
        set.AddNewCalendar(id, CStringFromUtf8(name), false);
        expected.push_back({name, id});
    }
    // The fixture's three calendars are in the list as well, which makes 3003 entries in all.
    for (const int id : {3, 5, 7}) {
        expected.push_back({Utf8FromCString(set.Calendar(id).GetName()), id});
    }
    // Case is ignored and ties go to the smaller id. Without the tie break std::sort could leave
    // equal names in any order and the comparison below would be meaningless.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        const int order = QString::compare(QString::fromStdString(a.first),
                                           QString::fromStdString(b.first), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    set.SetCurrentCalendar(1234);
    Run([&](CDialogCalendar& d) {
        CComboBox& list = Editor::Calendars(d);
        // The counting model goes in once the dialog is open and the list is then filled again, so
        // its counters cover that single fill.
        CountingListModel* model = CountingListModel::Install(list);
        Editor::FillCalendarList(d);
        // An entry put in before the end would move the ones behind it, which over thousands of
        // names costs quadratic time.
        EXPECT_EQ(model->m_insertedBeforeTheEnd, 0);
        // One comparison per name after the first, and what the list reads of the item selected.
        EXPECT_LE(model->m_textsRead, static_cast<long>(expected.size()) + 2);
        ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size()));
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            ASSERT_EQ(Utf8FromCString(text) + " " + std::to_string(list.GetItemData(i)),
                      expected[static_cast<size_t>(i)].first + " " +
                          std::to_string(expected[static_cast<size_t>(i)].second))
                << "item " << i;
        }
        // Checked by id because the name is not unique: 1234 is "office 13", and so are 1049 and
        // 1419.
        EXPECT_EQ(list.GetItemData(list.GetCurSel()), 1234u);
        ClickItem(d, IDCANCEL);
    });
}

// May 2031 lies past 2029, the last year listed. The year list must then show nothing rather than
// a wrong year, while the month list still follows the date.
TEST_F(EditorDialog, AMonthOutsideTheListsYearsLeavesTheYearListWithoutASelection) {
    set.SetDate(Day(2031, 5, 1));
    Run([&](CDialogCalendar& d) {
        EXPECT_EQ(Editor::Years(d).GetCurSel(), -1);
        EXPECT_EQ(Selected(Editor::Months(d)), "May");
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, TheBoxesFollowWhetherTheItemUnderTheCursorIsSelected) {
    Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(), 10);  // Wednesday the 11th
        // The editor's timer switches the boxes, not the click itself, so the state is waited for
        // rather than read straight after the click.
        EXPECT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        EXPECT_EQ(Row(0), "8:00:00 AM-12:00:00 PM");
        EXPECT_EQ(Row(1), "1:00:00 PM-5:00:00 PM");
        // March has 31 days in cells 0 to 30, so cell 40 is one of the empty ones at the end of
        // the grid.
        ClickGrid(canvas(), 40);  // no date: the selection is cleared, the cursor stays
        EXPECT_TRUE(WaitUntil([&] { return BoxesDisabled(); }));
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, AnItemSelectedBeforeOpeningEnablesTheBoxesWithinATick) {
    // The selection is made in the set with no click in the dialog, so the boxes can become
    // enabled just by the timer noticing it.
    set.SelectCell(0, true);  // the cursor's item, cell 0
    Run([&](CDialogCalendar& d) {
        EXPECT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, TheTimerLeavesTheTextsAloneWhileABoxHasTheFocusAndClearRewritesThem) {
    Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(), 10);
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        CTimeEdit& from = Editor::From(d, 0);
        QTest::mouseClick(from.m_hWnd, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(from.m_hWnd, "9");
        // Changes the value behind the To box while the From box has the focus. Had the timer
        // written the texts, the box would show 3:00:00 PM instead of 12:00:00 PM.
        set.SetToBoxTime(0, At(15));
        // A tick must really have passed before the next check; an unchanged text would otherwise
        // prove nothing.
        ASSERT_TRUE(WaitForEditorTick(set));
        EXPECT_EQ(TextOf(Editor::To(d, 0)), "12:00:00 PM") << "a box has the focus";
        EXPECT_EQ(CWnd::GetFocus(), &from);
        // Sent as a message because that does not itself take the focus out of the From box. The
        // texts must change although a box has the focus, so the rewrite cannot be the timer's
        // work.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CLEAR, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Item(d, IDC_BUTTON_CLEAR)));
        EXPECT_EQ(Row(0), "-") << "Clear rewrites the boxes at once";
        EXPECT_EQ(Row(1), "-");
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, ApplyMakesAnExceptionOfTypedShiftsAndTheGridIsRepaintedWithinATick) {
    Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(), 9);  // Tuesday the 10th
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        const QImage before = canvas().m_hWnd->grab().toImage();
        ClickItem(d, IDC_BUTTON_CLEAR);
        TypeInto(Editor::From(d, 0), "7");
        TypeInto(Editor::To(d, 0), "3p");
        {
            // Counting starts before Apply so that a repaint coming right after the click is not
            // missed.
            PaintCounter paints(canvas().m_hWnd);
            ClickItem(d, IDC_BUTTON_APPLY);
            // Two waits in a row: first for the pending update to be taken up, then for the paint
            // event, which Qt may deliver later.
            EXPECT_TRUE(WaitUntil([&] { return !set.IsCalendarUpdateNeeded(); }));
            EXPECT_TRUE(WaitUntil([&] { return paints.Count() > 0; })) << "the timer repaints";
        }
        const QImage applied = canvas().m_hWnd->grab().toImage();
        EXPECT_NE(applied, before) << "the exception is drawn";
        // Created after the grab above, since grabbing a widget makes it paint and that paint
        // would satisfy the wait below.
        PaintCounter paints(canvas().m_hWnd);
        ClickItem(d, IDC_BUTTON_DEFAULT);  // the 10th back to its weekday
        EXPECT_TRUE(WaitUntil([&] { return !set.IsCalendarUpdateNeeded(); }));
        EXPECT_TRUE(WaitUntil([&] { return paints.Count() > 0; }));
        EXPECT_NE(canvas().m_hWnd->grab().toImage(), applied) << "and drawn away again";
        ClickItem(d, IDCANCEL);
    });
    // No message box means the short forms "7" and "3p" were accepted as a valid shift.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(EditorDialog, WithoutACurrentCalendarTheListsGridScrollBarDeleteAndBoxesAreDisabled) {
    Run([&](CDialogCalendar& d) {
        // The current calendar is taken away while the editor is open, so the controls have to
        // follow through the timer, with no command from the user.
        set.SetCurrentCalendar(-1);
        CWnd* dependent[] = {
            &Editor::Scroll(d), &Editor::Years(d), &Editor::Calendars(d),
            &Editor::Months(d), &canvas(),         d.GetDlgItem(IDC_BUTTON_DELETE)};
        // The wait watches the grid alone and the other controls are then checked without waiting,
        // so they must have been switched along with it.
        EXPECT_TRUE(WaitUntil([&] { return !canvas().IsWindowEnabled(); }));
        for (CWnd* w : dependent) {
            EXPECT_FALSE(w->IsWindowEnabled()) << w->GetDlgCtrlID();
        }
        EXPECT_TRUE(BoxesDisabled());
        // These buttons do not depend on a current calendar. New in particular stays available,
        // since adding a calendar is a way out of this state.
        for (int id : {IDC_BUTTON_NEW, IDC_BUTTON_APPLY, IDC_BUTTON_DEFAULT, IDC_BUTTON_CLEAR, IDOK,
                       IDCANCEL}) {
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        set.SetCurrentCalendar(5);
        EXPECT_TRUE(WaitUntil([&] { return canvas().IsWindowEnabled(); }));
        for (CWnd* w : dependent) {
            EXPECT_TRUE(w->IsWindowEnabled()) << w->GetDlgCtrlID();
        }
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, ChoosingACalendarMonthAndYearShowsThemAndMovesTheThumb) {
    Run([&](CDialogCalendar& d) {
        Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), "Night"));
        EXPECT_EQ(set.GetCurrentCalendar(), 7);
        // List indexes start at 0, so index 10 is November.
        Choose(Editor::Months(d), 10);
        EXPECT_EQ(Shown(set), "11/2026");
        Choose(Editor::Years(d), IndexOf(Editor::Years(d), "1990"));
        EXPECT_EQ(Shown(set), "11/1990");
        // Choosing a year keeps the month: November 1990 is 12 * 0 + 11 = 11.
        EXPECT_EQ(Editor::Scroll(d).GetScrollPos(), 11);
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, DeleteRefusesACalendarInUseAndAsksBeforeItDeletes) {
    Run([&](CDialogCalendar& d) {
        // Night is in use, so Delete must refuse with a single message and without asking for
        // confirmation, although the recorder would have answered Yes.
        set.SetCurrentCalendar(7);
        ClickItem(d, IDC_BUTTON_DELETE);
        EXPECT_EQ(messages.Texts(),
                  Strings{"You cannot delete this calendar because\nit is either a default "
                          "calendar or it is in use."});
        EXPECT_EQ(set.GetNumCalendars(), 3);

        messages.Clear();
        Choose(Editor::Calendars(d), IndexOf(Editor::Calendars(d), "Early"));
        {
            // Takes the place of the fixture's recorder until the end of this block; after that
            // the fixture's Yes applies again.
            MessageBoxRecorder no(IDNO);
            ClickItem(d, IDC_BUTTON_DELETE);
            EXPECT_EQ(no.Texts(), Strings{"Are you sure you want to delete this calendar:  Early"});
            EXPECT_EQ(no.Types(), std::vector<UINT>{MB_YESNO});
        }
        EXPECT_EQ(set.GetNumCalendars(), 3) << "No keeps it";

        ClickItem(d, IDC_BUTTON_DELETE);  // answered Yes
        EXPECT_EQ(set.GetNumCalendars(), 2);
        EXPECT_EQ(Items(Editor::Calendars(d)), (Strings{"Night", "Standard"}));
        EXPECT_EQ(set.GetCurrentCalendar(), 3) << "the smallest remaining id";
        EXPECT_EQ(Selected(Editor::Calendars(d)), "Standard");
        EXPECT_EQ(Shown(set), "3/2026") << "the same month";
        EXPECT_TRUE(set.IsCellValid(1)) << "its grid is filled";
        ClickItem(d, IDCANCEL);
    });
}

// The calendar is not in use, so the refusal comes from the count alone. The recorder answers Yes,
// so a confirmation question would have let the deletion through and failed the final count.
TEST(EditorDelete, TheLastCalendarIsNeverDeleted) {
    MessageBoxRecorder messages(IDYES);
    CCalendar set;
    set.AddNewCalendar(1, L"Only", false);
    CDialogCalendar dialog(&set, nullptr);
    RunModal(dialog, [&] {
        ClickItem(dialog, IDC_BUTTON_DELETE);
        ClickItem(dialog, IDC_BUTTON_DELETE);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(messages.Texts(), (Strings{"You cannot delete the last calendar",
                                         "You cannot delete the last calendar"}));
    EXPECT_EQ(set.GetNumCalendars(), 1);
}

TEST_F(EditorDialog, NewOpensTheNewCalendarDialogAndShowsTheCopyItMade) {
    Run([&](CDialogCalendar& d) {
        WhenModal([] {
            auto* newCal = dynamic_cast<CDialogNewCal*>(ModalDialogs().back());
            ASSERT_NE(newCal, nullptr);
            // The proposed name is the current calendar's name, two blanks and a number in
            // brackets.
            EXPECT_EQ(TextOf(CDialogNewCalTestAccess::Name(*newCal)), "Standard  (2)");
            ClickOk(*newCal);
        });
        ClickItem(d, IDC_BUTTON_NEW);
        EXPECT_EQ(set.GetNumCalendars(), 4);
        EXPECT_EQ(Selected(Editor::Calendars(d)), "Standard  (2)");
        const int id = set.GetCurrentCalendar();
        // Equal Monday shifts show that the new calendar was copied from Standard and not created
        // empty.
        EXPECT_EQ(ShiftsOf(set, id, DataCalendar::Monday), ShiftsOf(set, 3, DataCalendar::Monday));
        EXPECT_TRUE(set.IsCellValid(1)) << "the grid shows the new calendar";

        WhenModal([] { ClickItem(*ModalDialogs().back(), IDCANCEL); });
        ClickItem(d, IDC_BUTTON_NEW);
        EXPECT_EQ(set.GetNumCalendars(), 4);
        EXPECT_EQ(set.GetCurrentCalendar(), id) << "Cancel keeps the current calendar";
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, CommandThreeOpensTheHolidayMockUp) {
    Run([&](CDialogCalendar& d) {
        std::string caption;
        WhenModal([&] {
            CDialog* holiday = ModalDialogs().back();
            // The caption is copied while the dialog is open, because its window is gone by the
            // time the check below runs.
            caption = TextOf(*holiday);
            ClickOk(*holiday);
        });
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMMAND_HOLIDAY, 0), 0);
        EXPECT_EQ(caption, "Holiday/Cyclic Event Dialog  ----- MOCKUP !!!");
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, F1AsksForTopic559OfTheUserManualInTheHelpFolder) {
    HelpRecorder help;
    SetHelpFolder(L"/opt/planner/help");
    Run([&](CDialogCalendar& d) {
        // The key goes to whichever widget has the focus, as a real key press would, so the test
        // also covers F1 being handled while the grid has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);  // the grid has the focus
        ClickItem(d, IDCANCEL);
    });
    // The folder is set through a free function and so outlives this test; it is reset to keep
    // later tests independent of it.
    SetHelpFolder(L"");
    EXPECT_EQ(help.Asked(), Strings{"/opt/planner/help/USERMANUAL.CHM #559"});
}

TEST_F(EditorDialog, OkWithInvalidBoxesShowsWhyThenStillClosesWithOne) {
    const int result = Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(), 9);
        // Row 0 now runs from 17:00 to 9:00, an end before its start, which Apply has to refuse.
        // The times are set in the calendar set directly, not typed.
        set.SetFromBoxTime(0, At(17));
        set.SetToBoxTime(0, At(9));
        ClickOk(d);
    });
    // The refusal is reported once and does not stop the save: OK closes the dialog, and the 10th
    // keeps the times of its weekday.
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(messages.Count(), 1u);
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(3, from, to);
    EXPECT_EQ(from.GetCount(), 0) << "the invalid boxes were not applied";
}

TEST_F(EditorDialog, TheLaidOutDialogPlacesItsControlsInPixelsOfItsDialogUnits) {
    Run([&](CDialogCalendar& d) {
        const auto rect = [&](int id) {
            QWidget* w = Item(d, id);
            return std::vector<int>{w->x(), w->y(), w->width(), w->height()};
        };
        EXPECT_EQ(d.m_hWnd->width(), 621);
        EXPECT_EQ(d.m_hWnd->height(), 405);
        // Rectangles are x, y, width, height within the dialog. The scroll bar adjoins the grid:
        // 32 + 282 = 314 is its left edge, and both share top and height.
        EXPECT_EQ(rect(IDC_CANVAS), (std::vector<int>{32, 104, 282, 244}));
        EXPECT_EQ(rect(IDC_SCROLL_MONTH), (std::vector<int>{314, 104, 14, 244}));
        EXPECT_EQ(rect(IDC_FROM1), (std::vector<int>{381, 104, 93, 23}));
        EXPECT_EQ(rect(IDOK), (std::vector<int>{212, 367, 75, 26}));
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, TabVisitsTheGridTheBoxesRowByRowAndTheButtonsButNoListOrNewOrDelete) {
    Run([&](CDialogCalendar& d) {
        // Selecting a day comes first because Tab passes over disabled boxes.
        ClickGrid(canvas(), 10);
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        std::vector<int> visited;
        // There are 16 stops, so the 17th press has to land on the first one again, which shows
        // that the order is a closed ring. It starts from the grid, 14501, which is why the grid
        // comes up as stop 16.
        for (int i = 0; i < 17; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A 0 records that no known window has the focus, so a lost focus shows up in the list
            // instead of crashing the test.
            visited.push_back(CWnd::GetFocus() != nullptr ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
        }
        EXPECT_EQ(visited,
                  (std::vector<int>{14502, 14505, 14503, 14506, 14504, 14507, 14513, 14514, 14515,
                                    14516, 14520, 14521, 14522, 1, 2, 14501, 14502}));
        ClickItem(d, IDCANCEL);
    });
}

// The shifts of the exception of `day` (March 2026) of calendar 3, or "none".
std::string ExceptionOn(CCalendar& set, int day) {
    bool working = false;
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    // Fetches the shifts for the day; whether an exception covers it at all is decided separately
    // from the date ranges below.
    set.GetCalendarExceptionTimes(3, working, Day(2026, 3, day), from, to);
    Array<COleDateTime> dates;
    Array<COleDateTime> ends;
    set.GetCalendarExceptionDates(3, dates, ends);
    bool found = false;
    for (int i = 0; i < dates.GetCount(); ++i) {
        // A range includes both its ends, so a day inside an exception of several days counts as
        // well.
        found = found || (dates[i] <= Day(2026, 3, day) && Day(2026, 3, day) <= ends[i]);
    }
    if (!found) {
        return "none";
    }
    // An exception without shifts, a day off, gives an empty text, which differs from "none" for a
    // day that has no exception.
    std::string shifts;
    for (int i = 0; i < from.GetCount(); ++i) {
        shifts += (shifts.empty() ? "" : " ") + HhMm(from[i]) + "-" + HhMm(to[i]);
    }
    return shifts;
}

TEST_F(EditorDialog, TabSelectsTheBoxesTextsSoThatTypedTimesReplaceThemAndEnterSavesThem) {
    const int result = Run([&](CDialogCalendar&) {
        ClickGrid(canvas(), 10);  // Wednesday the 11th: 8:00 AM-12:00 PM, 1:00 PM-5:00 PM
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        // Tab leads from the grid to the first From box and selects its text, so the 7 replaces
        // "8:00:00 AM" instead of being inserted into it.
        PressKey(Qt::Key_Tab);
        TypeText("7");
        PressKey(Qt::Key_Tab);
        // A decimal fraction counts as part of an hour: 11.5 is 11:30.
        TypeText("11.5");
        // The To box still has the focus here, so its text must be taken over before OK saves. The
        // second row was not touched and keeps 13:00-17:00.
        PressKey(Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(ExceptionOn(set, 11), "07:00-11:30 13:00-17:00");
}

// OK pressed three ways right after a time was typed into a box: each counts the typed time.
struct OkCase {
    const char* name;
    const char* typed;
    std::function<void(CDialogCalendar&)> pressOk;
    const char* stored;     // the exception of the 10th afterwards
    const char* boxShowed;  // what the box showed when the message box came, "" for none
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name; a
// struct without one would be printed as raw bytes.
void PrintTo(const OkCase& c, std::ostream* os) {
    *os << c.name;
}

class OkAfterTyping : public EditorDialog, public testing::WithParamInterface<OkCase> {};

TEST_P(OkAfterTyping, StoresTheTypedTimeAsIfTheBoxHadLostTheFocus) {
    const OkCase& c = GetParam();
    std::string boxShowed;
    const int result = Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(), 9);  // Tuesday the 10th
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        CTimeEdit& from = Editor::From(d, 0);
        Click(from, CPoint(5, 5));
        // Selects the old time so that the typed text replaces it, wherever the click left the
        // text cursor.
        qobject_cast<QLineEdit*>(from.m_hWnd)->selectAll();
        TypeText(c.typed);
        // Installed before OK is pressed, because the box has to be read at the moment the message
        // appears; after Run the dialog is closed.
        ScopedMessageBoxHandler shown([&](const CString&, UINT) {
            boxShowed = TextOf(from);
            return IDOK;
        });
        c.pressOk(d);
    });
    EXPECT_EQ(result, IDOK) << "OK saves and closes";
    EXPECT_EQ(ExceptionOn(set, 10), c.stored);
    // Stays empty when no message box came, so the valid cases also prove that nothing was
    // reported.
    EXPECT_EQ(boxShowed, c.boxShowed);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OkAfterTyping,
    testing::Values(
        OkCase{"Enter", "9", [](CDialogCalendar&) { PressKey(Qt::Key_Return); },
               "09:00-12:00 13:00-17:00", ""},
        OkCase{"Click", "9", [](CDialogCalendar& d) { ClickOk(d); }, "09:00-12:00 13:00-17:00", ""},
        OkCase{"SpaceOnTheFocusedButton", "9",
               [](CDialogCalendar& d) {
                   // Here the box loses the focus before the key arrives, the ordinary way of
                   // leaving it. With Enter it still has the focus when OK runs, and the stored
                   // result must be the same.
                   d.GetDlgItem(IDOK)->SetFocus();
                   PressKey(Qt::Key_Space);
               },
               "09:00-12:00 13:00-17:00", ""},
        // Apply refuses the rows (the word is shown in the box, as on leaving it), and OK still
        // saves: the 10th keeps its weekday.
        OkCase{"EnterAfterNoTime", "x", [](CDialogCalendar&) { PressKey(Qt::Key_Return); }, "none",
               "Invalid Time"}),
    [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

TEST_F(EditorDialog, AltAndARowsNumberPutTheFocusInThatRowsFromBoxWithItsTextSelected) {
    Run([&](CDialogCalendar& d) {
        PressKey(Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(CWnd::GetFocus(), &canvas()) << "the boxes are disabled";
        ClickGrid(canvas(), 10);
        ASSERT_TRUE(WaitUntil([&] { return BoxesEnabled(); }));
        const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5};
        // The rows are taken out of order so that a shortcut merely stepping to the next row would
        // fail.
        for (int row : {1, 4, 0, 2, 3}) {
            SCOPED_TRACE(row);
            PressKey(digits[row], Qt::AltModifier);
            EXPECT_EQ(CWnd::GetFocus(), &Editor::From(d, row));
        }
        PressKey(Qt::Key_2, Qt::AltModifier);
        TypeText("2p");
        // Leaving the box turns the typed "2p" into its full form, which the next check reads.
        PressKey(Qt::Key_Tab);
        EXPECT_EQ(TextOf(Editor::From(d, 1)), "2:00:00 PM") << "the text was replaced";
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, TheGridShowsTheFocusOnItsCursorWhenTabReachesIt) {
    Run([&](CDialogCalendar& d) {
        ClickGrid(canvas(),
                  10);  // the cursor's item, selected: framed while the grid has the focus
        // Cancel is the stop before the grid in the tab order, so a single Tab brings the focus
        // there. The selection and the cursor do not change between the two pictures, only the
        // focus does.
        d.GetDlgItem(IDCANCEL)->SetFocus();
        const QImage unfocused = canvas().m_hWnd->grab().toImage();
        PressKey(Qt::Key_Tab);
        ASSERT_EQ(CWnd::GetFocus(), &canvas());
        EXPECT_NE(canvas().m_hWnd->grab().toImage(), unfocused) << "the cursor's frame is drawn";
        ClickItem(d, IDCANCEL);
    });
}

TEST_F(EditorDialog, TheHostsNavigationYearsFillTheYearListAndTheScrollBar) {
    // 60 years from 1990 run to 2049 and give 60 * 12 = 720 scroll positions. December 2029,
    // position 480, is where the default range would end, so one step down shows that the longer
    // range is in force.
    set.SetNavigationYears(1990, 60);
    set.SetDate(Day(2029, 12, 1));
    Run([&](CDialogCalendar& d) {
        CComboBox& years = Editor::Years(d);
        EXPECT_EQ(years.GetCount(), 60);
        EXPECT_EQ(Items(years).back(), "2049");
        CCalScroll& scroll = Editor::Scroll(d);
        int low = 0;
        int high = 0;
        scroll.GetScrollRange(&low, &high);
        EXPECT_EQ(high - low, 720);
        ClickScrollPart(scroll, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(Shown(set), "1/2030");
        EXPECT_EQ(scroll.GetScrollPos(), 481);
        EXPECT_EQ(Selected(years), "2030");
        // Position 720 is the last month: (720 - 1) / 12 = 59 whole years after 1990, which leaves
        // 720 - 59 * 12 = 12, December 2049.
        d.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 720),
                      reinterpret_cast<LPARAM>(scroll.m_hWnd));
        EXPECT_EQ(Shown(set), "12/2049");
        ClickScrollPart(scroll, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(Shown(set), "12/2049") << "the last month";
        Choose(years, IndexOf(years, "2040"));
        EXPECT_EQ(Shown(set), "12/2040");
        EXPECT_EQ(scroll.GetScrollPos(), 12 * (2040 - 1990) + 12);
        ClickItem(d, IDCANCEL);
    });
}

// --- The month scroll bar ---

struct ScrollCase {
    const char* name;
    COleDateTime shown;
    UINT code;
    // The thumb position sent with the message; the cases use it with SB_THUMBTRACK and pass 0 for
    // the other codes.
    UINT position;
    const char* expected;  // month/year shown afterwards
    // The expected position after the message, 12 * (year - 1990) + month.
    int thumb;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class MonthScroll : public EditorDialog, public testing::WithParamInterface<ScrollCase> {};

TEST_P(MonthScroll, StepsOrJumpsTheMonthAndTheListsAndThumbFollow) {
    const ScrollCase& c = GetParam();
    set.SetDate(c.shown);
    Run([&](CDialogCalendar& d) {
        CCalScroll& scroll = Editor::Scroll(d);
        // Built as a Windows scroll bar sends it: the code in the low word, the position in the
        // high word and the bar's handle in lParam.
        d.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.position),
                      reinterpret_cast<LPARAM>(scroll.m_hWnd));
        EXPECT_EQ(Shown(set), c.expected);
        EXPECT_EQ(scroll.GetScrollPos(), c.thumb);
        const COleDateTime shown = set.GetCurrentDate();
        // Both lists count from 0 while the date's month counts from 1: for March 2026 the month
        // index is 2 and the year index 36.
        EXPECT_EQ(Editor::Months(d).GetCurSel(), shown.GetMonth() - 1);
        EXPECT_EQ(Editor::Years(d).GetCurSel(), shown.GetYear() - 1990);
        ClickItem(d, IDCANCEL);
    });
}

// Steps stop at both ends of the range, and a page is one month, just like a line. Thumb 13 is
// January 1991, since (13 - 1) / 12 = 1 year and month 1 remain; thumb 0 is no month and must
// leave March 2026 at 435.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthScroll,
    testing::Values(
        ScrollCase{"LineDownAtDecember2029StaysPut", Day(2029, 12, 1), SB_LINEDOWN, 0, "12/2029",
                   480},
        ScrollCase{"PageUpFromMarch1995ShowsFebruary", Day(1995, 3, 1), SB_PAGEUP, 0, "2/1995", 62},
        ScrollCase{"LineUpAtJanuary1990StaysPut", Day(1990, 1, 1), SB_LINEUP, 0, "1/1990", 1},
        ScrollCase{"PageDownStepsOneMonth", Day(2026, 12, 1), SB_PAGEDOWN, 0, "1/2027", 445},
        ScrollCase{"ThumbAtOneShowsJanuary1990", Day(2026, 3, 1), SB_THUMBTRACK, 1, "1/1990", 1},
        ScrollCase{"ThumbAt480ShowsDecember2029", Day(2026, 3, 1), SB_THUMBTRACK, 480, "12/2029",
                   480},
        ScrollCase{"ThumbAtZeroChangesNothing", Day(2026, 3, 1), SB_THUMBTRACK, 0, "3/2026", 435},
        ScrollCase{"ThumbAt13ShowsJanuary1991", Day(2026, 3, 1), SB_THUMBTRACK, 13, "1/1991", 13},
        ScrollCase{"EndScrollChangesNothing", Day(2026, 3, 1), SB_ENDSCROLL, 0, "3/2026", 435}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(EditorDialog, TheScrollBarsArrowsAndThumbMoveTheMonthUnderRealClicks) {
    Run([&](CDialogCalendar& d) {
        CCalScroll& scroll = Editor::Scroll(d);
        ClickScrollPart(scroll, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(Shown(set), "4/2026");
        // The part of the bar above the thumb pages up, which takes April back to March.
        ClickScrollPart(scroll, QStyle::SC_ScrollBarSubPage);
        EXPECT_EQ(Shown(set), "3/2026");
        EXPECT_EQ(scroll.GetScrollPos(), 435);
        // How many months 60 pixels cover depends on how the bar is drawn, so the checks ask for
        // an earlier year and for a thumb and year list that agree with the month shown.
        DragThumb(scroll, -60);
        const COleDateTime shown = set.GetCurrentDate();
        EXPECT_LT(shown.GetYear(), 2026) << "the month follows the thumb up";
        EXPECT_EQ(scroll.GetScrollPos(), 12 * (shown.GetYear() - 1990) + shown.GetMonth());
        EXPECT_EQ(Selected(Editor::Years(d)), std::to_string(shown.GetYear()));
        ClickItem(d, IDCANCEL);
    });
}

// From 12a and To 12a, applied to a day and to a weekday, and OK: a fresh load of the database
// gives each one shift of 24 hours, which the editor shows again as a row that its Apply takes.
class EditorRoundTheClock : public CalendarTables {
protected:
    int Edit(const std::function<void(CDialogCalendar&)>& script) {
        // Fixes the local time in March 2026, so the editor opens on that month and cell 9 is the
        // 10th.
        ScopedLocalTime clock(2026, 3, 10);
        // A new set for each call: the second edit sees what the first one stored in the database,
        // not what it left in memory.
        CFacilityCalendar set(&Db());
        CDialogCalendar editor(&set, nullptr);
        set.SetCurrentCalendar(1);
        return RunModal(editor, [&] { script(editor); });
    }
    // Both ends are compared as values, because the boxes show the same text, 12:00:00 AM, for the
    // start and the end of a full day.
    void Expect24Hours(CFacilityCalendar& fresh) {
        Array<COleDateTime> starts;
        Array<COleDateTime> ends;
        bool working = false;
        fresh.GetCalendarExceptionTimes(1, working, Day(2026, 3, 10), starts, ends);
        ASSERT_EQ(starts.GetCount(), 1);
        EXPECT_EQ(starts[0], At(0));
        EXPECT_EQ(ends[0], ParseMidnight());
        // Weekday 2 is Monday, the header that the test edits.
        fresh.GetCalendarShifts(1, DataCalendar::WeekDay(2), starts, ends);
        ASSERT_EQ(starts.GetCount(), 1);
        EXPECT_EQ(starts[0], At(0));
        EXPECT_EQ(ends[0], ParseMidnight());
    }
};

TEST_P(EditorRoundTheClock, TwelveAToTwelveAIsStoredAsADayOfTwentyFourHours) {
    AddCalendar(1, "Standard");
    // Tuesday starts with hours of its own and Monday with none, so the edit is tried on a day
    // that has a row to clear and on a weekday without one.
    AddWeekday(1, 3, true, {"08:00-12:00"});
    const int result = Edit([&](CDialogCalendar& d) {
        // The 42 day cells are numbered 0 to 41 and the weekday headers follow from Sunday, so 42
        // + 1 is Monday.
        for (const int item : {9, 42 + 1}) {  // Tuesday 10 March; the Monday header
            ClickGrid(Editor::Canvas(d), item);
            ASSERT_TRUE(WaitUntil([&] { return Editor::From(d, 0).IsWindowEnabled(); }));
            ClickItem(d, IDC_BUTTON_CLEAR);
            TypeInto(Editor::From(d, 0), "12a");
            TypeInto(Editor::To(d, 0), "12a");
            ClickItem(d, IDC_BUTTON_APPLY);
        }
        ClickOk(d);
    });
    EXPECT_EQ(result, IDOK);
    // A shift from 12a to 12a must not be refused as one of no length.
    EXPECT_EQ(m_messages.Texts(), Strings{});
    {
        // Reads the database into another set, so the check does not depend on the one that was
        // edited.
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        Expect24Hours(fresh);
    }
    // Opened again: the day shows its one row, and Apply and OK keep it as it is.
    Edit([&](CDialogCalendar& d) {
        ClickGrid(Editor::Canvas(d), 9);
        // The timer writes the day's row into the boxes.
        ASSERT_TRUE(WaitUntil([&] { return TextOf(Editor::To(d, 0)) == "12:00:00 AM"; }));
        EXPECT_EQ(TextOf(Editor::From(d, 0)), "12:00:00 AM");
        EXPECT_EQ(TextOf(Editor::To(d, 0)), "12:00:00 AM");
        EXPECT_EQ(TextOf(Editor::From(d, 1)), "");
        // The row is applied just as the editor wrote it: the second 12:00:00 AM has to be read as
        // the end of the day again, or the 24 hours would be lost on each reopening.
        ClickItem(d, IDC_BUTTON_APPLY);
        ClickOk(d);
    });
    EXPECT_EQ(m_messages.Texts(), Strings{});
    CFacilityCalendar fresh(&Db());
    fresh.LoadCalendars();
    Expect24Hours(fresh);
}

WORKCAL_BOTH_ENGINES(EditorRoundTheClock);

}  // namespace

}  // namespace workcal
