// CDC: a device context that keeps what a GDI device context keeps (mapping mode and origins,
// the selected pen, brush, font and bitmap, background mode and colour, text colour, brush
// origin, clip) and draws with Windows' rasterisation rules through Cairo:
//   CreateImage       a screen-like context over an image (GetPixel, SavePng)
//   CreateCompatibleDC a memory context, drawing into the CBitmap selected into it
//   CreatePrinter     a printer context writing a PDF file (IsPrinting() is true)
//   CMetaFileDC::CreateSvg  a metafile context writing an SVG file
// Coordinates are logical; LPtoDP maps them to device pixels, rounding half up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Win32Types.h"
#include "platform/gdi/CairoSurface.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Raster.h"

namespace workcal {

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_ANISOTROPIC = 8;
// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// DrawText formats.
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
// Clip results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

}  // namespace workcal

struct _cairo;
struct _cairo_surface;

namespace workcal {

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // --- Making and ending the context ---
    BOOL CreateImage(int width, int height, int dpi = 96);
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreatePrinter(const CString& pdfPath, int width, int height, int dpi = 96);
    // Ends the context; a PDF or SVG file is complete afterwards. FALSE when the context was
    // not made, or when its file could not be written (GetFileError says why).
    BOOL DeleteDC();
    bool IsCreated() const { return m_cr != nullptr; }
    BOOL IsPrinting() const { return m_printing ? TRUE : FALSE; }
    int GetDeviceDpi() const { return m_dpi; }
    // The drawing surface in device pixels.
    CSize GetDeviceSize() const { return CSize(m_width, m_height); }
    // The image of a screen or memory context as a PNG file; FALSE when it could not be
    // written (GetFileError says why).
    BOOL SavePng(const CString& path);
    // Why the file of this context (a printer's PDF, a metafile's SVG, the last SavePng) could
    // not be made or written, in the system's words; empty when it was written.
    CString GetFileError() const { return m_fileError; }

    // --- Mapping ---
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const { return m_windowOrg; }
    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    // Extents count in MM_ANISOTROPIC only.
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;

    // --- Objects and attributes ---
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int object);
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    CPoint SetBrushOrg(int x, int y);  // device pixels
    CPoint GetBrushOrg() const { return m_brushOrg; }
    // Narrows the clip to the rectangle (logical units, right and bottom left out).
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);

    // --- Drawing ---
    // Fills with the brush and outlines with the pen; the right and bottom device edges are
    // left out.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL Polyline(const POINT* points, int count);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position to the point, the point itself left out.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Fills the rectangle (right and bottom left out) with the brush; no outline.
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    // Returns the height of the text in logical units.
    int DrawText(const CString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const CString& text);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                DWORD rop);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

protected:
    // For contexts that print into an image (tests look at a print's pixels this way).
    void setPrinting(bool printing) { m_printing = printing; }
    // Starts drawing on `surface` of `width` x `height` device pixels; a PDF or SVG surface
    // is measured in points and scaled to pixels at `dpi`.
    void attach(CairoSurface surface, int width, int height, int dpi, bool vector);

private:
    struct DeviceRect {
        int x0, y0, x1, y1;  // pixels x0..x1-1, y0..y1-1
    };
    struct PenState {
        int style;
        int width;
        COLORREF color;
    };
    struct BrushState {
        CBrush::Kind kind;
        int hatch;
        COLORREF color;
    };
    class OutputFile;
    // Ends drawing; false when the PDF or SVG file could not be written.
    bool release();
    // Starts a PDF (`pdf`) or SVG surface writing into the file at `path`.
    BOOL createFileSurface(const CString& path, int width, int height, int dpi, bool pdf);
    void applyClip();
    int deviceX(int x) const;
    int deviceY(int y) const;
    int logicalX(int x) const;
    int logicalY(int y) const;
    DeviceRect toDevice(int left, int top, int right, int bottom) const;
    int penDeviceWidth() const;
    void fillDevice(const DeviceRect& r, const BrushState& brush);
    void fillPixels(const DeviceRect& r, COLORREF color);
    // Fills m_spans in the colour.
    void fillSpans(COLORREF color);
    // Strokes device points with the selected pen (the pixels of platform/gdi/Raster.h);
    // `lastPixel` false leaves a one-pixel pen's last point out.
    void strokeDevice(const std::vector<CPoint>& points, bool lastPixel);
    struct TextFont {
        struct _cairo_font_face* face = nullptr;  // referenced while cached
        double size = 0;                          // em size in device pixels
        int ascent = 0;
        int descent = 0;
        int antialias = 0;  // cairo_antialias_t
    };
    // The selected font's face and metrics in device pixels, measured once per font and
    // mapping.
    const TextFont& textFont();
    void dropTextFont();
    void SetSourceColor(COLORREF color);

    _cairo* m_cr = nullptr;
    CairoSurface m_surface;                // the surface m_cr draws on
    std::unique_ptr<OutputFile> m_output;  // the file a PDF or SVG surface writes into
    CString m_fileError;                   // why the last file could not be written
    bool m_vector = false;
    bool m_printing = false;
    // A PDF page loses a repeated mask pattern (the hatch is placed at the page origin and
    // clipped away), so a printer draws each hatch line pixel as a rectangle instead.
    bool m_hatchAsRectangles = false;
    int m_width = 0;
    int m_height = 0;
    int m_dpi = 96;

    int m_mapMode = MM_TEXT;
    CPoint m_windowOrg;
    CPoint m_viewportOrg;
    CSize m_windowExt{1, 1};
    CSize m_viewportExt{1, 1};

    CPen* m_pen;
    CBrush* m_brush;
    CFont* m_font;
    CBitmap* m_bitmap = nullptr;
    CBitmap m_defaultBitmap;  // a memory context's 1 x 1 bitmap
    // Copies of the selected objects' attributes: the objects may go away while selected.
    PenState m_penState{PS_SOLID, 0, RGB(0, 0, 0)};
    BrushState m_brushState{CBrush::Kind::solid, 0, RGB(255, 255, 255)};
    LOGFONTW m_fontState{};
    TextFont m_textFont;
    LOGFONTW m_textFontFor{};  // the font and y extents m_textFont was measured for
    int m_textFontExtents[2] = {0, 0};

    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    CPoint m_brushOrg;
    CPoint m_position;
    bool m_clipped = false;
    DeviceRect m_clip{0, 0, 0, 0};
    Raster::Spans m_spans;  // the pixels of the stroke being drawn, kept to reuse its memory

    friend class CMetaFileDC;
};

// A metafile context: records the drawing as an SVG file.
class CMetaFileDC : public CDC {
    DECLARE_DYNAMIC(CMetaFileDC)

public:
    BOOL CreateSvg(const CString& path, int width, int height, int dpi = 96);
};

}  // namespace workcal
