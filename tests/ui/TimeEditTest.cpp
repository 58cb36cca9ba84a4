// The From/To time boxes on a test dialog: times typed into real edit boxes with Qt Test while
// the focus moves between them (a box parses and stores its time when it loses the focus).
#include <gtest/gtest.h>

#include <QLineEdit>

#include "dialogs/TimeEdit.h"
#include "support/CalendarFixtures.h"
#include "support/UiTesting.h"

namespace workcal {

// NormalizeText rewrites the string it is given. Normalize takes its text by value and returns the
// rewritten copy, so a test can put input and result into one expression without touching what the
// box shows.
class CTimeEditTestAccess {
public:
    static CString Normalize(CTimeEdit& box, CString text) {
        box.NormalizeText(text);
        return text;
    }
};

namespace {

constexpr UINT kBoxesTemplate = 30002;
// The index is the row in both lists: 203 and 213 are the two boxes of row 2. The template, the
// data exchange and the tests rely on this pairing.
constexpr int kFromIds[5] = {201, 202, 203, 204, 205};
constexpr int kToIds[5] = {211, 212, 213, 214, 215};

// Must run before the dialog is created, as Create looks the template up by its id. The controls
// go in as From, To, From, To and so on with OK last, and Tab follows that order;
// ErrorWordsStayWhileTheFocusMovesOnAndEachBoxKnowsItHasTheFocus depends on it.
void RegisterBoxesTemplate() {
    DialogTemplate t{kBoxesTemplate,        L"Boxes", 200, 120, 8, L"MS Sans Serif",
                     WS_POPUP | WS_CAPTION, {}};
    for (int row = 0; row < 5; ++row) {
        // Rows are 17 units apart and 14 high, so none overlap: row 4 starts at 10 + 17 * 4 = 78
        // and ends at 92, above the OK button at 100.
        t.controls.push_back({kFromIds[row],
                              DialogItemKind::Edit,
                              L"",
                              20,
                              10 + 17 * row,
                              62,
                              14,
                              WS_BORDER | WS_TABSTOP,
                              {}});
        t.controls.push_back({kToIds[row],
                              DialogItemKind::Edit,
                              L"",
                              100,
                              10 + 17 * row,
                              62,
                              14,
                              WS_BORDER | WS_TABSTOP,
                              {}});
    }
    t.controls.push_back(
        {IDOK, DialogItemKind::DefPushButton, L"OK", 20, 100, 50, 14, WS_TABSTOP, {}});
    RegisterDialogTemplate(std::move(t));
}

// The calendar is borrowed, not owned, and has to outlive the dialog because the boxes store their
// times in it.
class CBoxesDialog : public CDialog {
public:
    explicit CBoxesDialog(CCalendar* calendar) : CDialog(kBoxesTemplate), m_calendar(calendar) {}
    CTimeEdit m_from[5];
    CTimeEdit m_to[5];
    CCalendar* m_calendar;

protected:
    // Ties each CTimeEdit to the edit control of the same row. Until this has run, the members
    // have no window to type into or read from.
    void DoDataExchange(CDataExchange* dx) override {
        for (int row = 0; row < 5; ++row) {
            DDX_Control(dx, kFromIds[row], m_from[row]);
            DDX_Control(dx, kToIds[row], m_to[row]);
        }
    }
    BOOL OnInitDialog() override {
        // The base class runs the data exchange, so the boxes are attached to their controls
        // before Init is called on them.
        CDialog::OnInitDialog();
        for (short row = 0; row < 5; ++row) {
            // The second argument is the column, 0 for From and 1 for To, the same convention as
            // in BoxAt and Example.
            m_from[row].Init(row, 0, m_calendar);
            m_to[row].Init(row, 1, m_calendar);
        }
        // TRUE leaves the choice of the first focus to the dialog, which gives it to the first tab
        // stop, the From box of row 0.
        return TRUE;
    }
};

// Google Test builds a new fixture for each test, so each one starts with an empty calendar and
// empty boxes.
class TimeBoxes : public testing::Test {
protected:
    void SetUp() override {
        RegisterBoxesTemplate();
        // If this fails, the test body is skipped, so no test types into boxes that have no
        // window.
        ASSERT_TRUE(dialog.Create(kBoxesTemplate));
    }
    void TearDown() override { dialog.DestroyWindow(); }

    CTimeEdit& BoxAt(int row, int column) {
        return column == 0 ? dialog.m_from[row] : dialog.m_to[row];
    }
    // Clicks into the box, types `text` over what it shows, and leaves it with Tab. The box that
    // had the focus stores its own time as it loses it; `focused` runs once the box has it.
    void Type(CTimeEdit& box, const QString& text, const std::function<void()>& focused = {}) {
        Click(box, CPoint(5, 5));
        // The hook has to wait for the click. In a new dialog the From box of row 0 has the focus;
        // had a test stored 7:00 for it beforehand, the click into the To box would make that
        // still empty box store a null time over it.
        if (focused) {
            focused();
        }
        // m_hWnd is the Qt widget itself. The cast gives null for anything but a line edit, so the
        // box must be attached to a live edit control.
        auto* edit = qobject_cast<QLineEdit*>(box.m_hWnd);
        edit->selectAll();
        // Deleting by key empties the box even when `text` is empty. Relying on typed characters
        // to replace the selection would leave the old text there in the AnEmptyBoxStoresANullTime
        // case.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        // Tab takes the focus away, and that is what makes the box parse and store; the results
        // can be read once this returns.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    std::string Shown(CWnd& box) {
        CString text;
        box.GetWindowText(text);
        return Utf8FromCString(text);
    }

    // Declared before the dialog on purpose: the dialog takes its address on construction, and
    // members are destroyed in reverse order, so the calendar goes last.
    CCalendar set;
    CBoxesDialog dialog{&set};
};

// What the preceding box holds when the typing starts. `none` leaves the calendar alone, while
// `null` stores a null time explicitly.
enum class Before { none, valid, invalid, null };

// One line of the table below. `previous` counts for Before::valid and Before::invalid, and
// `stored` is compared only when `status` is valid, so the other examples leave them as {}.
struct Example {
    const char* name;
    int row;  // 0 is the row labelled 1
    int column;
    Before before;
    COleDateTime previous;
    const char* typed;
    const char* shown;
    COleDateTime::DateTimeStatus status;
    COleDateTime stored;
};

// Google Test finds this by argument-dependent lookup and prints the example's name in messages
// instead of the bytes of the struct.
void PrintTo(const Example& e, std::ostream* os) {
    *os << e.name;
}

class WorkedExample : public TimeBoxes, public testing::WithParamInterface<Example> {};

TEST_P(WorkedExample, TheBoxShowsAndStoresTheTimeWhenTheFocusLeavesIt) {
    const Example& e = GetParam();
    // The preceding box in row order: the To box above a From box, the From box left of a To box.
    const int previousRow = e.column == 0 ? e.row - 1 : e.row;
    COleDateTime previous = e.previous;
    if (e.before == Before::invalid) {
        // Only the status changes and the time stays. In the example 9 is later than the invalid
        // 8:00, so the order alone could not explain "Fix Previous Time"; the status must be what
        // counts.
        previous.SetStatus(COleDateTime::invalid);
    } else if (e.before == Before::null) {
        previous = NullTime();
    }
    CTimeEdit& box = BoxAt(e.row, e.column);
    Type(box, QString::fromUtf8(e.typed), [&] {
        // A From box in row 0 has no box before it and previousRow is -1, so examples for it must
        // use Before::none and return here.
        if (e.before == Before::none) {
            return;
        }
        if (e.column == 0) {
            set.SetToBoxTime(previousRow, previous);
        } else {
            set.SetFromBoxTime(previousRow, previous);
        }
    });
    EXPECT_EQ(Shown(box), e.shown);
    const COleDateTime stored = e.column == 0 ? set.GetFromBoxTime(e.row) : set.GetToBoxTime(e.row);
    EXPECT_EQ(stored.GetStatus(), e.status);
    // The time of a null or invalid value says nothing, so those examples are checked by status
    // alone.
    if (e.status == COleDateTime::valid) {
        EXPECT_EQ(stored, e.stored) << Utf8FromCString(stored.Format(0, LANG_USER_DEFAULT));
    }
    // Leaving the box must also clear its focus mark in the calendar, not just store the time.
    EXPECT_FALSE(e.column == 0 ? set.IsFromBoxInFocus(e.row) : set.IsToBoxInFocus(e.row));
}

constexpr auto kValid = COleDateTime::valid;
constexpr auto kInvalid = COleDateTime::invalid;
constexpr auto kNull = COleDateTime::null;

// A time not later than the preceding one is tried twelve hours on: after 7:00, "3" becomes 15:00.
// After 15:00, "2" gives 2:00 or 14:00, neither of them later, hence "Not late enough". The lambda
// at the end turns `name` into the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    TimeEdit, WorkedExample,
    testing::Values(
        Example{
            "FirstFromBoxTakesABareHour", 0, 0, Before::none, {}, "7", "7:00:00 AM", kValid, At(7)},
        Example{"ToTimeBeforeTheFromTimeMovesToTheAfternoon", 0, 1, Before::valid, At(7), "3",
                "3:00:00 PM", kValid, At(15)},
        Example{"DecimalHoursLaterThanTheFromTime", 0, 1, Before::valid, At(7), "11.5",
                "11:30:00 AM", kValid, At(11, 30)},
        Example{"FromTimeAfterTheToTimeAbove", 1, 0, Before::valid, At(15), "4", "4:00:00 PM",
                kValid, At(16)},
        Example{"NoReadingOfTwoIsLaterThanThree",
                1,
                0,
                Before::valid,
                At(15),
                "2",
                "Not late enough",
                kInvalid,
                {}},
        Example{
            "EqualIsNotLater", 1, 0, Before::valid, At(15), "3p", "Not late enough", kInvalid, {}},
        // Midnight ends a day in a To box only: a From box reads it twelve hours on.
        Example{"NoFromTimeAtMidnightAfterAnAfternoonTime",
                1,
                0,
                Before::valid,
                At(15),
                "12a",
                "Not late enough",
                kInvalid,
                {}},
        Example{"ZeroInAFromBoxAfterAMorningTimeIsNoon", 1, 0, Before::valid, At(7), "0",
                "12:00:00 PM", kValid, At(12)},
        Example{"TwelveAfterAnAfternoonFromTimeEndsTheDay", 1, 1, Before::valid, At(16), "12",
                "12:00:00 AM", kValid, At(0)},
        Example{"TwelveAmEndsTheDay", 1, 1, Before::valid, At(16), "12a", "12:00:00 AM", kValid,
                At(0)},
        Example{"MidnightEndsAMorningShiftsDayToo", 0, 1, Before::valid, At(8), "12a",
                "12:00:00 AM", kValid, At(0)},
        Example{"ZeroEndsTheDay", 1, 1, Before::valid, At(16), "0", "12:00:00 AM", kValid, At(0)},
        Example{"NothingStartsAfterTheEndOfTheDay",
                2,
                0,
                Before::valid,
                At(0),
                "9",
                "Past end of day",
                kInvalid,
                {}},
        Example{"AnInvalidPreviousTimeMustBeFixedFirst",
                2,
                0,
                Before::invalid,
                At(8),
                "9",
                "Fix Previous Time",
                kInvalid,
                {}},
        Example{"AnEmptyPreviousBoxChecksNoOrder",
                2,
                0,
                Before::null,
                {},
                "9",
                "9:00:00 AM",
                kValid,
                At(9)},
        Example{"NoTimeAtAll", 0, 1, Before::valid, At(7), "x", "Invalid Time", kInvalid, {}},
        Example{"AnEmptyBoxStoresANullTime", 1, 0, Before::valid, At(15), "", "", kNull, {}},
        Example{"TenthsOfAnHourAreTruncated",
                0,
                0,
                Before::none,
                {},
                "7.1",
                "7:05:00 AM",
                kValid,
                At(7, 5)},
        Example{"ThreeTenthsAreSeventeenMinutes",
                0,
                0,
                Before::none,
                {},
                "7.3",
                "7:17:00 AM",
                kValid,
                At(7, 17)},
        Example{"LowerCaseP", 0, 0, Before::none, {}, "7p", "7:00:00 PM", kValid, At(19)},
        Example{"UpperCaseP", 0, 0, Before::none, {}, "7P", "7:00:00 PM", kValid, At(19)},
        Example{"Pm", 0, 0, Before::none, {}, "7pm", "7:00:00 PM", kValid, At(19)},
        Example{"SpacedPm", 0, 0, Before::none, {}, "7 pm", "7:00:00 PM", kValid, At(19)},
        Example{"FullForm", 0, 0, Before::none, {}, "7:00 PM", "7:00:00 PM", kValid, At(19)},
        Example{"TwentyFourHourForm",
                0,
                0,
                Before::none,
                {},
                "19:45",
                "7:45:00 PM",
                kValid,
                At(19, 45)},
        Example{"AnExplicitAmStillMovesToTheAfternoon", 0, 1, Before::valid, At(13), "2am",
                "2:00:00 PM", kValid, At(14)},
        Example{"AnErrorWordIsNoTime",
                0,
                0,
                Before::none,
                {},
                "Not late enough",
                "Invalid Time",
                kInvalid,
                {}},
        Example{"FixPreviousTimeIsNoTime",
                0,
                0,
                Before::none,
                {},
                "Fix Previous Time",
                "Invalid Time",
                kInvalid,
                {}},
        Example{"InvalidTimeStaysInvalid",
                0,
                0,
                Before::none,
                {},
                "Invalid Time",
                "Invalid Time",
                kInvalid,
                {}}),
    [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// The spaces left in "7 :0 PM" and "7:00  PM" belong to the expected text. When both letters occur
// the first one decides, so "ap" gives AM and "pa" gives PM. "7.1" gives 5 minutes, not 6, because
// the number stored for 7.1 is slightly below it and the minutes are truncated; 7.5 and 7.25 are
// exact.
TEST_F(TimeBoxes, NormalisingTurnsLooseFormsIntoHoursAndMinutes) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"7", L"7:0"},        {L"7.5", L"7:30"},    {L"7.25", L"7:15"},        {L"7.1", L"7:5"},
        {L"7 pm", L"7 :0 PM"}, {L"12a", L"12:0 AM"}, {L"7:00 pm", L"7:00  PM"}, {L"ap", L":0 AM"},
        {L"0.0", L"0.0"},      {L"-1.5", L"-1.5"},   {L"pa", L":0 PM"},
    };
    for (const auto& [typed, normal] : cases) {
        EXPECT_EQ(CTimeEditTestAccess::Normalize(dialog.m_from[0], typed), CString(normal))
            << Utf8FromCString(CString(typed));
    }
}

TEST_F(TimeBoxes, ErrorWordsStayWhileTheFocusMovesOnAndEachBoxKnowsItHasTheFocus) {
    const char* typed[] = {"7", "3", "4", "12", "1"};
    // i / 2 is the row and i % 2 the column, so i = 3 is the To box of row 1. The times build on
    // each other: 7:00, 15:00, 16:00, then midnight as the end of the day, after which "1" has no
    // later reading.
    for (int i = 0; i < 5; ++i) {
        Type(BoxAt(i / 2, i % 2), typed[i]);
    }
    EXPECT_EQ(Shown(dialog.m_from[0]), "7:00:00 AM");
    EXPECT_EQ(Shown(dialog.m_to[0]), "3:00:00 PM");
    EXPECT_EQ(Shown(dialog.m_from[1]), "4:00:00 PM");
    EXPECT_EQ(Shown(dialog.m_to[1]), "12:00:00 AM");
    EXPECT_EQ(Shown(dialog.m_from[2]), "Past end of day");
    // Tab took the focus from row 3's From box to its To box.
    EXPECT_EQ(CWnd::GetFocus(), &dialog.m_to[2]);
    EXPECT_TRUE(set.IsToBoxInFocus(2));
    EXPECT_FALSE(set.IsFromBoxInFocus(2));
    // Moving on to OK makes the empty To box store its time. It becomes null, with no error word,
    // although the From box before it holds an invalid time.
    dialog.GetDlgItem(IDOK)->SetFocus();
    EXPECT_FALSE(set.IsToBoxInFocus(2));
    EXPECT_EQ(set.GetToBoxTime(2).GetStatus(), COleDateTime::null) << "an empty box stays empty";
    EXPECT_EQ(Shown(dialog.m_to[2]), "");
}

TEST_F(TimeBoxes, UpdateTextShowsTheStoredTimeAndLeavesAnUnchangedTextAlone) {
    set.SetFromBoxTime(0, At(7, 30));
    COleDateTime bad = At(9);
    // The value stays 9:00 and only the status is bad, so a box that ignored the status would show
    // 9:00:00 AM here.
    bad.SetStatus(COleDateTime::invalid);
    set.SetToBoxTime(0, bad);
    dialog.m_to[0].SetWindowText(L"Not late enough");
    dialog.m_from[0].UpdateText();
    dialog.m_to[0].UpdateText();
    dialog.m_from[1].UpdateText();
    EXPECT_EQ(Shown(dialog.m_from[0]), "7:30:00 AM");
    EXPECT_EQ(Shown(dialog.m_to[0]), "") << "an invalid time shows as an empty box";
    EXPECT_EQ(Shown(dialog.m_from[1]), "");
    auto* edit = qobject_cast<QLineEdit*>(dialog.m_from[0].m_hWnd);
    // The cursor shows whether the text was written: setting a QLineEdit's text moves the cursor
    // to the end, which would be 10 for "7:30:00 AM".
    edit->setCursorPosition(2);
    dialog.m_from[0].UpdateText();
    EXPECT_EQ(edit->cursorPosition(), 2) << "the same text is not written again";
}

TEST_F(TimeBoxes, WithoutACalendarABoxOnlyEdits) {
    CTimeEdit& box = dialog.m_from[0];
    // This second Init replaces the calendar given in OnInitDialog. Without one the box neither
    // reformats "7" to "7:00:00 AM" nor stores it.
    box.Init(0, 0, nullptr);
    Type(box, "7");
    EXPECT_EQ(Shown(box), "7");
    EXPECT_EQ(set.GetFromBoxTime(0).GetStatus(), COleDateTime::null);
}

}  // namespace

}  // namespace workcal
