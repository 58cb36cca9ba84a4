// Device contexts over a window's client area, in device pixels at 96 dpi:
//   CPaintDC   made in a WM_PAINT handler; it starts on the erased background (the button-face
//              colour) and, when it ends, shows what was drawn in the window's client area.
//   CClientDC  for measuring and converting coordinates outside painting (a mouse point to
//              logical units); what is drawn through it stays in its own image and is not shown:
//              the window shows what its WM_PAINT draws.
// Both draw into a Cairo ARGB32 image that the window shows as a QImage over the same memory.
// On a screen whose device pixel ratio is not 1 the image keeps its 96-dpi pixels and Qt scales
// it by the ratio (without smoothing), so the drawing keeps the platform's pixel geometry.
#pragma once

#include "platform/gdi/CairoSurface.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Wnd.h"

namespace workcal {

class CWindowImageDC : public CDC {
public:
    ~CWindowImageDC() override;
    CWindowImageDC(const CWindowImageDC&) = delete;
    CWindowImageDC& operator=(const CWindowImageDC&) = delete;

protected:
    explicit CWindowImageDC(CWnd* wnd);
    // The image's pixels, flushed, as a surface the caller does not own.
    _cairo_surface* image() const { return m_image.get(); }
    CWnd* m_wnd;

private:
    CairoSurface m_image;  // the pixels the window shows
};

class CPaintDC : public CWindowImageDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};

class CClientDC : public CWindowImageDC {
public:
    explicit CClientDC(CWnd* wnd) : CWindowImageDC(wnd) {}
};

}  // namespace workcal
