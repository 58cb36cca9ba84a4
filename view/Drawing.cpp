// The month view of the current calendar: seven weekday header boxes over the 6 x 7 grid of day
// cells, and the legend swatches. Every GDI object is made for one call and the device context
// is left as it was found (DrawLegend's exception swatch alone leaves the background white):
// each change goes through a scoped selector or setter that undoes it at the end of its block.
#include <array>

#include "platform/Color.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/ScopedSelect.h"
#include "service/Calendar.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

const std::array<const wchar_t*, 7> kHeaderLabels = {L"S", L"M", L"T", L"W", L"Th", L"F", L"S"};

// The box shrunk by one device pixel on every side, in logical units.
CRect OnePixelInside(CDC* dc, const CRect& rect) {
    CRect inner(rect);
    dc->LPtoDP(&inner);
    inner.InflateRect(-1, -1);
    dc->DPtoLP(&inner);
    return inner;
}

void drawFlatBox(CDC* dc, const CRect& rect) {
    CBrush brush(kWhite);
    CPen pen(PS_SOLID, 1, kGrey);
    ScopedSelect<CBrush> useBrush(dc, &brush);
    ScopedSelect<CPen> usePen(dc, &pen);
    dc->Rectangle(&rect);
}

// A push-button box: face fill, outline, outer left and top edges in the face colour again, and
// the inner left and top edges. Raised: shadow outline, highlight inner edges; sunken: the
// other way round.
void drawButtonBox(CDC* dc, const CRect& rect, bool sunken) {
    CBrush brush(GetSysColor(COLOR_BTNFACE));
    CPen face(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    ScopedSelect<CBrush> useBrush(dc, &brush);
    ScopedSelect<CPen> usePen(dc, sunken ? &highlight : &shadow);
    dc->Rectangle(&rect);

    usePen.Select(&face);
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);

    CRect inner(rect);
    if (dc->IsKindOf(RUNTIME_CLASS(CMetaFileDC))) {
        inner.InflateRect(-20, -20);  // a metafile has no pixels to count in
    } else {
        inner = OnePixelInside(dc, rect);
    }
    usePen.Select(sunken ? &shadow : &highlight);
    dc->MoveTo(inner.left, inner.bottom);
    dc->LineTo(inner.left, inner.top);
    dc->LineTo(inner.right, inner.top);
}

void drawRaisedBox(CDC* dc, const CRect& rect) {
    drawButtonBox(dc, rect, false);
}
void drawSunkenBox(CDC* dc, const CRect& rect) {
    drawButtonBox(dc, rect, true);
}

void drawHeaderBox(CDC* dc, const CRect& rect, bool pressed) {
    if (dc->IsPrinting()) {
        drawFlatBox(dc, rect);
    } else if (pressed) {
        drawSunkenBox(dc, rect);
    } else {
        drawRaisedBox(dc, rect);
    }
}

// A calendar with no dates, drawn when there is no current calendar.
CSingleCalendar& EmptyCalendar() {
    static CSingleCalendar empty;
    return empty;
}

}  // namespace

void CCalendar::Draw(CDC* dc, const CRect& rect) {
    CFont font;
    font.CreateFontIndirect(&m_font);
    ScopedSelect<CFont> useFont(dc, &font);
    drawDays(dc, rect);
    drawGrid(dc, rect);
}

void CCalendar::drawDays(CDC* dc, const CRect& rect) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    CSingleCalendar& shown = calendar != nullptr ? *calendar : EmptyCalendar();

    ScopedBkMode transparent(dc, TRANSPARENT);
    for (int k = 0; k < MonthGrid::kColumns; ++k) {
        const CRect box = MonthGrid::HeaderBox(rect, k);
        drawHeaderBox(dc, box, shown.GetDay(k).IsSelected());
        CRect text(box);
        dc->DrawText(kHeaderLabels[static_cast<size_t>(k)], &text, DT_CENTER);
    }
}

void CCalendar::drawGrid(CDC* dc, const CRect& rect) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    CSingleCalendar& shown = calendar != nullptr ? *calendar : EmptyCalendar();

    // Row by row, left to right: a later cell paints over what an earlier one drew into it.
    for (int row = 0; row < MonthGrid::kRows; ++row) {
        for (int column = 0; column < MonthGrid::kColumns; ++column) {
            const int i = row * MonthGrid::kColumns + column;
            CRect cell = MonthGrid::CellBox(rect, i);
            CGridCell& c = shown.Grid(i);
            const bool valid = c.GetDayOfMonth() > 0;
            // A selected weekday header makes its whole column look selected.
            const bool selected = (valid && c.IsSelected()) || shown.GetDay(column).IsSelected();
            const bool current = selected && m_focus && i == m_currentItem;
            drawGridCell(dc, cell, c.GetText(), valid, selected, current, c.m_exception,
                         c.m_working);
        }
    }
}

void CCalendar::drawGridCell(CDC* dc, CRect& rect, const CString& label, bool valid, bool selected,
                             bool current, bool exception, bool working) {
    ScopedBkMode mode(dc, OPAQUE);
    ScopedBkColor background(dc, kWhite);
    ScopedTextColor textColor(dc, kBlack);

    CPen border(PS_SOLID, 1, kGrey);
    CPen frame(PS_SOLID, 100, kBlack);  // 1 mm under MM_HIMETRIC

    // The fill: the current item is drawn in the colours of an unselected cell.
    CBrush brush;
    COLORREF text = kBlack;
    if (!selected || current) {
        if (working && exception) {
            brush.CreateHatchBrush(HS_BDIAGONAL, kGrey);
            background.Set(kWhite);
        } else if (working) {
            brush.CreateSolidBrush(kWhite);
        } else if (!valid) {
            brush.CreateSolidBrush(kGrey);
        } else if (!exception) {
            brush.CreateSolidBrush(kSilver);
        } else {
            brush.CreateHatchBrush(HS_BDIAGONAL, kGrey);
            background.Set(kSilver);
        }
    } else {
        const COLORREF base = working ? kBlack : valid ? RGB(48, 48, 48) : RGB(24, 24, 24);
        if (exception) {
            brush.CreateHatchBrush(HS_BDIAGONAL, kGrey);
            background.Set(base);
        } else {
            brush.CreateSolidBrush(base);
        }
        text = kWhite;
    }

    ScopedSelect<CPen> usePen(dc, &border);
    ScopedSelect<CBrush> useBrush(dc, &brush);
    dc->Rectangle(&rect);

    if (current) {
        const CRect inner = OnePixelInside(dc, rect);
        const POINT outline[5] = {{inner.left, inner.top},
                                  {inner.right, inner.top},
                                  {inner.right, inner.bottom},
                                  {inner.left, inner.bottom},
                                  {inner.left, inner.top}};
        usePen.Select(&frame);
        dc->Polyline(outline, 5);
    }

    mode.Set(TRANSPARENT);
    textColor.Set(text);
    CRect textRect(rect);
    dc->DrawText(label, &textRect, DT_CENTER);
}

void CCalendar::DrawLegend(CDC* dc, const CRect& rect, DataCalendar::LegendType type) {
    CPen pen;
    CBrush brush;
    switch (type) {
        case DataCalendar::LegendWorking:
            pen.CreatePen(PS_SOLID, 0, kWhite);
            brush.CreateSolidBrush(kWhite);
            break;
        case DataCalendar::LegendNonWorking:
            pen.CreatePen(PS_SOLID, 0, kSilver);
            brush.CreateSolidBrush(kSilver);
            break;
        case DataCalendar::LegendException:
            pen.CreatePen(PS_SOLID, 0, kWhite);
            brush.CreateHatchBrush(HS_BDIAGONAL, kGrey);
            dc->SetBkColor(kWhite);  // left so: the hatch's gaps
            break;
        default:
            dc->Rectangle(&rect);  // with what the context has selected
            return;
    }
    ScopedSelect<CBrush> useBrush(dc, &brush);
    ScopedSelect<CPen> usePen(dc, &pen);
    dc->Rectangle(&rect);
}

}  // namespace workcal
