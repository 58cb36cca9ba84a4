#include "view/GridPaint.h"

#include "platform/gdi/ScopedSelect.h"

namespace {

// Steps 4 and 5 of a paint: the background, then the calendar over the whole client area.
void PaintInto(CCalendar* calendar, CDC* target, const CRect& client) {
    CRect logical(client);
    target->DPtoLP(&logical);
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
    CDC memory;
    CBitmap bitmap;
    // A printer or a metafile is drawn into directly: an off-screen bitmap would turn the
    // drawing into pixels.
    const bool buffered = !dc->IsPrinting() && !dc->IsKindOf(RUNTIME_CLASS(CMetaFileDC)) &&
                          memory.CreateCompatibleDC(dc) &&
                          bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    if (!buffered) {
        PaintInto(calendar, dc, client);
        return;
    }
    {
        ScopedSelect<CBitmap> useBitmap(&memory, &bitmap);
        memory.SetMapMode(MM_HIMETRIC);
        memory.OffsetViewportOrg(-client.left, -client.top);
        // The hatch lines continue across the control as they would on the screen.
        memory.SetBrushOrg(client.left % 8, client.top % 8);
        CRect logical(client);
        memory.DPtoLP(&logical);
        memory.IntersectClipRect(&logical);
        PaintInto(calendar, &memory, client);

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
