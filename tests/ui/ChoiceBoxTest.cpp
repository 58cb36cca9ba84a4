// The choice box and the box of calendars changed by someone else, on real widgets offscreen:
// the text shown as it is, the buttons each answering its id under a real click, Enter, Esc, a
// closed window and a mnemonic; the layout from the text; the list of names.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "dialogs/ChangedCalendarsBox.h"
#include "dialogs/ChoiceBox.h"
#include "dialogs/Resource.h"
#include "support/EditorTesting.h"

namespace workcal {

namespace {

// Three different ids, so that the value DoModal returns tells which button answered.
constexpr int kFirst = 31;
constexpr int kSecond = 32;
constexpr int kThird = 33;

// A box of three choices, the second the default and the third the one Esc gives.
CChoiceBox ThreeChoices(const CString& text) {
    // The third label has no ampersand and so no mnemonic; F and S belong to the first two.
    return CChoiceBox(
        L"A question", text,
        {{kFirst, L"&First choice"}, {kSecond, L"&Second"}, {kThird, L"Overwrite their changes"}},
        kSecond, kThird);
}

// For use inside a WhenModal callback, while a box is open: back() of an empty list is undefined.
CDialog& InnermostDialog() {
    return *ModalDialogs().back();
}

TEST(ChoiceBox, EachWayOfAnsweringGivesItsChoice) {
    struct Case {
        const char* name;
        std::function<void(CDialog&)> answer;
        int expected;
    };
    // The default and the Esc choice are different buttons, so the table can tell Enter from Esc.
    // Closing the window counts as Esc.
    const std::vector<Case> cases = {
        {"a click on the first", [](CDialog& box) { ClickItem(box, kFirst); }, kFirst},
        {"a click on the third", [](CDialog& box) { ClickItem(box, kThird); }, kThird},
        {"Enter: the default", [](CDialog&) { PressKey(Qt::Key_Return); }, kSecond},
        {"Tab, then Enter: the focused button",
         [](CDialog&) {
             // The focus starts on the second button, so Tab moves it to the third. Enter then
             // presses the focused button, not the default one.
             PressKey(Qt::Key_Tab);
             PressKey(Qt::Key_Return);
         },
         kThird},
        {"Esc", [](CDialog&) { PressKey(Qt::Key_Escape); }, kThird},
        {"the window closed", [](CDialog& box) { box.m_hWnd->close(); }, kThird},
        {"Alt and a mnemonic", [](CDialog&) { PressKey(Qt::Key_F, Qt::AltModifier); }, kFirst},
        {"a mnemonic alone on a button", [](CDialog&) { PressKey(Qt::Key_F); }, kFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, so that no answer or focus carries over.
        CChoiceBox box = ThreeChoices(L"What now?");
        ModalWatchdog watchdog;
        // Set up before DoModal, which returns only when the box has closed. The callback runs
        // inside that call, so the locals it captures by reference are still alive.
        WhenModal([&] {
            CDialog& shown = InnermostDialog();
            ASSERT_EQ(&shown, &box);
            EXPECT_EQ(CWnd::GetFocus(), shown.GetDlgItem(kSecond)) << "on the default";
            EXPECT_EQ(TextOf(shown), "A question");
            c.answer(shown);
        });
        EXPECT_EQ(box.DoModal(), c.expected);
    }
}

// The text is shown as it is (an ampersand, a tag, line breaks), wrapped inside the box, with
// the buttons in a row below it, each wide enough for its label; a longer text makes a taller box.
TEST(ChoiceBox, TheBoxIsLaidOutFromItsTextWhichItShowsAsItIs) {
    const CString text =
        L"Calendar \"R&D <b>North</b>\" was changed.\n\nA second paragraph long enough to wrap "
        L"over more than one line of the box, since the box is only so wide and the words go on "
        L"and on.";
    CChoiceBox box = ThreeChoices(text);
    const DialogTemplate shortBox = ThreeChoices(L"Short.").Template();
    const DialogTemplate laidOut = box.Template();
    // A line of text is 8 dialog units high, so 24 units are three lines more than the short box
    // has.
    EXPECT_GE(laidOut.cy, shortBox.cy + 24) << "four lines or more against one";
    ModalWatchdog watchdog;
    WhenModal([&] {
        CDialog& shown = InnermostDialog();
        auto* label = qobject_cast<QLabel*>(Item(shown, IDC_CHOICE_TEXT));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdWString(), text.StdString());
        // Left to guess the format, a QLabel could take the <b> for markup and hide the tag.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // heightForWidth gives the height the wrapped text needs at the label's actual width; a
        // smaller label would cut off the last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the whole text fits";
        const QRect client = shown.m_hWnd->rect();
        // Both start at the opposite edge, so the first button replaces them and the loop ends
        // with the outer edges of the row.
        int left = client.right();
        int right = 0;
        for (const int id : {kFirst, kSecond, kThird}) {
            QWidget* button = Item(shown, id);
            EXPECT_GE(button->y(), label->geometry().bottom()) << id;
            EXPECT_TRUE(client.contains(button->geometry())) << id;
            const auto* push = qobject_cast<QPushButton*>(button);
            ASSERT_NE(push, nullptr);
            // The ampersand marks the mnemonic and is not drawn as such, so it must not count
            // towards the width.
            const QString label = QString(push->text()).remove(QLatin1Char('&'));
            EXPECT_GE(button->width(), push->fontMetrics().horizontalAdvance(label) + 16)
                << "the label fits with room beside it: " << label.toStdString();
            left = std::min(left, button->x());
            right = std::max(right, button->geometry().right());
        }
        // Compares the two margins. In a client 300 wide, right() is 299; a row from 50 to 249
        // leaves 50 on both sides, a difference of 0. Two pixels are allowed for rounding.
        EXPECT_LE(std::abs(left - (client.right() - right)), 2) << "the row is centred";
        ClickItem(shown, kFirst);
    });
    EXPECT_EQ(box.DoModal(), kFirst);
}

TEST(ChangedCalendarsBox, NamesEveryCalendarHoweverMany) {
    CCalendar set;
    for (int id = 1; id <= 400; ++id) {
        set.AddNewCalendar(id, CStringFromUtf8("C" + std::to_string(id)), false);
    }
    EXPECT_EQ(Utf8FromCString(CalendarNameList(set, {3})), "\"C3\"");
    // The names come in the order of the ids given, not sorted.
    EXPECT_EQ(Utf8FromCString(CalendarNameList(set, {3, 1})), "\"C3\" and \"C1\"");
    EXPECT_EQ(Utf8FromCString(CalendarNameList(set, {1, 2, 99})), "\"C1\", \"C2\" and \"C99\"");
    // The set has no calendar 999, so its number stands in for the name, without quotes.
    EXPECT_EQ(Utf8FromCString(CalendarNameList(set, {1, 999})), "\"C1\" and calendar 999");

    // Four hundred names: every one in the box, which stays on the screen because the list
    // scrolls in its place.
    std::vector<int> many;
    std::string expected;
    for (int id = 1; id <= 400; ++id) {
        many.push_back(id);
        // The first name has nothing before it, the last has " and ", and the others a comma; two
        // names alone would have no comma.
        expected += (id == 1     ? ""
                     : id == 400 ? " and "
                                 : ", ") +
                    ("\"C" + std::to_string(id)) + "\"";
    }
    EXPECT_EQ(Utf8FromCString(CalendarNameList(set, many)), expected);
    {
        // The inner block ends this watchdog before the second one below is made.
        ModalWatchdog watchdog;
        WhenModal([&] {
            CDialog& shown = InnermostDialog();
            const auto* box = dynamic_cast<CChoiceBox*>(&shown);
            ASSERT_NE(box, nullptr);
            // The box's text holds the whole list, even though the window shows the names in a
            // scrolling area of their own.
            EXPECT_NE(Utf8FromCString(box->Text()).find(expected), std::string::npos);
            EXPECT_LT(shown.m_hWnd->height(), 480) << "the box fits on a small screen";
            const auto* area = qobject_cast<QScrollArea*>(Item(shown, IDC_CHOICE_LIST));
            ASSERT_NE(area, nullptr) << "the names scroll";
            const auto* list = qobject_cast<QLabel*>(area->widget());
            ASSERT_NE(list, nullptr);
            EXPECT_NE(list->text().toStdString().find("\"C400\""), std::string::npos);
            // The scroll bar may appear only once the layout has settled, so this waits for it
            // instead of looking once.
            EXPECT_TRUE(WaitUntil([&] { return area->verticalScrollBar()->isVisible(); }));
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
            EXPECT_GE(area->viewport()->width(), list->width()) << "no name hidden to the right";
            const QWidget* after = Item(shown, IDC_CHOICE_AFTER);
            // A child of the dialog itself, not of the scroll area, so it does not scroll away
            // with the names.
            EXPECT_EQ(after->parentWidget(), shown.m_hWnd) << "the question stays in view";
            EXPECT_GE(after->geometry().top(), area->geometry().bottom());
            ClickItem(shown, kFirst);
        });
        EXPECT_EQ(AskAboutChangedCalendars(set, many, L"Before:", L"After.",
                                           {{kFirst, L"&One"}, {kSecond, L"&Two"}}, kFirst, kFirst),
                  kFirst);
    }

    ModalWatchdog watchdog;
    WhenModal([&] {
        CDialog& shown = InnermostDialog();
        EXPECT_EQ(TextOf(shown), "Calendars changed by someone else");
        const auto* box = dynamic_cast<CChoiceBox*>(&shown);
        ASSERT_NE(box, nullptr);
        // The names stand between the two texts, with a blank line on either side.
        EXPECT_EQ(Utf8FromCString(box->Text()), "Before:\n\n\"C2\" and \"C4\"\n\nAfter.");
        // The call below passes kFirst as its last two arguments, so a result of kSecond can only
        // come from this click.
        ClickItem(shown, kSecond);
    });
    EXPECT_EQ(AskAboutChangedCalendars(set, {2, 4}, L"Before:", L"After.",
                                       {{kFirst, L"&One"}, {kSecond, L"&Two"}}, kFirst, kFirst),
              kSecond);
}

}  // namespace

}  // namespace workcal
