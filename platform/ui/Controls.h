// The dialog controls: statics, edit boxes, buttons, combo boxes and scroll bars, each a CWnd
// over its Qt widget with the platform's rules where Qt's differ:
//   CStatic     text, centred text, a group box's frame and title, or owner painting (a class
//               that handles WM_PAINT draws it); SS_SUNKEN and WS_BORDER each put a one-pixel
//               frame around the client area; only SS_NOTIFY statics are meant for mouse input.
//   CEdit       one line of text, scrolled sideways as the caret moves; WS_BORDER frames it.
//   CButton     push buttons and the default push button; automatic check boxes; automatic
//               radio buttons, grouped by WS_GROUP runs in template order (a click checks the
//               button and clears the others of its run). BN_CLICKED on a click or a key press.
//   CComboBox   a drop-down list. A filled list starts with no selection; GetCurSel is CB_ERR
//               without one and GetItemData(CB_ERR) is CB_ERR. With CBS_SORT, AddString inserts
//               in case-insensitive order (the order SortedListOrder gives), after the items
//               that compare equal, in O(log n) comparisons (one when the text sorts last);
//               InsertString keeps the index it is given.
//               CBN_SELCHANGE on a choice in the list, CBN_CLOSEUP when the list closes.
//   CScrollBar  arrows, page areas and thumb drags arrive at the parent as WM_VSCROLL with
//               SB_LINEUP/SB_LINEDOWN/SB_PAGEUP/SB_PAGEDOWN/SB_TOP/SB_BOTTOM, SB_THUMBTRACK with
//               the position under the thumb, SB_THUMBPOSITION on release and SB_ENDSCROLL; the
//               thumb moves only when a handler sets the position.
// SetCurSel, SetCheck and SetScrollPos notify no one.
#pragma once

#include <vector>

#include "platform/ui/Wnd.h"

namespace workcal {

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    CStatic() = default;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    CEdit() = default;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    CButton() = default;
    int GetCheck() const;  // BST_CHECKED or BST_UNCHECKED
    void SetCheck(int check);
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    CComboBox() = default;
    int GetCount() const;
    int GetCurSel() const;
    // Selects item `index`; -1 or an index past the end clears the selection and gives CB_ERR.
    int SetCurSel(int index);
    // The index of the new item; CB_ERR for an index past the end (-1 appends).
    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    int DeleteString(UINT index);
    void ResetContent();
    DWORD_PTR GetItemData(int index) const;  // CB_ERR for no such item
    int SetItemData(int index, DWORD_PTR data);
    void GetLBText(int index, CString& text) const;
    // Opens or closes the drop-down list.
    void ShowDropDown(BOOL show = TRUE);
};

// The positions of `texts` in the order a sorted list gives them, those that compare equal in
// their order in `texts`: added one after the other in this order, each goes in last.
std::vector<size_t> SortedListOrder(const std::vector<CString>& texts);

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)

public:
    CScrollBar() = default;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    // Moves the thumb (kept within the range); returns the previous position.
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
};

}  // namespace workcal
