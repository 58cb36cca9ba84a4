#include "dialogs/TimeEdit.h"

#include <cwchar>

namespace workcal {

BEGIN_MESSAGE_MAP(CTimeEdit, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr short kFromColumn = 0;

COleDateTime NullTime() {
    COleDateTime time(0.0);
    time.SetStatus(COleDateTime::null);
    return time;
}

COleDateTime InvalidTime(const COleDateTime& time) {
    COleDateTime invalid(time);
    invalid.SetStatus(COleDateTime::invalid);
    return invalid;
}

}  // namespace

// m_column is set only by Init: a box is always initialised before it is used.
CTimeEdit::CTimeEdit() : m_calendar(nullptr), m_row(-1), m_column(kFromColumn) {}

CTimeEdit::~CTimeEdit() = default;

void CTimeEdit::Init(short row, short column, CCalendar* calendar) {
    m_row = row;
    m_column = column;
    m_calendar = calendar;
}

void CTimeEdit::UpdateText() {
    if (m_calendar == nullptr) {
        return;
    }
    const COleDateTime time = m_column == kFromColumn ? m_calendar->GetFromBoxTime(m_row)
                                                      : m_calendar->GetToBoxTime(m_row);
    const CString text =
        time.GetStatus() == COleDateTime::valid ? time.Format(0, LANG_USER_DEFAULT) : CString();
    CString shown;
    GetWindowText(shown);
    if (shown != text) {
        SetWindowText(text);
    }
}

bool CTimeEdit::HoldsUnparsedText() {
    if (m_calendar == nullptr) {
        return false;
    }
    const bool focus = m_column == kFromColumn ? m_calendar->IsFromBoxInFocus(m_row)
                                               : m_calendar->IsToBoxInFocus(m_row);
    if (!focus) {
        return false;
    }
    const COleDateTime time = m_column == kFromColumn ? m_calendar->GetFromBoxTime(m_row)
                                                      : m_calendar->GetToBoxTime(m_row);
    const CString stored =
        time.GetStatus() == COleDateTime::valid ? time.Format(0, LANG_USER_DEFAULT) : CString();
    CString shown;
    GetWindowText(shown);
    return shown != stored;
}

void CTimeEdit::OnSetFocus(CWnd* oldWnd) {
    CEdit::OnSetFocus(oldWnd);
    if (m_calendar == nullptr) {
        return;
    }
    if (m_column == kFromColumn) {
        m_calendar->SetFromBoxFocus(m_row, true);
    } else {
        m_calendar->SetToBoxFocus(m_row, true);
    }
}

void CTimeEdit::OnKillFocus(CWnd* newWnd) {
    CEdit::OnKillFocus(newWnd);
    if (m_calendar == nullptr) {
        return;
    }
    StoreTypedTime();
    if (m_column == kFromColumn) {
        m_calendar->SetFromBoxFocus(m_row, false);
    } else {
        m_calendar->SetToBoxFocus(m_row, false);
    }
}

void CTimeEdit::StoreTypedTime() {
    if (m_calendar == nullptr) {
        return;
    }
    COleDateTime result = NullTime();
    CString text;
    GetWindowText(text);
    ParseTime(result, text);
    SetWindowText(text);
    // Every outcome is stored: an error leaves an invalid time, an empty box a null one.
    if (m_column == kFromColumn) {
        m_calendar->SetFromBoxTime(m_row, result);
    } else {
        m_calendar->SetToBoxTime(m_row, result);
    }
}

void CTimeEdit::OnTimer(UINT_PTR id) {
    CEdit::OnTimer(id);
}

void CTimeEdit::OnDestroy() {
    CEdit::OnDestroy();
}

void CTimeEdit::NormalizeText(CString& text) {
    CString t = text;
    t.MakeUpper();
    CString suffix;
    if (const int p = t.Find(L'P'); p >= 0) {
        t = t.Left(p);
        suffix = L" PM";
    }
    if (const int a = t.Find(L'A'); a >= 0) {
        t = t.Left(a);
        suffix = L" AM";
    }
    if (t.Find(L':') < 0) {
        if (t.Find(L'.') < 0) {
            t += L":0";
        } else {
            // The leading numeric part, as the C library reads it.
            const double hours = std::wcstod(t.GetString(), nullptr);
            // Hours past the int range stay as typed: no time parses from them.
            if (hours > 0 && hours < 2147483648.0) {
                const int whole = static_cast<int>(hours);
                const int minutes = static_cast<int>((hours - whole) * 60);
                t.Format(L"%d:%d", whole, minutes);
            }
        }
    }
    text = t + suffix;
}

COleDateTime CTimeEdit::GetPreviousTime() {
    if (m_column == kFromColumn) {
        return m_row == 0 ? NullTime() : m_calendar->GetToBoxTime(m_row - 1);
    }
    return m_calendar->GetFromBoxTime(m_row);
}

void CTimeEdit::ParseTime(COleDateTime& result, CString& text) {
    COleDateTime midnight;
    midnight.ParseDateTime(L"12:00:00 AM", 0, LANG_USER_DEFAULT);
    COleDateTime noon;
    noon.ParseDateTime(L"12:00:00 PM", 0, LANG_USER_DEFAULT);
    if (text.IsEmpty()) {
        return;
    }
    NormalizeText(text);
    const COleDateTime previous = GetPreviousTime();
    if (!result.ParseDateTime(text, VAR_TIMEVALUEONLY, LANG_USER_DEFAULT)) {
        text = L"Invalid Time";  // the parse left the value invalid
        return;
    }
    const bool fromBox = m_column == kFromColumn;
    if (previous.GetStatus() == COleDateTime::invalid) {
        result = InvalidTime(result);
        text = L"Fix Previous Time";
        return;
    }
    if (previous.GetStatus() == COleDateTime::valid) {
        // The 12 hours are added at most once: afterwards the time is noon or later, and either
        // later than a previous time before noon, or no correction applies any more.
        for (;;) {
            if (fromBox && previous == midnight) {
                // A To time of 00:00 ends the day: nothing starts after it.
                result = InvalidTime(result);
                text = L"Past end of day";
                return;
            }
            if (result > previous) {
                break;
            }
            if (!fromBox && result == midnight) {
                break;  // the end of the day
            }
            if (previous < noon || result < noon) {
                result = result + COleDateTimeSpan(0, 12, 0, 0);
                continue;
            }
            if (!fromBox && result == noon) {
                result = midnight;  // 12 after an afternoon From time: the end of the day
                break;
            }
            result = InvalidTime(result);
            text = L"Not late enough";
            return;
        }
    }
    text = result.Format(0, LANG_USER_DEFAULT);
}

}  // namespace workcal
