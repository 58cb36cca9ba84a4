// The windowing layer on real Qt widgets, offscreen, driven with real input through Qt Test:
// message maps, focus order, timers, tab order and the dialog keys, the controls' rules, the
// modal loop, layout in dialog units, exceptions from handlers and the real message box.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <set>

#include "platform/ui/PaintDC.h"
#include "support/EditorTesting.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProbeDialog.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class WindowLayer : public testing::Test {
protected:
    void SetUp() override {
        RegisterProbeTemplate();
        MessageLog().clear();
        ASSERT_TRUE(dialog.Create(kProbeTemplate));
        // The log is shared by all tests and creation writes to it too. Clearing it again here
        // lets a test compare the whole log with just the messages it caused.
        MessageLog().clear();
    }
    void TearDown() override { dialog.DestroyWindow(); }

    QWidget* Widget(int id) { return dialog.GetDlgItem(id)->m_hWnd; }
    CWnd* Focus() { return CWnd::GetFocus(); }
    // Sends the key to whatever widget has the focus, as a keyboard would, so the dialog has to be
    // visible and active when this is called.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    CProbeDialog dialog;
};

// --- Message maps ---

class CBaseProbe : public CWnd {
protected:
    // The return values tell the handlers apart: 1 can come only from this one, and 10 or more
    // from the derived class's handler for the same message.
    LRESULT OnFirst(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()
};
class CDerivedProbe : public CBaseProbe {
protected:
    LRESULT OnFirstAgain(WPARAM wParam, LPARAM) { return 10 + static_cast<LRESULT>(wParam); }
    LRESULT OnSecond(WPARAM, LPARAM lParam) { return lParam; }
    DECLARE_MESSAGE_MAP()
};
// The second name in each map is the class whose table is searched next. The derived class answers
// WM_USER + 1 with a function of another name, so its table entry decides, not a virtual override.
BEGIN_MESSAGE_MAP(CBaseProbe, CWnd)
ON_MESSAGE(WM_USER + 1, OnFirst)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CDerivedProbe, CBaseProbe)
ON_MESSAGE(WM_USER + 1, OnFirstAgain)
ON_MESSAGE(WM_USER + 2, OnSecond)
END_MESSAGE_MAP()

TEST(MessageMap, TheDerivedTableIsSearchedBeforeTheBase) {
    CBaseProbe base;
    CDerivedProbe derived;
    ASSERT_TRUE(base.Create(L"base", 0, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(derived.Create(L"derived", 0, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(base.SendMessage(WM_USER + 1), 1);
    // 10 + 5 = 15 shows both that the derived entry won and that wParam arrived.
    EXPECT_EQ(derived.SendMessage(WM_USER + 1, 5), 15);
    // The value needs 39 bits, so it would come back changed if lParam or the result were cut to
    // 32 bits anywhere on the way.
    EXPECT_EQ(derived.SendMessage(WM_USER + 2, 0, 0x7FFFFFFFFFLL),
              0x7FFFFFFFFFLL);                       // pointer-sized
    EXPECT_EQ(derived.SendMessage(WM_USER + 3), 0);  // no entry: default processing
    EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
}

TEST(MessageMap, AWindowIsLiveUntilDestroyed) {
    // The C++ object and its window have separate lives: the object exists before Create and after
    // DestroyWindow, and its handle is null at both times.
    CWnd wnd;
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(wnd.Create(L"w", 0, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_TRUE(wnd.IsWindow());
    EXPECT_EQ(CWnd::FromHandle(wnd.GetSafeHwnd()), &wnd);
    wnd.DestroyWindow();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

TEST(MainWindow, NoneUntilTheHostSetsOne) {
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    CWnd main;
    AfxSetMainWnd(&main);
    EXPECT_EQ(AfxGetMainWnd(), &main);
    // The main window is one setting for the whole process. Without this reset, later tests would
    // find a pointer to a local object that is gone, and dialogs without a parent would take it as
    // their owner.
    AfxSetMainWnd(nullptr);
}

// --- Layout ---

TEST_F(WindowLayer, TemplatesAreLaidOutFromDialogUnitsOfSixByThirteenPixels) {
    CRect client;
    dialog.GetClientRect(&client);
    // A horizontal unit is 6/4 pixel and a vertical one 13/8: 414 * 6 / 4 = 621, and 249 * 13 / 8
    // = 404.6, rounded to 405.
    EXPECT_EQ(client, CRect(0, 0, 621, 405));  // 414 x 249 units
    CRect canvas;
    dialog.m_canvas.GetWindowRect(&canvas);
    // GetWindowRect answers in screen coordinates. They are converted to the dialog's client area
    // because the template's positions count from there.
    dialog.ScreenToClient(&canvas);
    // Halves round up: 21 * 6 / 4 = 31.5 gives 32. The size is 188 * 6 / 4 = 282 by 150 * 13 / 8 =
    // 243.75, rounded to 244, hence the corner at 314, 348.
    EXPECT_EQ(canvas, CRect(32, 104, 314, 348));  // 21, 64, 188 x 150 units
    CRect inside;
    dialog.m_canvas.GetClientRect(&inside);
    // One pixel comes off on each side, so 282 x 244 leaves 280 x 242.
    EXPECT_EQ(inside, CRect(0, 0, 280, 242)) << "a sunken static has a one-pixel edge";
    dialog.GetDlgItem(kLegend)->GetClientRect(&inside);
    EXPECT_EQ(inside, CRect(0, 0, 25, 19)) << "border and sunken edge: two pixels";
    CRect combo;
    dialog.m_sorted.GetWindowRect(&combo);
    dialog.ScreenToClient(&combo);
    EXPECT_EQ(combo, CRect(114, 24, 327, 45)) << "the closed list, not its dropped height";
}

TEST_F(WindowLayer, TextsKeepTheirMnemonicsAndAreWide) {
    CString text;
    // The euro sign lies outside Latin-1, so a detour through 8-bit Latin-1 text would lose it.
    dialog.m_edit1.SetWindowText(L"Zürich €");
    dialog.m_edit1.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Zürich €"));
    dialog.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Probe"));
}

// --- Focus ---

TEST_F(WindowLayer, TheOldWindowLosesTheFocusBeforeTheNewOneGetsIt) {
    dialog.m_edit1.SetFocus();
    MessageLog().clear();
    EXPECT_EQ(dialog.m_edit2.SetFocus(), &dialog.m_edit1) << "SetFocus returns the old window";
    // An entry names the window that got the message and then the other one involved: 101 is told
    // that 102 takes over before 102 hears that it has the focus.
    EXPECT_EQ(MessageLog(), (Strings{"kill 101 to 102", "set 102 from 101"}));
    EXPECT_EQ(Focus(), &dialog.m_edit2);
}

TEST_F(WindowLayer, MovingTheFocusInsideAFocusMessageSendsEachMessageOnce) {
    dialog.m_edit1.SetFocus();
    // The second edit hands the focus back from inside its own set-focus message. The inner move
    // runs while the outer SetFocus is still under way, which must then not repeat or undo what
    // the inner one did.
    dialog.m_edit2.m_bounceTo = &dialog.m_edit1;
    MessageLog().clear();
    dialog.m_edit2.SetFocus();
    EXPECT_EQ(MessageLog(), (Strings{"kill 101 to 102", "set 102 from 101", "kill 102 to 101",
                                     "set 101 from 102"}));
    EXPECT_EQ(Focus(), &dialog.m_edit1);
}

TEST_F(WindowLayer, AClickOnAnEditGivesItTheFocus) {
    dialog.m_edit1.SetFocus();
    MessageLog().clear();
    Click(dialog.m_edit2, CPoint(5, 5));
    EXPECT_EQ(Focus(), &dialog.m_edit2);
    EXPECT_EQ(MessageLog(), (Strings{"kill 101 to 102", "set 102 from 101"}));
}

// --- Dialog keys ---

TEST_F(WindowLayer, TheFirstTabStopHasTheFocusAfterInitialisation) {
    // The canvas, control 100, comes first in the tab order; the tests that count Tab presses
    // start from it.
    EXPECT_EQ(Focus(), &dialog.m_canvas);
}

TEST_F(WindowLayer, TabFollowsTemplateOrderOverEnabledTabStopsAndWraps) {
    Strings order;
    // There are eight tab stops, so from the canvas the eighth Tab comes back to 100 and the ninth
    // shows the wrap by reaching 101 again.
    for (int i = 0; i < 9; ++i) {
        Key(Qt::Key_Tab);
        order.push_back(Name(Focus()));
    }
    // The disabled edit, the lists, the second radio of a group, the group box, the scroll bar
    // and the labels are no tab stops.
    EXPECT_EQ(order, (Strings{"101", "102", "104", "1", "2", "120", "130", "100", "101"}));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &dialog.m_canvas);
    // Qt normally reports Shift+Tab as Key_Backtab, while a test can also send Key_Tab with Shift.
    // Both must go backwards; this one also wraps from the first stop to the last.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Name(Focus()), "130");
}

TEST_F(WindowLayer, EnterPressesTheFocusedButtonOrElseTheDefaultOne) {
    // An edit and the canvas are no push buttons, so Enter falls to the default OK button there.
    // Apply and Cancel have the focus themselves and are pressed instead.
    struct Case {
        int focus;
        std::string logged;
    } cases[] = {{kEdit1, "ok"}, {kCanvas, "ok"}, {kApply, "clicked 104"}, {IDCANCEL, "cancel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        dialog.GetDlgItem(c.focus)->SetFocus();
        MessageLog().clear();
        Key(Qt::Key_Return);
        ASSERT_FALSE(MessageLog().empty());
        // Only the first message is compared, since ending and hiding the dialog may add others
        // after it.
        EXPECT_EQ(MessageLog().front(), c.logged);
        // OK and Cancel end (hide) the modeless dialog: show it again for the next case.
        dialog.m_hWnd->show();
        // Key needs a focus widget, and the application has one only while a window is active.
        QApplication::setActiveWindow(dialog.m_hWnd);
    }
}

TEST_F(WindowLayer, NeitherEnterNorEscPressesADisabledButton) {
    // OK is where Enter ends up from an edit box and Cancel is where Esc does. With both disabled
    // the keys must do nothing at all, and the dialog stays open.
    dialog.GetDlgItem(IDOK)->EnableWindow(FALSE);
    dialog.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    dialog.m_edit1.SetFocus();
    MessageLog().clear();
    QTest::keyClick(dialog.m_edit1.m_hWnd, Qt::Key_Return);
    EXPECT_EQ(MessageLog(), Strings{}) << "Enter";
    QTest::keyClick(dialog.m_edit1.m_hWnd, Qt::Key_Escape);
    EXPECT_EQ(MessageLog(), Strings{}) << "Esc";
    EXPECT_TRUE(dialog.m_hWnd->isVisible());
}

TEST(DialogWithoutCancel, EscStillSendsCancel) {
    RegisterProbeTemplate();
    // Ends the modal loop with a test failure if nothing else does, so that a mistake here cannot
    // hang the whole run. It has to exist before DoModal starts.
    ModalWatchdog watchdog;
    CProbeDialog dialog(nullptr, nullptr, kNoCancelTemplate);
    // The action is queued first because DoModal returns only when the dialog ends; it then runs
    // inside the loop, when the dialog exists and has the focus.
    WhenModal([] {
        MessageLog().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageLog().front(), "cancel");
}

TEST_F(WindowLayer, TabAndShiftTabSelectAnEditBoxsTextSoThatTypingReplacesItAClickDoesNot) {
    dialog.m_edit2.SetWindowText(L"8:00:00 AM");
    dialog.m_edit1.SetFocus();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), &dialog.m_edit2);
    QTest::keyClicks(dialog.m_edit2.m_hWnd, "7");
    EXPECT_EQ(TextOf(dialog.m_edit2), "7");
    dialog.m_edit2.SetWindowText(L"12:00:00 PM");
    // Apply follows the second edit in the tab order, so Shift+Tab from here enters that edit
    // backwards.
    dialog.GetDlgItem(kApply)->SetFocus();
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(Focus(), &dialog.m_edit2);
    QTest::keyClicks(dialog.m_edit2.m_hWnd, "3");
    EXPECT_EQ(TextOf(dialog.m_edit2), "3");
    dialog.m_edit1.SetWindowText(L"ab");
    Click(dialog.m_edit1, CPoint(60, 5));  // right of the text
    // The click put the caret behind "ab" without selecting it, so "c" is appended. Had the click
    // selected the text, only "c" would remain.
    QTest::keyClicks(dialog.m_edit1.m_hWnd, "c");
    EXPECT_EQ(TextOf(dialog.m_edit1), "abc");
}

TEST_F(WindowLayer, MnemonicsClickButtonsAndTakeLabelsToTheirBuddyOrTheNextTabStop) {
    struct Case {
        const char* name;
        int focus;  // before the key
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The edits log their focus changes but the canvas and the buttons do not. That is why
        // Alt+S from the canvas begins with "set 102 from 100", and G alone there with the click.
        std::string logged;  // the first message after the key, "" for none
        int focused;         // after it
    } cases[] = {
        {"AltClicksTheButton", kEdit1, Qt::Key_G, Qt::AltModifier, "kill 101 to 106", kGo},
        {"AloneWhereNoTextIsTyped", kCanvas, Qt::Key_G, {}, "clicked 106", kGo},
        {"AloneInAnEditBoxIsText", kEdit1, Qt::Key_G, {}, "", kEdit1},
        {"ALabelGoesToItsBuddy", kCanvas, Qt::Key_S, Qt::AltModifier, "set 102 from 100", kEdit2},
        {"ALabelWithoutBuddyGoesToTheNextTabStop", kEdit1, Qt::Key_1, Qt::AltModifier,
         "kill 101 to 100", kCanvas},
        {"NoControlHasIt", kEdit1, Qt::Key_Q, Qt::AltModifier, "", kEdit1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each pass, because the AloneInAnEditBoxIsText case leaves a "g" in the box.
        dialog.m_edit1.SetWindowText(L"");
        dialog.m_edit2.SetWindowText(L"8:00:00 AM");
        dialog.GetDlgItem(c.focus)->SetFocus();
        MessageLog().clear();
        Key(c.key, c.modifiers);
        EXPECT_EQ(MessageLog().empty() ? "" : MessageLog().front(), c.logged);
        EXPECT_EQ(Name(Focus()), std::to_string(c.focused));
        if (c.key == Qt::Key_G && c.modifiers == Qt::AltModifier) {
            // From an edit the first message is the loss of focus, so the click is looked for at
            // the end of the log.
            EXPECT_EQ(MessageLog().back(), "clicked 106")
                << "the button takes the focus, then is pressed";
        }
        if (c.focused == kEdit2) {
            QTest::keyClicks(dialog.m_edit2.m_hWnd, "9");
            EXPECT_EQ(TextOf(dialog.m_edit2), "9") << "its text was selected";
        }
    }
    // Holds for Alt+Q because that case comes last and its pass began by emptying the box.
    EXPECT_EQ(TextOf(dialog.m_edit1), "") << "Alt+Q typed nothing";
    dialog.GetDlgItem(kGo)->EnableWindow(FALSE);
    dialog.m_edit1.SetFocus();
    MessageLog().clear();
    Key(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(MessageLog(), Strings{}) << "a disabled button has no mnemonic";
}

// The ink of a widget: its pixels darker than mid grey.
std::set<std::pair<int, int>> Ink(QWidget* widget) {
    // Renders the widget into an image, so two states can be compared pixel by pixel in the
    // widget's own coordinates.
    const QImage image = widget->grab().toImage();
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ink.insert({x, y});
            }
        }
    }
    return ink;
}

TEST_F(WindowLayer, AMnemonicIsDrawnUnderlinedBelowItsCharacter) {
    for (int id : {static_cast<int>(kGo), -1}) {
        SCOPED_TRACE(id);
        QWidget* widget = nullptr;
        for (QObject* child : dialog.m_hWnd->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // A label may have the id -1, which need not be unique, so it is picked by its text
            // "&1" as well. Child widgets without a host are passed over.
            if (w != nullptr && HostOf(w) != nullptr && HostOf(w)->state.id == id &&
                (id != -1 || WidgetText(w) == CString(L"&1"))) {
                widget = w;
            }
        }
        ASSERT_NE(widget, nullptr);
        const CString text = WidgetText(widget);
        const auto marked = Ink(widget);
        // The same characters without the ampersand give the ink of the text alone. What the
        // marked version has beyond that must be the underline.
        SetWidgetText(widget, id == kGo ? CString(L"Go") : CString(L"1"));
        const auto plain = Ink(widget);
        SetWidgetText(widget, text);
        ASSERT_FALSE(plain.empty());
        int lowest = 0;
        for (const auto& p : plain) {
            lowest = std::max(lowest, p.second);
            EXPECT_EQ(marked.count(p), 1u) << "the characters are drawn alike";
        }
        int added = 0;
        for (const auto& p : marked) {
            if (plain.count(p) == 0) {
                ++added;
                // y grows downwards. With the lowest character pixel in row 15, added ink may
                // start at row 14, which allows for a line that touches the foot of the character.
                EXPECT_GT(p.second, lowest - 2) << "the line lies under the character";
            }
        }
        EXPECT_GT(added, 2) << "an underline is drawn";
    }
}

TEST_F(WindowLayer, TheFocusedControlIsDrawnWithItsFocusMark) {
    CWnd* controls[] = {dialog.GetDlgItem(kApply), &dialog.m_sorted, &dialog.m_edit2};
    for (CWnd* control : controls) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        // Puts the focus elsewhere first, so the image taken next shows the control without it,
        // also after an earlier pass.
        dialog.m_edit1.SetFocus();
        const QImage before = control->m_hWnd->grab().toImage();
        control->SetFocus();  // as a click gives it
        ASSERT_EQ(Focus(), control);
        EXPECT_NE(control->m_hWnd->grab().toImage(), before);
    }
}

TEST_F(WindowLayer, TheDefaultFrameFollowsTheFocusToAPushButtonAndBack) {
    CWnd* ok = dialog.GetDlgItem(IDOK);
    CWnd* apply = dialog.GetDlgItem(kApply);
    // Works for push buttons, whose type is 0, or 1 for the default one. The button type is a
    // number and not a set of flags, so an automatic check box, type 3 in Win32, would pass this
    // test too.
    const auto framed = [](CWnd* button) { return (button->GetStyle() & BS_DEFPUSHBUTTON) != 0; };
    dialog.m_edit2.SetFocus();
    EXPECT_TRUE(framed(ok));
    const QImage okFramed = ok->m_hWnd->grab().toImage();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), apply);
    EXPECT_TRUE(framed(apply));
    EXPECT_FALSE(framed(ok));
    EXPECT_NE(ok->m_hWnd->grab().toImage(), okFramed) << "the frame is drawn away";
    MessageLog().clear();
    Key(Qt::Key_Return);
    EXPECT_EQ(MessageLog(), Strings{"clicked 104"});
    // Two steps lead from Apply past OK to Cancel, so the frame moves from one push button to the
    // next without resting on the default.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), dialog.GetDlgItem(IDCANCEL));
    EXPECT_FALSE(framed(apply));
    EXPECT_TRUE(framed(dialog.GetDlgItem(IDCANCEL)));
    // An edit cannot carry the frame, so it returns to the button that Enter would press from
    // here.
    dialog.m_edit1.SetFocus();
    EXPECT_TRUE(framed(ok)) << "back on the default button";
    EXPECT_FALSE(framed(dialog.GetDlgItem(IDCANCEL)));
    EXPECT_EQ(dialog.GetDefID(), static_cast<UINT>(IDOK));
}

TEST_F(WindowLayer, EscIsCancelAndF1AsksForHelpEvenWhileTheGridHasTheFocus) {
    dialog.m_canvas.SetFocus();
    Key(Qt::Key_F1);
    // Esc comes second because it ends the dialog; F1 needs it still open. Messages from the
    // closing may follow, hence the check for at least two.
    Key(Qt::Key_Escape);
    ASSERT_GE(MessageLog().size(), 2u);
    EXPECT_EQ(MessageLog()[0], "help");
    EXPECT_EQ(MessageLog()[1], "cancel");
}

// --- Buttons ---

TEST_F(WindowLayer, RadioButtonsFormGroupsByGroupStyleRuns) {
    // One digit per radio button in template order, so both groups can be compared at a glance.
    auto checks = [&] {
        std::string s;
        for (CButton& b : dialog.m_radio) {
            s += b.GetCheck() == BST_CHECKED ? '1' : '0';
        }
        return s;
    };
    // Buttons 0 and 1 form one group, 2 and 3 the other, and the start is "1010". A click on 1
    // clears only button 0 and gives "0110"; a later click on 3 clears only button 2 and gives
    // "0101".
    dialog.m_radio[0].SetCheck(BST_CHECKED);
    dialog.m_radio[2].SetCheck(BST_CHECKED);
    EXPECT_EQ(MessageLog(), Strings{}) << "SetCheck notifies no one";
    Click(dialog.m_radio[1], CPoint(3, 3));
    EXPECT_EQ(checks(), "0110");
    Click(dialog.m_radio[1], CPoint(3, 3));
    EXPECT_EQ(checks(), "0110") << "a click never clears a radio button";
    Click(dialog.m_radio[3], CPoint(3, 3));
    EXPECT_EQ(checks(), "0101");
    // The second click on button 1 changes nothing but is still reported, so a handler must expect
    // a click on a button that is already checked.
    EXPECT_EQ(MessageLog(), (Strings{"clicked 121", "clicked 121", "clicked 123"}));
}

TEST_F(WindowLayer, AButtonNotifiesOnAClickOrAKeyPressOnly) {
    dialog.m_check.SetCheck(BST_CHECKED);
    EXPECT_EQ(MessageLog(), Strings{});
    Click(dialog.m_check, CPoint(3, 3));
    EXPECT_EQ(dialog.m_check.GetCheck(), BST_UNCHECKED);
    dialog.GetDlgItem(kApply)->SetFocus();
    Key(Qt::Key_Space);
    EXPECT_EQ(MessageLog(), (Strings{"clicked 130", "clicked 104"}));
    dialog.m_check.SetCheck(BST_CHECKED);
    // TRUE copies from the controls into the members. m_checked does not follow the box until this
    // is called.
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.m_checked, 1) << "DDX_Check reads the box";
}

TEST_F(WindowLayer, DisabledWindowsTakeNoClicks) {
    CWnd* apply = dialog.GetDlgItem(kApply);
    // EnableWindow returns whether the window was disabled before, not whether the call worked:
    // FALSE here because the button was enabled.
    EXPECT_FALSE(apply->EnableWindow(FALSE));
    EXPECT_FALSE(apply->IsWindowEnabled());
    Click(*apply, CPoint(3, 3));
    EXPECT_TRUE(apply->EnableWindow(TRUE)) << "it was disabled";
    Click(*apply, CPoint(3, 3));
    // Of the two clicks only the one after enabling is logged.
    EXPECT_EQ(MessageLog(), Strings{"clicked 104"});
}

// --- Combo boxes ---

TEST_F(WindowLayer, ASortedListInsertsAddedItemsInCaseInsensitiveOrder) {
    CComboBox& list = dialog.m_sorted;
    for (const wchar_t* name : {L"beta", L"Gamma", L"alpha", L"Alpha2"}) {
        list.AddString(name);
    }
    // InsertString ignores the sort order, so it comes last: "zulu" at the top would upset the
    // search by which AddString finds a place.
    EXPECT_EQ(list.InsertString(0, L"zulu"), 0) << "InsertString keeps its index";
    Strings items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetLBText(i, text);
        items.push_back(Utf8FromCString(text));
    }
    // With case counted, "Alpha2" and "Gamma" would stand before "alpha", as capitals have the
    // lower codes.
    EXPECT_EQ(items, (Strings{"zulu", "alpha", "Alpha2", "beta", "Gamma"}));
}

// A sorted list finds an item's place by a binary search (its first look at the last item):
// thousands of names fill it in n log n comparisons, one each when they come in its order; the
// place is the same as a scan from the top gives.
TEST_F(WindowLayer, ASortedListFindsAnItemsPlaceInLogarithmicallyManyComparisons) {
    CComboBox& list = dialog.m_sorted;
    // Counts how often an item's text is read, which stands for the number of comparisons.
    CountingListModel* model = CountingListModel::Install(list);
    constexpr int kItems = 4096;  // 2^12
    for (int i = 0; i < kItems; ++i) {
        // Starting at 100000 keeps all numbers six digits long, so their order as text is their
        // order as numbers. The upper-case half shows that case does not disturb it.
        CString text = CStringFromUtf8("item " + std::to_string(100000 + i));
        if (i % 2 == 1) {
            text.MakeUpper();
        }
        EXPECT_EQ(list.AddString(text), i);
    }
    EXPECT_LE(model->m_textsRead, kItems) << "in order: one comparison per item";
    model->m_textsRead = 0;
    // Backwards, and every name once more in another case: each goes after its equals.
    for (int i = kItems - 1; i >= 0; --i) {
        const int at = list.AddString(CStringFromUtf8("Item " + std::to_string(100000 + i)));
        // Going backwards, nothing before position i has been doubled yet, so the equal item is
        // still at i and the new one belongs at i + 1.
        EXPECT_EQ(at, i + 1);
        if (at != i + 1) {
            // One wrong place shifts those after it, so stopping here avoids thousands of
            // follow-up failures.
            break;
        }
    }
    // The list grows from 4096 to 8192 items, and 8192 is 2^13: up to 13 steps of the search plus
    // the first look at the last item.
    EXPECT_LE(model->m_textsRead, kItems * (1 + 13)) << "at most 1 + log2(n) per item";
    CString text;
    list.GetLBText(0, text);
    EXPECT_EQ(Utf8FromCString(text), "item 100000");
    list.GetLBText(1, text);
    EXPECT_EQ(Utf8FromCString(text), "Item 100000");
}

TEST_F(WindowLayer, AFilledListStartsWithoutASelection) {
    CComboBox& list = dialog.m_sorted;
    list.AddString(L"one");
    list.SetItemData(0, 41);
    list.AddString(L"two");
    // The -7 is stored as a pointer-sized unsigned number; the casts back to int below recover the
    // sign.
    list.SetItemData(1, static_cast<DWORD_PTR>(-7));
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    // With no selection the index passed is CB_ERR, and the answer reads as -1 instead of the data
    // of some item.
    EXPECT_EQ(static_cast<int>(list.GetItemData(list.GetCurSel())), -1);
    EXPECT_EQ(dialog.m_plain.GetCurSel(), CB_ERR) << "a template's items start unselected too";
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(static_cast<int>(list.GetItemData(list.GetCurSel())), -7);
    // Clearing the selection returns CB_ERR even though it works, the same value as for a bad
    // index, so the result cannot tell the two apart.
    EXPECT_EQ(list.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    list.SetCurSel(0);
    EXPECT_EQ(list.SetCurSel(5), CB_ERR);
    EXPECT_EQ(list.GetCurSel(), CB_ERR) << "an index past the end clears the selection";
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(MessageLog(), Strings{}) << "no notification from code";
}

TEST_F(WindowLayer, OpeningAndClosingADropDownListSendsNoFocusMessages) {
    CComboBox& list = dialog.m_sorted;
    list.AddString(L"one");
    list.AddString(L"two");
    dialog.m_edit1.SetFocus();
    MessageLog().clear();
    list.ShowDropDown(TRUE);
    QAbstractItemView* view = qobject_cast<QComboBox*>(list.m_hWnd)->view();
    // The list opens as a window of its own, so the test waits until it is really on screen before
    // it sends keys to it; closing is awaited in the same way.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->window()->isVisible(); }));
    // The popup takes the keys while it is open, yet the edit must not be told that it lost the
    // focus; a box that stores its value on losing it would otherwise act too early.
    EXPECT_EQ(MessageLog(), Strings{"closeup 110"});
    EXPECT_EQ(Focus(), &dialog.m_edit1);
}

TEST_F(WindowLayer, AChoiceInTheListNotifiesTheCloseUpAndTheChange) {
    CComboBox& list = dialog.m_sorted;
    list.AddString(L"one");
    list.AddString(L"two");
    list.ShowDropDown(TRUE);
    QAbstractItemView* view = qobject_cast<QComboBox*>(list.m_hWnd)->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex second = view->model()->index(1, 0);
    // An item view takes its mouse input through the viewport, and visualRect answers in the
    // viewport's coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
    EXPECT_EQ(list.GetCurSel(), 1);
    // The close-up comes before the change, so a handler for the close-up runs before the change
    // has been reported.
    EXPECT_EQ(MessageLog(), (Strings{"closeup 110", "selchange 110"}));
    MessageLog().clear();
    list.SetFocus();
    QTest::keyClick(list.m_hWnd, Qt::Key_Up);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(MessageLog(), Strings{"selchange 110"}) << "a key choice is the user's too";
}

// --- Scroll bars ---

class ScrollBarInput : public WindowLayer {
protected:
    void ClickPart(QStyle::SubControl part) { ClickScrollPart(dialog.m_scroll, part); }
    // The qualified name is needed: inside the class, DragThumb means this one-argument member,
    // which hides the helper of the same name.
    void DragThumb(int dy) { ::workcal::DragThumb(dialog.m_scroll, dy); }
};

TEST_F(ScrollBarInput, ArrowsAndPageAreasArriveAsScrollCodes) {
    // Starts away from the top, so the steps back have room to move as well.
    dialog.m_scroll.SetScrollPos(100);
    EXPECT_EQ(MessageLog(), Strings{}) << "SetScrollPos notifies no one";
    for (QStyle::SubControl part : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                    QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage}) {
        ClickPart(part);
        EXPECT_EQ(dialog.m_scroll.GetScrollPos(), 100)
            << "the thumb stays where the handler left it";
    }
    // The first number is the Win32 scroll code: 1 and 0 are a line down and up, 3 and 2 a page
    // down and up, and 8 ends each action.
    EXPECT_EQ(MessageLog(), (Strings{"scroll 1 0", "scroll 8 0", "scroll 0 0", "scroll 8 0",
                                     "scroll 3 0", "scroll 8 0", "scroll 2 0", "scroll 8 0"}));
}

TEST_F(ScrollBarInput, TheThumbMovesOnlyWhenTheHandlerSetsThePosition) {
    dialog.m_scroll.SetScrollPos(100);
    DragThumb(40);
    ASSERT_GE(MessageLog().size(), 3u);
    // A drag ends with three messages: the last track message (5), the final position (4) and the
    // end of scrolling (8). How many track messages precede them may vary, so the log is read from
    // the back.
    const std::string track = MessageLog()[MessageLog().size() - 3];
    EXPECT_EQ(track.rfind("scroll 5 ", 0), 0u) << track;
    // "scroll 5 " is nine characters long; the position follows it.
    const int dragged = std::stoi(track.substr(9));
    EXPECT_GT(dragged, 100);
    EXPECT_EQ(MessageLog()[MessageLog().size() - 2], "scroll 4 " + std::to_string(dragged));
    EXPECT_EQ(MessageLog().back(), "scroll 8 0");
    EXPECT_EQ(dialog.m_scroll.GetScrollPos(), 100);

    // From here on the handler sets the position it is told. The same drag, which left the thumb
    // at 100 before, now moves it.
    dialog.m_scroll.m_follow = true;
    MessageLog().clear();
    DragThumb(40);
    EXPECT_GT(dialog.m_scroll.GetScrollPos(), 100);
    const int followed = dialog.m_scroll.GetScrollPos();
    ClickPart(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(dialog.m_scroll.GetScrollPos(), followed + 1);
    dialog.m_scroll.SetScrollPos(600);
    EXPECT_EQ(dialog.m_scroll.GetScrollPos(), 480) << "kept within the range";
}

// --- Timers ---

TEST_F(WindowLayer, TimersDeliverTheirIdsUntilKilled) {
    EXPECT_EQ(dialog.SetTimer(8857353, 5), 8857353u);
    QTRY_COMPARE_WITH_TIMEOUT(MessageLog().empty(), false, 2000);
    EXPECT_EQ(MessageLog().front(), "timer 8857353");
    EXPECT_TRUE(dialog.KillTimer(8857353));
    EXPECT_FALSE(dialog.KillTimer(8857353));
    MessageLog().clear();
    // 30 ms is six periods of 5 ms, so a timer that was still running would show up in the log.
    QTest::qWait(30);
    EXPECT_EQ(MessageLog(), Strings{});
}

TEST_F(WindowLayer, SettingATimerThatIsSetReplacesIt) {
    // Ten minutes is far beyond the wait below, so a message within 5 seconds can only come from
    // the second period.
    ASSERT_EQ(dialog.SetTimer(8857353, 600000), 8857353u);
    ASSERT_EQ(dialog.SetTimer(8857353, 5), 8857353u);
    QTRY_COMPARE_WITH_TIMEOUT(MessageLog().empty(), false, 5000);  // the new period counts
    EXPECT_TRUE(dialog.KillTimer(8857353));
    EXPECT_FALSE(dialog.KillTimer(8857353)) << "one timer of that id";
    // Delivers what was already queued before the log is cleared, so a late message from the
    // killed timer is not taken for a live one.
    QCoreApplication::processEvents();
    MessageLog().clear();
    QTest::qWait(30);
    EXPECT_EQ(MessageLog(), Strings{});
}

// --- Exceptions ---

TEST_F(WindowLayer, ADatabaseErrorFromAHandlerIsShownOnceAndDeleted) {
    // Collects message boxes while it exists, so it must be in place before the click; the single
    // expected text shows that the error was reported once.
    MessageBoxRecorder boxes;
    Click(*dialog.GetDlgItem(kThrow), CPoint(3, 3));
    EXPECT_EQ(boxes.Texts(), Strings{"database is locked"});
    EXPECT_TRUE(dialog.IsWindow()) << "the event loop goes on";
}

TEST_F(WindowLayer, AHandlerMayDestroyItsOwnWindow) {
    // The dialog destroys itself inside its cancel handler, while the click that led there is
    // still being processed. Code that runs after a handler must therefore not count on the window
    // still existing.
    dialog.m_destroyOnCancel = true;
    Click(*dialog.GetDlgItem(IDCANCEL), CPoint(3, 3));
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(dialog.GetDlgItem(kApply), nullptr);
    EXPECT_EQ(MessageLog(), (Strings{"cancel", "destroy", "destroy 101", "destroy 102"}));
    // Qt keeps deferred deletions for the event loop. Sending them now makes the widgets go within
    // this test, so a late use of them would show up here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowLayer, TheChildControlsAreDestroyedAfterTheDialog) {
    // TearDown calls DestroyWindow a second time after this, so the call has to accept a dialog
    // whose window is already gone.
    dialog.DestroyWindow();
    EXPECT_EQ(MessageLog(), (Strings{"destroy", "destroy 101", "destroy 102"}));
}

// --- Modal loops ---

TEST(ModalDialog, DoModalReturnsTheCodeOfEndDialogAfterDestroyingTheWindow) {
    RegisterProbeTemplate();
    struct Case {
        const char* name;
        std::function<void(CProbeDialog&)> act;
        int result;
    } cases[] = {
        {"OK button", [](CProbeDialog& d) { Click(*d.GetDlgItem(IDOK), CPoint(3, 3)); }, IDOK},
        {"Esc", [](CProbeDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         IDCANCEL},
        {"closed", [](CProbeDialog& d) { d.m_hWnd->close(); }, IDCANCEL},
        {"EndDialog", [](CProbeDialog& d) { d.EndDialog(42); }, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatchdog watchdog;
        CProbeDialog dialog;
        CWnd* focused = nullptr;
        WhenModal([&] {
            // Noted inside the loop because the window is destroyed before DoModal returns.
            focused = CWnd::GetFocus();
            MessageLog().clear();
            c.act(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(focused, &dialog.m_canvas);
        // The start of the log differs by case, such as "ok" or "cancel", so only the last three
        // entries are compared: the dialog first, then its edits.
        EXPECT_EQ(Strings(MessageLog().end() - 3, MessageLog().end()),
                  (Strings{"destroy", "destroy 101", "destroy 102"}));
        EXPECT_FALSE(dialog.IsWindow());
    }
}

TEST(ModalDialog, TheWatchdogEndsALoopThatWouldNotEnd) {
    RegisterProbeTemplate();
    // Passes only if the block produces exactly one non-fatal failure with this text, so a result
    // other than -1 would count as a second failure and be noticed. The macro does not let the
    // block use local variables of the test, so everything it needs is declared inside.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalWatchdog watchdog(50);
            CProbeDialog dialog;
            EXPECT_EQ(dialog.DoModal(), -1);
        },
        "a modal loop did not end");
}

TEST(ModalDialog, AnUnknownTemplateGivesMinusOne) {
    // No template is registered under this id, so DoModal returns at once without a loop and no
    // watchdog is needed.
    CDialog dialog(4711);
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(ModalDialog, ADialogWithoutParentIsOwnedByTheMainWindowOrElseTheModalDialog) {
    RegisterProbeTemplate();
    ModalWatchdog watchdog;
    CProbeDialog outer;
    QWidget* owner = nullptr;
    QWidget* outerWidget = nullptr;
    QWidget* ownerWithMain = nullptr;
    CWnd main;
    ASSERT_TRUE(main.Create(L"main", 0, CRect(0, 0, 50, 50), nullptr, 0));
    // Three modal loops are nested here: the outer dialog's action runs the other two dialogs one
    // after the other and then ends the outer one. Each action is queued before the DoModal it
    // belongs to.
    WhenModal([&] {
        outerWidget = outer.m_hWnd;
        CProbeDialog inner;
        WhenModal([&] {
            // Read while the dialog is open, as its widget is gone once DoModal returns.
            owner = inner.m_hWnd->parentWidget();
            inner.EndDialog(IDOK);
        });
        inner.DoModal();
        // Set only after the first inner dialog has ended, so that one falls back on the modal
        // dialog and the second finds a main window.
        AfxSetMainWnd(&main);
        CProbeDialog second;
        WhenModal([&] {
            ownerWithMain = second.m_hWnd->parentWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            second.EndDialog(IDOK);
        });
        MessageLog().clear();
        second.DoModal();
        // Reset before `main` goes out of scope, as the setting holds just its address.
        AfxSetMainWnd(nullptr);
        outer.EndDialog(IDOK);
    });
    outer.DoModal();
    EXPECT_EQ(owner, outerWidget);
    EXPECT_EQ(ownerWithMain, main.m_hWnd);
    EXPECT_EQ(MessageLog().front(), "help") << "F1 asks the dialog for help";
}

// --- Message boxes ---

TEST(ToolkitMessageBox, TheDefaultHandlerShowsARealBoxAndAnswersWithItsButton) {
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {{MB_OK, QMessageBox::Ok, IDOK},
                 {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                 {MB_YESNO, QMessageBox::No, IDNO},
                 {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL}};
    CWnd wnd;  // the windowing layer is in use
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ModalWatchdog watchdog;
        QString shown;
        WhenModal([&] {
            // The box is created inside AfxMessageBox, so the test finds it as the active modal
            // widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failure here leaves the lambda, not the test; the watchdog then has to end the
            // loop that nobody answers.
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->button(c.press)->click();
        });
        // Blocks until the queued click. The answer must be the Win32 id, such as IDYES, and not
        // Qt's own button value.
        EXPECT_EQ(AfxMessageBox(L"Are you sure you want to delete this calendar:  Night", c.type),
                  c.answer);
        EXPECT_EQ(shown, QStringLiteral("Are you sure you want to delete this calendar:  Night"));
    }
}

}  // namespace

}  // namespace workcal
