/*
 * Builds the three dialog layouts as plain values, in dialog units. The module's constructor
 * passes each to RegisterDialogTemplate once; from then on a dialog refers to its layout by id.
 * Nothing here is shared or changed: each call returns a new value, and start states such as the
 * checked radio button are left to the dialog classes. The order of the items matters beyond the
 * tab order, because WS_GROUP items split the radio buttons after them into sets that clear one
 * another.
 */
#include "dialogs/DialogTemplates.h"

#include "dialogs/Resource.h"
#include "platform/MessageBox.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

using K = DialogItemKind;
using MonthGrid::kControlHeightUnits;  // the grid control's size, and the month bar's height
using MonthGrid::kControlWidthUnits;

constexpr DWORD kBox = WS_BORDER | WS_TABSTOP;              // a time box
// Keeps entries in the order given. With sorting, "April" would come before "January" and "10 th"
// before "2 nd". WS_TABSTOP is left out of both list styles, so a template that wants it adds it
// itself.
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL;  // an unsorted list
// CBS_SORT orders strings that are added, not those inserted at an index. CDialogNewCal relies on
// this to keep its list in id order, although the list has this style.
constexpr DWORD kSortedDropDown = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL;
// Swatches have no text, and the template holds no colour for them; the words beside them are
// separate statics.
constexpr DWORD kSwatch = WS_BORDER | SS_SUNKEN | WS_GROUP;  // a legend swatch

}  // namespace

// The grid is a static control, which reports clicks to its dialog just because of SS_NOTIFY;
// without it the mouse would have no effect there. The size comes from the grid geometry, so the
// control follows a change made there. Dialog units scale with the dialog's font, so another
// dialog gets the editor's pixel size only if it uses the same font, 8 point MS Sans Serif.
DialogItem MonthGridItem(int id) {
    return {id,
            K::Static,
            L" ",
            21,
            64,
            kControlWidthUnits,
            kControlHeightUnits,
            SS_SUNKEN | SS_NOTIFY | WS_TABSTOP | WS_GROUP,
            {}};
}

// Starts at 64 and takes its height from the same constant as the grid, so both cover the same
// rows. A change to the top of one has to be made in the other.
DialogItem MonthScrollBarItem(int id) {
    return {id, K::VerticalScrollBar, L"", 209, 64, 9, kControlHeightUnits, SBS_VERT, {}};
}

// The five From/To rows are 17 units apart, from 64, level with the top of the grid, to 132. A
// sixth would start at 149 and end at 163, across the Apply, Default and Clear buttons at 154, so
// more rows need those buttons, the frame (39 + 133 = 172) and the Legend below it moved too. Each
// row label is 11 wide at 243 and so ends where its From box starts, at 254.
DialogTemplate CalendarEditorTemplate() {
    return DialogTemplate{
        IDD_CALENDAR_EDITOR,
        L"Calendar Editor",
        414,
        249,
        8,
        L"MS Sans Serif",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            MonthGridItem(IDC_CANVAS),
            {IDC_FROM1, K::Edit, L"", 254, 64, 62, 14, kBox, {}},
            {IDC_TO1, K::Edit, L"", 330, 64, 62, 14, kBox, {}},
            {IDC_FROM2, K::Edit, L"", 254, 81, 62, 14, kBox, {}},
            {IDC_TO2, K::Edit, L"", 330, 81, 62, 14, kBox, {}},
            {IDC_FROM3, K::Edit, L"", 254, 98, 62, 14, kBox, {}},
            {IDC_TO3, K::Edit, L"", 330, 98, 62, 14, kBox, {}},
            {IDC_FROM4, K::Edit, L"", 254, 115, 62, 14, kBox, {}},
            {IDC_TO4, K::Edit, L"", 330, 115, 62, 14, kBox, {}},
            {IDC_FROM5, K::Edit, L"", 254, 132, 62, 14, kBox, {}},
            {IDC_TO5, K::Edit, L"", 330, 132, 62, 14, kBox, {}},
            {IDC_BUTTON_APPLY, K::PushButton, L"Apply", 254, 154, 41, 11, WS_TABSTOP, {}},
            {IDC_BUTTON_DEFAULT, K::PushButton, L"Default", 302, 154, 41, 11, WS_TABSTOP, {}},
            {IDC_BUTTON_CLEAR, K::PushButton, L"Clear", 350, 154, 41, 11, WS_TABSTOP, {}},
            {IDOK, K::DefPushButton, L"OK", 141, 226, 50, 16, WS_TABSTOP, {}},
            {IDCANCEL, K::PushButton, L"Cancel", 221, 226, 50, 16, WS_TABSTOP, {}},
            {IDC_COMBO_CALENDAR, K::ComboBox, L"", 76, 15, 142, 53, kSortedDropDown, {}},
            {IDC_BUTTON_NEW, K::PushButton, L"New ...", 254, 15, 62, 13, 0, {}},
            {IDC_COMBO_MONTH, K::ComboBox, L"", 84, 47, 75, 62, kDropDown, {}},
            {IDC_COMBO_YEAR, K::ComboBox, L"", 164, 47, 54, 62, kSortedDropDown, {L" "}},
            {IDC_STATIC, K::GroupBox, L"Select a calendar", 7, 5, 400, 28, 0, {}},
            {IDC_STATIC,
             K::GroupBox,
             L"Choose available working times for selected dates",
             236,
             39,
             171,
             133,
             0,
             {}},
            {IDC_STATIC, K::GroupBox, L"Legend", 236, 172, 171, 48, 0, {}},
            {IDC_STATIC, K::Static, L"From:", 254, 51, 62, 13, WS_GROUP, {}},
            {IDC_STATIC, K::Static, L"To:", 330, 51, 62, 13, WS_GROUP, {}},
            {IDC_STATIC, K::GroupBox, L"Select Dates", 7, 39, 222, 181, 0, {}},
            MonthScrollBarItem(IDC_SCROLL_MONTH),
            {IDC_LEGEND_WORKING, K::Static, L"", 254, 183, 19, 14, kSwatch, {}},
            {IDC_LEGEND_NONWORKING, K::Static, L"", 330, 183, 19, 14, kSwatch, {}},
            {IDC_LEGEND_EXCEPTION, K::Static, L"", 254, 200, 19, 14, kSwatch, {}},
            {IDC_STATIC, K::Static, L"Working", 275, 182, 34, 10, WS_GROUP, {}},
            {IDC_STATIC, K::Static, L"Non-working", 350, 183, 42, 11, WS_GROUP, {}},
            {IDC_STATIC, K::Static, L"Exception", 275, 200, 34, 10, WS_GROUP, {}},
            // The row labels come after the boxes in the template (and so in the tab order);
            // each is tied to its row's From box, which its mnemonic (Alt+1 .. Alt+5) reaches.
            {IDC_STATIC, K::Static, L"&1", 243, 64, 11, 13, WS_GROUP, {}, IDC_FROM1},
            {IDC_STATIC, K::Static, L"&2", 243, 81, 11, 13, WS_GROUP, {}, IDC_FROM2},
            {IDC_STATIC, K::Static, L"&3", 243, 98, 11, 13, WS_GROUP, {}, IDC_FROM3},
            {IDC_STATIC, K::Static, L"&4", 243, 115, 11, 13, WS_GROUP, {}, IDC_FROM4},
            {IDC_STATIC, K::Static, L"&5", 243, 132, 11, 13, WS_GROUP, {}, IDC_FROM5},
            {IDC_BUTTON_DELETE, K::PushButton, L"Delete", 330, 15, 62, 13, 0, {}},
        }};
}

// OK stands first because the first tab stop gets the focus when the dialog opens; putting the
// name box before it would change that. The two radio buttons follow each other with no WS_GROUP
// between them, so checking one clears the other. The height of a drop-down list includes its
// opened part: the list of calendars runs from 56 to 121 although the dialog is just 78 high.
DialogTemplate NewCalendarTemplate() {
    return DialogTemplate{
        IDD_NEW_CALENDAR,
        L"New Calendar",
        288,
        78,
        8,
        L"MS Sans Serif",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            {IDOK, K::DefPushButton, L"OK", 234, 4, 50, 14, WS_TABSTOP, {}},
            {IDCANCEL, K::PushButton, L"Cancel", 234, 26, 50, 14, WS_TABSTOP, {}},
            {IDC_EDIT_NAME,
             K::Edit,
             L"",
             36,
             14,
             178,
             15,
             WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
             {}},
            {IDC_STATIC, K::GroupBox, L"Name", 4, 4, 220, 29, 0, {}},
            {IDC_STATIC, K::GroupBox, L"Based on", 4, 33, 220, 40, 0, {}},
            {IDC_RADIO_BLANK, K::AutoRadioButton, L"New Blank Calendar", 36, 41, 118, 12, 0, {}},
            {IDC_RADIO_COPY, K::AutoRadioButton, L"Copy of", 36, 53, 46, 15, 0, {}},
            {IDC_COMBO_COPY_FROM,
             K::ComboBox,
             L"",
             81,
             56,
             133,
             65,
             kSortedDropDown | WS_TABSTOP,
             {}},
        }};
}

// The WS_GROUP statics split the radio buttons into three sets: the two months, "the" and "every",
// and all four "is" and "is not" buttons. Clicking one of those four therefore clears the other
// three, while the dialog needs two checked, one in each row; that is why CDialogHoliday keeps the
// wanted states in fields of its own and restores them by timer. A WS_GROUP added among them would
// change which buttons clear each other.
DialogTemplate HolidayTemplate() {
    constexpr DWORD kList = kDropDown | WS_TABSTOP;
    // A list position can't be turned into a day by adding one: "11 th" is at index 10, but "..."
    // takes index 11 and "30 th" is at 12.
    return DialogTemplate{
        IDD_HOLIDAY,
        L"Holiday/Cyclic Event Dialog  ----- MOCKUP !!!",
        369,
        154,
        8,
        L"MS Sans Serif",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            {IDOK, K::DefPushButton, L"OK", 253, 26, 50, 14, WS_TABSTOP, {}},
            {IDCANCEL, K::PushButton, L"Cancel", 310, 26, 50, 14, WS_TABSTOP, {}},
            {IDC_STATIC,
             K::Static,
             L"Define  a new holiday or cyclic event which happens",
             12,
             7,
             353,
             12,
             WS_GROUP,
             {}},
            {IDC_STATIC, K::GroupBox, L"every", 7, 23, 230, 29, 0, {}},
            {IDC_RADIO_EVERY_MONTH, K::AutoRadioButton, L"month", 12, 33, 45, 14, 0, {}},
            {IDC_RADIO_CHOSEN_MONTH, K::AutoRadioButton, L"", 132, 33, 13, 14, 0, {}},
            {IDC_COMBO_MONTH_OF_YEAR,
             K::ComboBox,
             L"",
             145,
             33,
             49,
             64,
             kList,
             {L"January", L"February", L"March", L"April", L"etc."}},
            {IDC_STATIC, K::GroupBox, L"", 96, 68, 269, 24, 0, {}},
            {IDC_COMBO_DAY_OF_MONTH,
             K::ComboBox,
             L"",
             133,
             76,
             41,
             53,
             kList,
             {L"1 st", L"2 nd", L"3 rd", L"4 th", L"5 th", L"6 th", L"7 th", L"8 th", L"9 th",
              L"10 th", L"11 th", L"...", L"30 th", L"31 st"}},
            {IDC_STATIC_DAY_OF_THE_MONTH,
             K::CenteredStatic,
             L"day of the month",
             242,
             76,
             80,
             11,
             WS_GROUP | SS_CENTER,
             {}},
            {IDC_STATIC, K::GroupBox, L"", 96, 114, 141, 35, 0, {}},
            {IDC_RADIO_THE_WEEKDAY, K::AutoRadioButton, L"the", 102, 121, 26, 13, 0, {}},
            {IDC_RADIO_EVERY_WEEKDAY, K::AutoRadioButton, L"every", 102, 134, 31, 10, 0, {}},
            {IDC_COMBO_WEEKDAY,
             K::ComboBox,
             L"",
             253,
             121,
             53,
             50,
             kList,
             {L"Sunday", L"Moday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"}},
            {IDC_COMBO_WEEKDAY_NUMBER,
             K::ComboBox,
             L"",
             133,
             121,
             41,
             46,
             kList,
             {L"1 st", L"2 nd", L"3 rd", L"4 th", L"5 th"}},
            {IDC_CHECK_DAY_TO_LAST, K::AutoCheckBox, L"to last", 188, 76, 34, 11, WS_TABSTOP, {}},
            {IDC_CHECK_WEEKDAY_TO_LAST,
             K::AutoCheckBox,
             L"to last",
             188,
             121,
             36,
             13,
             WS_TABSTOP,
             {}},
            {IDC_STATIC, K::GroupBox, L"", 242, 114, 123, 35, 0, {}},
            {IDC_STATIC_OF_THE_MONTH, K::Static, L"of the month", 316, 121, 43, 8, WS_GROUP, {}},
            {IDC_STATIC, K::Static, L"on a day which ", 7, 58, 87, 10, WS_GROUP, {}},
            {IDC_STATIC_THE, K::Static, L"the", 102, 76, 17, 11, WS_GROUP, {}},
            {IDC_STATIC, K::GroupBox, L"", 7, 68, 81, 24, 0, {}},
            {IDC_RADIO_DAY_IS, K::AutoRadioButton, L"is", 12, 76, 28, 11, 0, {}},
            {IDC_RADIO_WEEKDAY_IS, K::AutoRadioButton, L"is", 12, 121, 28, 13, 0, {}},
            {IDC_RADIO_DAY_IS_NOT, K::AutoRadioButton, L"is not", 40, 76, 43, 11, 0, {}},
            {IDC_STATIC, K::GroupBox, L"", 7, 114, 81, 35, 0, {}},
            {IDC_CHECK_AND, K::AutoCheckBox, L"and", 13, 100, 33, 10, WS_TABSTOP, {}},
            {IDC_RADIO_WEEKDAY_IS_NOT, K::AutoRadioButton, L"is not", 40, 123, 39, 11, 0, {}},
        }};
}

}  // namespace workcal
