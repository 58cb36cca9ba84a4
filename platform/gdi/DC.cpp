/*
 * Draws shapes, hatches and image copies on Cairo surfaces in whole device pixels, from
 * coordinates given in logical units. The create calls go through attach, which makes the Cairo
 * context and puts the clip back, and they refuse while a context exists. Shapes are mapped
 * through the window and viewport state and become pixel rectangles to fill; pen lines and printed
 * hatches collect theirs in the shared m_spans, cleared before each use. For PDF and SVG, Cairo
 * passes its bytes to OutputFile, so release finishes the surface before it closes the file.
 */
#include "platform/gdi/DC.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/File.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CMetaFileDC, CDC)

namespace {

void SetSource(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Integer division cuts toward zero, so an inexact negative quotient comes out one too high:
    // -7 / 2 gives -3, and the step below makes it -4.
    std::int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) {
        --q;
    }
    return q;
}

// round-half-up of value * num / den, exactly: floor((2 * value * num + den) / (2 * den)).
int Scale(int value, int num, int den) {
    // The sum is taken in 64 bits because value * num can overflow an int. For 3 * 1 / 2, n is 8
    // and d is 4, giving 2; for -3 * 1 / 2, n is -4, giving -1, so halves go up on both sides of
    // zero.
    std::int64_t n = 2 * static_cast<std::int64_t>(value) * num + den;
    std::int64_t d = 2 * static_cast<std::int64_t>(den);
    // FloorDiv needs a positive divisor, but den is an extent and can be negative, as the y
    // viewport extent of MM_HIMETRIC is. Turning both signs keeps the quotient.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return static_cast<int>(FloorDiv(n, d));
}

// One mask per hatch style, made once and kept for the life of the program.
cairo_pattern_t* HatchPattern(int hatch) {
    // Shared by every context and indexed directly, so hatch must lie in 0 to HS_DIAGCROSS.
    static cairo_pattern_t* patterns[HS_DIAGCROSS + 1] = {};
    if (patterns[hatch] == nullptr) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
        // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
        // afterwards, or it may go on using an older copy.
        cairo_surface_flush(mask);
        unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // In a mask, 255 lets the source colour through and 0 leaves the target as it is,
                // so one tile serves every brush colour.
                data[y * stride + x] = Raster::HatchPixel(hatch, x, y) ? 255 : 0;
            }
        }
        cairo_surface_mark_dirty(mask);
        patterns[hatch] = cairo_pattern_create_for_surface(mask);
        // The pattern holds its own reference to the mask, so this only gives up the local one.
        cairo_surface_destroy(mask);
        // Repeating spreads the 8 x 8 tile over any area, and the nearest filter keeps its pixels
        // fully on or off.
        cairo_pattern_set_extend(patterns[hatch], CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(patterns[hatch], CAIRO_FILTER_NEAREST);
    }
    return patterns[hatch];
}

}  // namespace

// The file a printer, a metafile or SavePng writes: the surface's bytes go through Write, and
// the first failure is kept with the system's reason, so a full disk is not taken for success.
class CDC::OutputFile {
public:
    // Opens (creates or truncates) the file; false with Error() set when that fails.
    bool Open(const CString& path) {
        // Cleared first, so that keep does not report a value left over from an earlier call.
        errno = 0;
        m_file = std::fopen(Utf8FromCString(path).c_str(), "wb");
        if (m_file == nullptr) {
            keep(errno);
        }
        return m_file != nullptr;
    }
    // Closes the file after the surface wrote its last byte with `status`; false with Error()
    // set when any byte did not reach the file.
    bool Close(cairo_status_t status) {
        // A second Close finds no file and just repeats the result, which lets the destructor call
        // it at any time.
        if (m_file != nullptr) {
            errno = 0;
            // Buffered bytes may reach the disk only here, so a full disk can show up after every
            // fwrite has succeeded.
            if (std::fflush(m_file) != 0) {
                keep(errno);
            }
            errno = 0;
            if (std::fclose(m_file) != 0) {
                keep(errno);
            }
            // fclose ends the stream even when it fails, so the pointer must not be used again.
            m_file = nullptr;
        }
        // Cairo's status text is used only when no system error was kept: after a failed Write it
        // would merely say that writing failed, while m_error already holds the reason.
        if (m_error.IsEmpty() && status != CAIRO_STATUS_SUCCESS) {
            m_error = CStringFromUtf8(cairo_status_to_string(status));
        }
        return m_error.IsEmpty();
    }
    ~OutputFile() { Close(CAIRO_STATUS_SUCCESS); }
    const CString& Error() const { return m_error; }

    // The surface's write function (cairo_write_func_t).
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<OutputFile*>(closure);
        // After the first failure later blocks are skipped, and Cairo gets the write error again
        // each time.
        if (out->m_error.IsEmpty()) {
            errno = 0;
            if (std::fwrite(data, 1, length, out->m_file) != length) {
                out->keep(errno);
            }
        }
        return out->m_error.IsEmpty() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

private:
    void keep(int error) {
        if (m_error.IsEmpty()) {
            // The first error wins, as later ones tend to follow from it. A short write may leave
            // errno at 0, and EIO then keeps the text from reporting success.
            m_error = CStringFromUtf8(SystemErrorText(error != 0 ? error : EIO));
        }
    }

    std::FILE* m_file = nullptr;
    CString m_error;
};

// --- Making and ending the context ---

CDC::CDC()
    : m_pen(CPen::FromStock(BLACK_PEN)),
      m_brush(CBrush::FromStock(WHITE_BRUSH)),
      m_font(CFont::FromStock(SYSTEM_FONT)),
      m_fontState(m_font->Log()) {}

CDC::~CDC() {
    // The result is dropped here; a caller that must know whether the file was written calls
    // DeleteDC first.
    release();
}

void CDC::attach(CairoSurface surface, int width, int height, int dpi, bool vector) {
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
    }
    // When the same surface comes in again, the member keeps its reference and the parameter gives
    // back the extra one on return.
    if (surface.get() != m_surface.get()) {
        m_surface = std::move(surface);
    }
    m_cr = cairo_create(m_surface.get());
    m_width = width;
    m_height = height;
    m_dpi = dpi;
    m_vector = vector;
    if (vector) {
        // PDF and SVG surfaces are measured in points, 72 to the inch: at 96 dpi one device pixel
        // becomes 0.75 points.
        cairo_scale(m_cr, 72.0 / dpi, 72.0 / dpi);  // draw in device pixels
    }
    // Without antialiasing each pixel is either painted or not, which the pixel rules of the
    // drawing methods count on.
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    // A fresh Cairo context has no clip, while m_clip outlives the old one, for example when
    // another bitmap is selected.
    applyClip();
}

BOOL CDC::CreateImage(int width, int height, int dpi) {
    if (m_cr != nullptr || width <= 0 || height <= 0 || dpi <= 0) {
        return FALSE;
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (!surface.Ok()) {
        return FALSE;
    }
    attach(std::move(surface), width, height, dpi, false);
    // A new screen shows white.
    fillPixels({0, 0, width, height}, RGB(255, 255, 255));
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_cr != nullptr || !m_defaultBitmap.CreateCompatibleBitmap(this, 1, 1)) {
        return FALSE;
    }
    // A non-null m_bitmap is what marks a memory context; selecting a bitmap is refused without
    // it.
    m_bitmap = &m_defaultBitmap;
    attach(CairoSurface::Share(m_defaultBitmap.Surface()), 1, 1, dc != nullptr ? dc->m_dpi : 96,
           false);
    return TRUE;
}

BOOL CDC::createFileSurface(const CString& path, int width, int height, int dpi, bool pdf) {
    if (m_cr != nullptr || width <= 0 || height <= 0 || dpi <= 0) {
        return FALSE;
    }
    m_fileError.Empty();
    // Declared before the surface, so on an early return the surface goes first and its writer
    // still exists.
    auto output = std::make_unique<OutputFile>();
    if (!output->Open(path)) {
        m_fileError = output->Error();
        return FALSE;
    }
    // The page size in points: 960 pixels at 96 dpi make 720 points.
    const double points[2] = {width * 72.0 / dpi, height * 72.0 / dpi};
    CairoSurface surface(pdf ? cairo_pdf_surface_create_for_stream(&OutputFile::Write, output.get(),
                                                                   points[0], points[1])
                             : cairo_svg_surface_create_for_stream(&OutputFile::Write, output.get(),
                                                                   points[0], points[1]));
    if (!surface.Ok()) {
        output->Close(surface ? cairo_surface_status(surface.get()) : CAIRO_STATUS_NO_MEMORY);
        m_fileError = output->Error();
        return FALSE;
    }
    // Cairo keeps the raw pointer it was given as its closure. Moving the unique_ptr changes the
    // owner but not the object's address, so that pointer stays valid.
    m_output = std::move(output);
    attach(std::move(surface), width, height, dpi, true);
    return TRUE;
}

BOOL CDC::CreatePrinter(const CString& pdfPath, int width, int height, int dpi) {
    if (!createFileSurface(pdfPath, width, height, dpi, true)) {
        return FALSE;
    }
    m_printing = true;
    m_hatchAsRectangles = true;
    return TRUE;
}

BOOL CMetaFileDC::CreateSvg(const CString& path, int width, int height, int dpi) {
    return createFileSurface(path, width, height, dpi, false);
}

// Also runs from the destructor and on a context that was never made, so each step copes with
// having nothing to end. Only a vector surface is finished: an image may be shared with a CBitmap,
// and finishing it would end it for both.
bool CDC::release() {
    dropTextFont();
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
    bool written = true;
    if (m_surface && m_vector) {
        // Writes out the PDF or SVG file; the surface reports the writes that failed.
        cairo_surface_finish(m_surface.get());
        if (m_output != nullptr) {
            // Finishing sends the last bytes through Write, so the status is read and the file
            // closed only after it.
            written = m_output->Close(cairo_surface_status(m_surface.get()));
            m_fileError = m_output->Error();
        }
    }
    m_surface.reset();  // a bitmap's image lives on in its CBitmap
    m_output.reset();   // only after the surface, which writes into it
    m_bitmap = nullptr;
    return written;
}

BOOL CDC::DeleteDC() {
    if (m_cr == nullptr) {
        return FALSE;
    }
    bool written = true;
    // A memory context's bitmap lives on in its CBitmap: only the context ends.
    if (m_bitmap != nullptr && m_bitmap != &m_defaultBitmap) {
        // A selected bitmap means an image surface and no output file, so dropping the context and
        // this handle's reference is enough.
        cairo_destroy(m_cr);
        m_cr = nullptr;
        m_surface.reset();
        m_bitmap = nullptr;
    } else {
        // Covers files, plain images and a memory context still on its own 1 x 1 bitmap.
        written = release();
    }
    m_defaultBitmap.DeleteObject();
    return written ? TRUE : FALSE;
}

BOOL CDC::SavePng(const CString& path) {
    // A PDF or SVG surface has no pixels to save.
    if (m_cr == nullptr || m_vector) {
        return FALSE;
    }
    m_fileError.Empty();
    OutputFile output;
    if (!output.Open(path)) {
        m_fileError = output.Error();
        return FALSE;
    }
    // Brings pending drawing into the image before it is encoded.
    cairo_surface_flush(m_surface.get());
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(m_surface.get(), &OutputFile::Write, &output);
    const bool written = output.Close(status);
    m_fileError = output.Error();
    return written ? TRUE : FALSE;
}

// --- Mapping ---

int CDC::SetMapMode(int mode) {
    const int previous = m_mapMode;
    m_mapMode = mode;
    if (mode == MM_TEXT) {
        // One unit is one pixel. Only the extents change with the mode; both origins stay as they
        // were.
        m_windowExt = CSize(1, 1);
        m_viewportExt = CSize(1, 1);
    } else if (mode == MM_HIMETRIC) {
        // Hundredths of a millimetre, y up.
        m_windowExt = CSize(2540, 2540);
        // An inch is 2540 units and m_dpi pixels, so at 96 dpi x = 1270 maps to 48 and y = 1270 to
        // -48, with both origins at 0. The resolution is read now, so the mode is set after the
        // context is created.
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
    // A zero extent would become a divisor of zero in Scale, in one mapping direction or the
    // other. A refused call still returns the extent in force.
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
    // Only the distance from the window origin is scaled. With window origin 10, viewport origin 5
    // and extents 1 to 2, x = 13 gives 3 * 2 + 5 = 11.
    return Scale(x - m_windowOrg.x, m_viewportExt.cx, m_windowExt.cx) + m_viewportOrg.x;
}
int CDC::deviceY(int y) const {
    return Scale(y - m_windowOrg.y, m_viewportExt.cy, m_windowExt.cy) + m_viewportOrg.y;
}
int CDC::logicalX(int x) const {
    // The inverse of deviceX, with extents and origins swapped. Rounding can keep a round trip
    // from returning the same value: with window extent 2 and viewport extent 1, 3 maps to 2 and
    // comes back as 4.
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
    // A negative extent turns an axis round, so the corners are sorted: in MM_HIMETRIC at 96 dpi,
    // top 0 and bottom 1270 map to 0 and -48, giving y0 = -48 and y1 = 0. Callers may therefore
    // pass corners in either order.
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// --- Objects and attributes ---

CPen* CDC::SelectObject(CPen* pen) {
    if (pen == nullptr) {
        return nullptr;
    }
    CPen* previous = m_pen;
    m_pen = pen;
    // Drawing reads this copy and not the pen; m_pen serves only to be handed back by the next
    // selection.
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
    // The context shares the bitmap's surface, so what it draws appears in the bitmap. Size and
    // clip are set anew, while the mapping and the other selected objects carry over.
    attach(CairoSurface::Share(bitmap->Surface()), bitmap->Width(), bitmap->Height(), m_dpi, false);
    return previous;
}

CGdiObject* CDC::SelectStockObject(int object) {
    // Goes through the matching overload so that its copied state is updated too. Any number that
    // is not a listed pen or brush is taken as a font.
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
    // The clip is kept in device pixels, so a later change of mapping does not move it.
    const DeviceRect r = toDevice(left, top, right, bottom);
    if (!m_clipped) {
        m_clip = r;
        m_clipped = true;
    } else {
        // Keeps the overlap: 0..100 and then 50..150 leave 50..100. Without overlap the bounds
        // cross, as 0..10 and 20..30 give x0 = 20 and x1 = 10; later calls can only move them
        // further apart, so an empty clip stays empty.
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
    // cairo_clip narrows whatever clip is in force. m_clip already holds the full result, so the
    // old clip is removed first.
    cairo_reset_clip(m_cr);
    if (m_clipped) {
        // Crossed bounds become a width or height of 0, which clips everything away; a negative
        // size would describe a real rectangle on the other side.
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
    // Rectangle can pass crossed bounds: a box one pixel wide has its inside starting after it
    // ends. Cairo would still fill a rectangle of negative width, so it is stopped here.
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
            if (m_hatchAsRectangles) {
                m_spans.clear();
                Raster::AppendHatch({r.x0, r.y0, r.x1, r.y1}, brush.hatch, m_brushOrg, m_spans);
                fillSpans(brush.color);
                return;
            }
            // The clip and source set for the mask are undone by the restore, which leaves the
            // context's own clip in force.
            cairo_save(m_cr);
            cairo_rectangle(m_cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            cairo_clip(m_cr);
            cairo_pattern_t* pattern = HatchPattern(brush.hatch);
            cairo_matrix_t matrix;
            // The matrix maps device positions to tile positions, hence the minus sign: with brush
            // origin 3, device x = 3 reads tile column 0. It is set on every use because all
            // contexts share the pattern.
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
    // Only the horizontal extents count, so a pen is equally wide in both directions. The sign is
    // dropped for a mirrored axis, and a width that rounds to 0 still draws one pixel: 3 units of
    // MM_HIMETRIC at 96 dpi.
    const int w = std::abs(Scale(m_penState.width, m_viewportExt.cx, m_windowExt.cx));
    return std::max(1, w);
}

void CDC::strokeDevice(const std::vector<CPoint>& points, bool lastPixel) {
    if (m_cr == nullptr || m_penState.style == PS_NULL || points.empty()) {
        return;
    }
    m_spans.clear();
    Raster::AppendPenPath(points, penDeviceWidth(), lastPixel, m_spans);
    fillSpans(m_penState.color);
}

void CDC::fillSpans(COLORREF color) {
    if (m_spans.empty()) {
        return;
    }
    SetSource(m_cr, color);
    // The spans are gathered into one path and filled by a single call. Callers have checked m_cr
    // already.
    for (const Raster::Span& span : m_spans) {
        cairo_rectangle(m_cr, span.x0, span.y0, span.x1 - span.x0, span.y1 - span.y0);
    }
    cairo_fill(m_cr);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (m_cr == nullptr) {
        return FALSE;
    }
    const DeviceRect r = toDevice(left, top, right, bottom);
    if (m_penState.style == PS_NULL) {
        // Without an outline the box still loses its last column and row: 0..10 fills pixels 0 to
        // 8.
        fillDevice({r.x0, r.y0, r.x1 - 1, r.y1 - 1}, m_brushState);
        return TRUE;
    }
    // The outline runs through the outermost pixels, right and bottom edges left out; the
    // brush fills what lies inside it.
    int inset = 0;
    if (m_penState.style == PS_INSIDEFRAME) {
        // Moves the path inward by half the pen so that its outer half stays in the box: a width
        // of 5 gives 2, a width of 1 gives 0.
        inset = (penDeviceWidth() - 1) / 2;
    }
    const int x0 = r.x0 + inset, y0 = r.y0 + inset;
    // For a box of 0..10 and no inset the path runs through pixels 0 and 9, and the brush fills 1
    // to 8.
    const int x1 = r.x1 - 1 - inset, y1 = r.y1 - 1 - inset;
    // The brush goes first, because a wide pen reaches inward from its path and must cover the
    // fill.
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
    // A one-pixel pen leaves out the last point, while a wider one draws its full end. The current
    // position is neither used nor moved.
    strokeDevice(device, penDeviceWidth() > 1);
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint previous = m_position;
    // Kept in logical units and mapped when LineTo draws, so a change of mapping in between moves
    // the start of the line as well.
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
    // The next line starts on the pixel that a one-pixel pen has just left out, so joined lines
    // have no gap.
    m_position = CPoint(x, y);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    if (rect == nullptr || brush == nullptr) {
        return;
    }
    // The given brush is used without being selected, but a hatch still follows this context's
    // background mode, background colour and brush origin.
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
    if (m_cr == nullptr || source == nullptr || !source->m_surface || rop != SRCCOPY) {
        return FALSE;
    }
    const DeviceRect target = toDevice(x, y, x + width, y + height);
    // Only the source's corner is mapped, by the source's own mapping. The size comes from the
    // target, and pixels are copied one to one without stretching.
    const int sx = source->deviceX(xSource);
    const int sy = source->deviceY(ySource);
    cairo_surface_flush(source->m_surface.get());
    cairo_save(m_cr);
    cairo_rectangle(m_cr, target.x0, target.y0, target.x1 - target.x0, target.y1 - target.y0);
    // cairo_paint covers the whole clip area, so without this clip the copy would overwrite pixels
    // outside the target rectangle.
    cairo_clip(m_cr);
    // Places the source image so that its pixel sx falls on target.x0: with target 100 and source
    // 30 the offset is 70, and 70 + 30 = 100.
    cairo_set_source_surface(m_cr, source->m_surface.get(), target.x0 - sx, target.y0 - sy);
    // Replaces the target's pixels instead of blending over them.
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
    // Tested after mapping, since the bounds are device pixels and the offset below would
    // otherwise point outside the image.
    if (dx < 0 || dy < 0 || dx >= m_width || dy >= m_height) {
        return CLR_INVALID;
    }
    cairo_surface_flush(m_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface.get());
    std::uint32_t pixel = 0;
    // A row may be longer than its pixels, so rows are stepped by stride. Each pixel is a 32-bit
    // word in the machine's byte order; copying it whole makes the shifts below right on any
    // machine.
    std::memcpy(&pixel, data + dy * stride + dx * 4, sizeof pixel);
    // Cairo holds red in the high colour byte and COLORREF in the low one, so 0x112233 comes back
    // as RGB(0x11, 0x22, 0x33).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace workcal
