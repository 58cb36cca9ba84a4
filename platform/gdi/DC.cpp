#include "platform/gdi/DC.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CMetaFileDC, CDC)

namespace {

void SetSource(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) {
        --q;
    }
    return q;
}

// round-half-up of value * num / den, exactly: floor((2 * value * num + den) / (2 * den)).
int Scale(int value, int num, int den) {
    std::int64_t n = 2 * static_cast<std::int64_t>(value) * num + den;
    std::int64_t d = 2 * static_cast<std::int64_t>(den);
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return static_cast<int>(FloorDiv(n, d));
}

// The 8 x 8 hatch patterns, as masks: pixel (x, y) of the pattern is the hatch colour when set.
bool HatchPixel(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return (x + y) % 8 == 7;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || (x + y) % 8 == 7;
        default:
            return false;
    }
}

// One mask per hatch style, made once and kept for the life of the program.
cairo_pattern_t* HatchPattern(int hatch) {
    static cairo_pattern_t* patterns[HS_DIAGCROSS + 1] = {};
    if (patterns[hatch] == nullptr) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
        cairo_surface_flush(mask);
        unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                data[y * stride + x] = HatchPixel(hatch, x, y) ? 255 : 0;
            }
        }
        cairo_surface_mark_dirty(mask);
        patterns[hatch] = cairo_pattern_create_for_surface(mask);
        cairo_surface_destroy(mask);
        cairo_pattern_set_extend(patterns[hatch], CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(patterns[hatch], CAIRO_FILTER_NEAREST);
    }
    return patterns[hatch];
}

}  // namespace

// --- Making and ending the context ---

CDC::CDC()
    : m_pen(CPen::FromStock(BLACK_PEN)),
      m_brush(CBrush::FromStock(WHITE_BRUSH)),
      m_font(CFont::FromStock(SYSTEM_FONT)),
      m_fontState(m_font->Log()) {}

CDC::~CDC() {
    release();
}

void CDC::attach(cairo_surface_t* surface, int width, int height, int dpi, bool vector) {
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
    }
    if (m_surface != nullptr && m_surface != surface) {
        cairo_surface_destroy(m_surface);
        m_surface = cairo_surface_reference(surface);
    } else if (m_surface == nullptr) {
        m_surface = cairo_surface_reference(surface);
    }
    m_cr = cairo_create(surface);
    m_width = width;
    m_height = height;
    m_dpi = dpi;
    m_vector = vector;
    if (vector) {
        cairo_scale(m_cr, 72.0 / dpi, 72.0 / dpi);  // draw in device pixels
    }
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    applyClip();
}

BOOL CDC::CreateImage(int width, int height, int dpi) {
    if (m_cr != nullptr || width <= 0 || height <= 0 || dpi <= 0) {
        return FALSE;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return FALSE;
    }
    attach(surface, width, height, dpi, false);
    cairo_surface_destroy(surface);
    // A new screen shows white.
    fillPixels({0, 0, width, height}, RGB(255, 255, 255));
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_cr != nullptr || !m_defaultBitmap.CreateCompatibleBitmap(this, 1, 1)) {
        return FALSE;
    }
    m_bitmap = &m_defaultBitmap;
    attach(m_defaultBitmap.Surface(), 1, 1, dc != nullptr ? dc->m_dpi : 96, false);
    return TRUE;
}

BOOL CDC::CreatePrinter(const CString& pdfPath, int width, int height, int dpi) {
    if (m_cr != nullptr || width <= 0 || height <= 0) {
        return FALSE;
    }
    cairo_surface_t* surface = cairo_pdf_surface_create(Utf8FromCString(pdfPath).c_str(),
                                                        width * 72.0 / dpi, height * 72.0 / dpi);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return FALSE;
    }
    attach(surface, width, height, dpi, true);
    cairo_surface_destroy(surface);
    m_printing = true;
    return TRUE;
}

BOOL CMetaFileDC::CreateSvg(const CString& path, int width, int height, int dpi) {
    if (m_cr != nullptr || width <= 0 || height <= 0) {
        return FALSE;
    }
    cairo_surface_t* surface = cairo_svg_surface_create(Utf8FromCString(path).c_str(),
                                                        width * 72.0 / dpi, height * 72.0 / dpi);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return FALSE;
    }
    attach(surface, width, height, dpi, true);
    cairo_surface_destroy(surface);
    return TRUE;
}

void CDC::release() {
    dropTextFont();
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
    if (m_surface != nullptr) {
        if (m_vector) {
            cairo_surface_finish(m_surface);  // writes out the PDF or SVG file
        }
        cairo_surface_destroy(m_surface);  // a bitmap's image lives on in its CBitmap
        m_surface = nullptr;
    }
    m_bitmap = nullptr;
}

BOOL CDC::DeleteDC() {
    if (m_cr == nullptr) {
        return FALSE;
    }
    // A memory context's bitmap lives on in its CBitmap: only the context ends.
    if (m_bitmap != nullptr && m_bitmap != &m_defaultBitmap) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        m_bitmap = nullptr;
    } else {
        release();
    }
    m_defaultBitmap.DeleteObject();
    return TRUE;
}

BOOL CDC::SavePng(const CString& path) {
    if (m_cr == nullptr || m_vector) {
        return FALSE;
    }
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, Utf8FromCString(path).c_str()) ==
                   CAIRO_STATUS_SUCCESS
               ? TRUE
               : FALSE;
}

// --- Mapping ---

int CDC::SetMapMode(int mode) {
    const int previous = m_mapMode;
    m_mapMode = mode;
    if (mode == MM_TEXT) {
        m_windowExt = CSize(1, 1);
        m_viewportExt = CSize(1, 1);
    } else if (mode == MM_HIMETRIC) {
        // Hundredths of a millimetre, y up.
        m_windowExt = CSize(2540, 2540);
        m_viewportExt = CSize(m_dpi, -m_dpi);
    }
    return previous;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    const CPoint previous = m_windowOrg;
    m_windowOrg = CPoint(x, y);
    return previous;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const CPoint previous = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    return SetViewportOrg(m_viewportOrg.x + dx, m_viewportOrg.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy) {
    const CSize previous = m_windowExt;
    if (m_mapMode == MM_ANISOTROPIC && cx != 0 && cy != 0) {
        m_windowExt = CSize(cx, cy);
    }
    return previous;
}

CSize CDC::SetViewportExt(int cx, int cy) {
    const CSize previous = m_viewportExt;
    if (m_mapMode == MM_ANISOTROPIC && cx != 0 && cy != 0) {
        m_viewportExt = CSize(cx, cy);
    }
    return previous;
}

int CDC::deviceX(int x) const {
    return Scale(x - m_windowOrg.x, m_viewportExt.cx, m_windowExt.cx) + m_viewportOrg.x;
}
int CDC::deviceY(int y) const {
    return Scale(y - m_windowOrg.y, m_viewportExt.cy, m_windowExt.cy) + m_viewportOrg.y;
}
int CDC::logicalX(int x) const {
    return Scale(x - m_viewportOrg.x, m_windowExt.cx, m_viewportExt.cx) + m_windowOrg.x;
}
int CDC::logicalY(int y) const {
    return Scale(y - m_viewportOrg.y, m_windowExt.cy, m_viewportExt.cy) + m_windowOrg.y;
}

void CDC::LPtoDP(POINT* points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i] = {deviceX(points[i].x), deviceY(points[i].y)};
    }
}
void CDC::LPtoDP(RECT* rect) const {
    *rect = {deviceX(rect->left), deviceY(rect->top), deviceX(rect->right), deviceY(rect->bottom)};
}
void CDC::DPtoLP(POINT* points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i] = {logicalX(points[i].x), logicalY(points[i].y)};
    }
}
void CDC::DPtoLP(RECT* rect) const {
    *rect = {logicalX(rect->left), logicalY(rect->top), logicalX(rect->right),
             logicalY(rect->bottom)};
}

CDC::DeviceRect CDC::toDevice(int left, int top, int right, int bottom) const {
    int x0 = deviceX(left);
    int y0 = deviceY(top);
    int x1 = deviceX(right);
    int y1 = deviceY(bottom);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// --- Objects and attributes ---

CPen* CDC::SelectObject(CPen* pen) {
    if (pen == nullptr) {
        return nullptr;
    }
    CPen* previous = m_pen;
    m_pen = pen;
    m_penState = {pen->Style(), pen->Width(), pen->Color()};
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (brush == nullptr) {
        return nullptr;
    }
    CBrush* previous = m_brush;
    m_brush = brush;
    m_brushState = {brush->GetKind(), brush->Hatch(), brush->Color()};
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    if (font == nullptr) {
        return nullptr;
    }
    CFont* previous = m_font;
    m_font = font;
    m_fontState = font->Log();
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->Surface() == nullptr || m_bitmap == nullptr) {
        return nullptr;  // only a memory context takes a bitmap
    }
    CBitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    attach(bitmap->Surface(), bitmap->Width(), bitmap->Height(), m_dpi, false);
    return previous;
}

CGdiObject* CDC::SelectStockObject(int object) {
    switch (object) {
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            return SelectObject(CPen::FromStock(object));
        case WHITE_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
            return SelectObject(CBrush::FromStock(object));
        default:
            return SelectObject(CFont::FromStock(object));
    }
}

int CDC::SetBkMode(int mode) {
    const int previous = m_bkMode;
    if (mode == OPAQUE || mode == TRANSPARENT) {
        m_bkMode = mode;
    }
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF previous = m_bkColor;
    m_bkColor = color;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

CPoint CDC::SetBrushOrg(int x, int y) {
    const CPoint previous = m_brushOrg;
    m_brushOrg = CPoint(x, y);
    return previous;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    const DeviceRect r = toDevice(left, top, right, bottom);
    if (!m_clipped) {
        m_clip = r;
        m_clipped = true;
    } else {
        m_clip = {std::max(m_clip.x0, r.x0), std::max(m_clip.y0, r.y0), std::min(m_clip.x1, r.x1),
                  std::min(m_clip.y1, r.y1)};
    }
    applyClip();
    return m_clip.x0 < m_clip.x1 && m_clip.y0 < m_clip.y1 ? SIMPLEREGION : NULLREGION;
}

int CDC::IntersectClipRect(const RECT* rect) {
    return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

void CDC::applyClip() {
    if (m_cr == nullptr) {
        return;
    }
    cairo_reset_clip(m_cr);
    if (m_clipped) {
        cairo_rectangle(m_cr, m_clip.x0, m_clip.y0, std::max(0, m_clip.x1 - m_clip.x0),
                        std::max(0, m_clip.y1 - m_clip.y0));
        cairo_clip(m_cr);
    }
}

// --- Drawing ---

void CDC::SetSourceColor(COLORREF color) {
    SetSource(m_cr, color);
}

void CDC::fillPixels(const DeviceRect& r, COLORREF color) {
    if (m_cr == nullptr || r.x1 <= r.x0 || r.y1 <= r.y0) {
        return;
    }
    SetSource(m_cr, color);
    cairo_rectangle(m_cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    cairo_fill(m_cr);
}

void CDC::fillDevice(const DeviceRect& r, const BrushState& brush) {
    if (m_cr == nullptr || r.x1 <= r.x0 || r.y1 <= r.y0) {
        return;
    }
    switch (brush.kind) {
        case CBrush::Kind::hollow:
            return;
        case CBrush::Kind::solid:
            fillPixels(r, brush.color);
            return;
        case CBrush::Kind::hatch: {
            // The pattern is anchored at the brush origin in device space; OPAQUE paints its
            // gaps in the background colour.
            if (m_bkMode == OPAQUE) {
                fillPixels(r, m_bkColor);
            }
            cairo_save(m_cr);
            cairo_rectangle(m_cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            cairo_clip(m_cr);
            cairo_pattern_t* pattern = HatchPattern(brush.hatch);
            cairo_matrix_t matrix;
            cairo_matrix_init_translate(&matrix, -m_brushOrg.x, -m_brushOrg.y);
            cairo_pattern_set_matrix(pattern, &matrix);
            SetSource(m_cr, brush.color);
            cairo_mask(m_cr, pattern);
            cairo_restore(m_cr);
            return;
        }
    }
}

int CDC::penDeviceWidth() const {
    if (m_penState.width <= 1) {
        return 1;  // widths 0 and 1 are one pixel
    }
    const int w = std::abs(Scale(m_penState.width, m_viewportExt.cx, m_windowExt.cx));
    return std::max(1, w);
}

void CDC::strokeDevice(const std::vector<CPoint>& points, bool lastPixel) {
    if (m_cr == nullptr || m_penState.style == PS_NULL || points.empty()) {
        return;
    }
    const int width = penDeviceWidth();
    SetSource(m_cr, m_penState.color);
    if (width == 1) {
        // One pixel wide: the pixels a Bresenham walk visits, each segment without its end
        // (the next segment starts there), and the very last point only when asked.
        for (size_t s = 0; s + 1 < points.size(); ++s) {
            int x = points[s].x;
            int y = points[s].y;
            const int x1 = points[s + 1].x;
            const int y1 = points[s + 1].y;
            const int dx = std::abs(x1 - x);
            const int dy = -std::abs(y1 - y);
            const int sx = x < x1 ? 1 : -1;
            const int sy = y < y1 ? 1 : -1;
            int error = dx + dy;
            if (dy == 0 || dx == 0) {
                // Straight runs as one rectangle.
                const int ax = std::min(x, x1);
                const int bx = std::max(x, x1);
                const int ay = std::min(y, y1);
                const int by = std::max(y, y1);
                DeviceRect run{ax, ay, bx + 1, by + 1};
                if (dy == 0) {
                    (sx > 0 ? run.x1 : run.x0) += sx > 0 ? -1 : 1;
                } else {
                    (sy > 0 ? run.y1 : run.y0) += sy > 0 ? -1 : 1;
                }
                if (dx == 0 && dy == 0) {
                    continue;
                }
                cairo_rectangle(m_cr, run.x0, run.y0, run.x1 - run.x0, run.y1 - run.y0);
                continue;
            }
            while (x != x1 || y != y1) {
                cairo_rectangle(m_cr, x, y, 1, 1);
                const int e2 = 2 * error;
                if (e2 >= dy) {
                    error += dy;
                    x += sx;
                }
                if (e2 <= dx) {
                    error += dx;
                    y += sy;
                }
            }
        }
        if (lastPixel || points.size() == 1) {
            cairo_rectangle(m_cr, points.back().x, points.back().y, 1, 1);
        }
        cairo_fill(m_cr);
        return;
    }
    // Wider: every pixel whose centre lies within (width - 1) / 2 of the path, which gives
    // round ends and joins, as the platform's geometric pens draw them. An even width has
    // its extra pixel on the top and left side of the path.
    const double reach = (width - 1) / 2.0 + 1e-9;
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const int margin = static_cast<int>(std::ceil(reach));
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const CPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Straight (horizontal or vertical) paths: a band and two round ends per segment, as
    // rectangles, without visiting the pixels one by one.
    bool straight = points.size() > 1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        straight = straight && (points[i].x == points[i + 1].x || points[i].y == points[i + 1].y);
    }
    if (straight) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const bool horizontal = points[i].y == points[i + 1].y;
            // Along: the segment's extent; across: its position. Pixels are integers, the
            // path lies `shift` above and left of them.
            const double a0 = std::min(horizontal ? points[i].x : points[i].y,
                                       horizontal ? points[i + 1].x : points[i + 1].y) -
                              shift;
            const double a1 = std::max(horizontal ? points[i].x : points[i].y,
                                       horizontal ? points[i + 1].x : points[i + 1].y) -
                              shift;
            const double across = (horizontal ? points[i].y : points[i].x) - shift;
            const int first = static_cast<int>(std::ceil(a0 - reach));
            const int last = static_cast<int>(std::floor(a1 + reach));
            for (int along = first; along <= last; ++along) {
                const double outside = along < a0 ? a0 - along : along > a1 ? along - a1 : 0.0;
                const double half = std::sqrt(std::max(0.0, reach * reach - outside * outside));
                const int from = static_cast<int>(std::ceil(across - half));
                const int to = static_cast<int>(std::floor(across + half));
                // Inside the segment every column is the same: one rectangle for all of them.
                int run = 1;
                if (outside == 0.0) {
                    while (along + run <= last && along + run <= a1) {
                        ++run;
                    }
                }
                if (horizontal) {
                    cairo_rectangle(m_cr, along, from, run, to - from + 1);
                } else {
                    cairo_rectangle(m_cr, from, along, to - from + 1, run);
                }
                along += run - 1;
            }
        }
        cairo_fill(m_cr);
        return;
    }
    const double reach2 = reach * reach;
    auto near = [&](int px, int py) {
        if (points.size() == 1) {
            const double dx = px - points[0].x + shift, dy = py - points[0].y + shift;
            return dx * dx + dy * dy <= reach2;
        }
        for (size_t s = 0; s + 1 < points.size(); ++s) {
            const double ax = points[s].x - shift, ay = points[s].y - shift;
            const double bx = points[s + 1].x - shift, by = points[s + 1].y - shift;
            const double vx = bx - ax, vy = by - ay;
            const double length2 = vx * vx + vy * vy;
            double t = length2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
            if (dx * dx + dy * dy <= reach2) {
                return true;
            }
        }
        return false;
    };
    for (int y = minY - margin; y <= maxY + margin; ++y) {
        int runStart = 0;
        bool inRun = false;
        for (int x = minX - margin; x <= maxX + margin + 1; ++x) {
            const bool hit = x <= maxX + margin && near(x, y);
            if (hit && !inRun) {
                runStart = x;
                inRun = true;
            } else if (!hit && inRun) {
                cairo_rectangle(m_cr, runStart, y, x - runStart, 1);
                inRun = false;
            }
        }
    }
    cairo_fill(m_cr);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (m_cr == nullptr) {
        return FALSE;
    }
    const DeviceRect r = toDevice(left, top, right, bottom);
    if (m_penState.style == PS_NULL) {
        fillDevice({r.x0, r.y0, r.x1 - 1, r.y1 - 1}, m_brushState);
        return TRUE;
    }
    // The outline runs through the outermost pixels, right and bottom edges left out; the
    // brush fills what lies inside it.
    int inset = 0;
    if (m_penState.style == PS_INSIDEFRAME) {
        inset = (penDeviceWidth() - 1) / 2;
    }
    const int x0 = r.x0 + inset, y0 = r.y0 + inset;
    const int x1 = r.x1 - 1 - inset, y1 = r.y1 - 1 - inset;
    fillDevice({x0 + 1, y0 + 1, x1, y1}, m_brushState);
    strokeDevice({CPoint(x0, y0), CPoint(x1, y0), CPoint(x1, y1), CPoint(x0, y1), CPoint(x0, y0)},
                 true);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* rect) {
    return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (m_cr == nullptr || points == nullptr || count < 2) {
        return FALSE;
    }
    std::vector<CPoint> device;
    for (int i = 0; i < count; ++i) {
        device.emplace_back(deviceX(points[i].x), deviceY(points[i].y));
    }
    strokeDevice(device, penDeviceWidth() > 1);
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    if (m_cr == nullptr) {
        return FALSE;
    }
    strokeDevice(
        {CPoint(deviceX(m_position.x), deviceY(m_position.y)), CPoint(deviceX(x), deviceY(y))},
        penDeviceWidth() > 1);
    m_position = CPoint(x, y);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    if (rect == nullptr || brush == nullptr) {
        return;
    }
    fillDevice(toDevice(rect->left, rect->top, rect->right, rect->bottom),
               {brush->GetKind(), brush->Hatch(), brush->Color()});
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    if (rect != nullptr) {
        fillPixels(toDevice(rect->left, rect->top, rect->right, rect->bottom), color);
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                 DWORD rop) {
    if (m_cr == nullptr || source == nullptr || source->m_surface == nullptr || rop != SRCCOPY) {
        return FALSE;
    }
    const DeviceRect target = toDevice(x, y, x + width, y + height);
    const int sx = source->deviceX(xSource);
    const int sy = source->deviceY(ySource);
    cairo_surface_flush(source->m_surface);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, target.x0, target.y0, target.x1 - target.x0, target.y1 - target.y0);
    cairo_clip(m_cr);
    cairo_set_source_surface(m_cr, source->m_surface, target.x0 - sx, target.y0 - sy);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (m_cr == nullptr || m_vector) {
        return CLR_INVALID;
    }
    const int dx = deviceX(x);
    const int dy = deviceY(y);
    if (dx < 0 || dy < 0 || dx >= m_width || dy >= m_height) {
        return CLR_INVALID;
    }
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + dy * stride + dx * 4, sizeof pixel);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
