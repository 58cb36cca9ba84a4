#include "view/GridPaint.h"

#include "platform/gdi/ScopedSelect.h"

namespace workcal {

namespace {

// The background, then the calendar over the whole client area (in logical units).
void PaintInto(CCalendar* calendar, CDC* target, const CRect& logical) {
    CBrush face(GetSysColor(COLOR_BTNFACE));
    face.UnrealizeObject();
    target->FillRect(&logical, &face);
    if (calendar != nullptr) {
        calendar->Draw(target, logical);
    }
}

}  // namespace

void PaintCalendarGrid(CCalendar* calendar, CDC* dc, const CRect& client) {
    const ScopedMapping keepMapping(dc);
    dc->SetMapMode(MM_HIMETRIC);
    // The client in the paint context's logical units. The memory context below maps the same
    // logical units to its bitmap, whose first pixel is the client's top-left corner, so the
    // picture lands on the client wherever it lies in the window.
    CRect logical(client);
    dc->DPtoLP(&logical);
    CDC memory;
    CBitmap bitmap;
    // A printer or a metafile is drawn into directly: an off-screen bitmap would turn the
    // drawing into pixels.
    const bool buffered = !dc->IsPrinting() && !dc->IsKindOf(RUNTIME_CLASS(CMetaFileDC)) &&
                          memory.CreateCompatibleDC(dc) &&
                          bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    if (!buffered) {
        PaintInto(calendar, dc, logical);
        return;
    }
    {
        ScopedSelect<CBitmap> useBitmap(&memory, &bitmap);
        memory.SetMapMode(MM_HIMETRIC);
        memory.OffsetViewportOrg(-client.left, -client.top);
        // The hatch pattern is anchored by the client's position, modulo its 8 pixels.
        memory.SetBrushOrg(client.left % 8, client.top % 8);
        memory.IntersectClipRect(&logical);
        PaintInto(calendar, &memory, logical);

        memory.SetViewportOrg(0, 0);
        memory.SetWindowOrg(0, 0);
        memory.SetMapMode(MM_TEXT);
        dc->SetViewportOrg(0, 0);
        dc->SetWindowOrg(0, 0);
        dc->SetMapMode(MM_TEXT);
        dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &memory, 0, 0,
                   SRCCOPY);
    }
    memory.DeleteDC();
}

}  // namespace workcal
