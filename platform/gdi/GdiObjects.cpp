/*
 * Gives pens, brushes, fonts and bitmaps their contents and keeps one shared count of the live
 * ones. A Create call refuses an object that is already created, stores its attributes and then
 * calls markCreated, which raises the count; DeleteObject or the destructor lowers it again. Stock
 * objects are function-local statics, set up at the first request and left out of the count. Of
 * the four types only the bitmap overrides release(), to free its Cairo surface.
 */
#include "platform/gdi/GdiObjects.h"

#include <cairo.h>

#include <utility>

#include "platform/gdi/DC.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace {
int g_liveObjects = 0;  // user-interface thread only, as the platform's GDI handles
}  // namespace

// release() is not called here: by now the derived part is gone and a virtual call would reach the
// empty base version. CBitmap therefore frees its surface in its own destructor.
CGdiObject::~CGdiObject() {
    if (m_created && !m_stock) {
        --g_liveObjects;
    }
}

void CGdiObject::markCreated(bool stock) {
    // An object marked twice gives back its first count, so it never counts as two.
    if (m_created && !m_stock) {
        --g_liveObjects;
    }
    m_created = true;
    m_stock = stock;
    if (!stock) {
        ++g_liveObjects;
    }
}

BOOL CGdiObject::DeleteObject() {
    if (!m_created || m_stock) {
        return FALSE;
    }
    release();
    // Cleared so that the destructor does not lower the count a second time.
    m_created = false;
    --g_liveObjects;
    return TRUE;
}

int CGdiObject::LiveObjectCount() {
    return g_liveObjects;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (IsCreated()) {
        return FALSE;
    }
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color;
    markCreated();
    return TRUE;
}

CPen* CPen::FromStock(int object) {
    static CPen white, black, null;
    // The lambda runs once, at the first call. The black pen needs no setup, as the member
    // defaults are already solid and black.
    static const bool made = [] {
        white.m_color = RGB(255, 255, 255);
        null.m_style = PS_NULL;
        white.markCreated(true);
        black.markCreated(true);
        null.markCreated(true);
        return true;
    }();
    (void)made;
    switch (object) {
        case WHITE_PEN:
            return &white;
        case NULL_PEN:
            return &null;
        default:
            return &black;
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (IsCreated()) {
        return FALSE;
    }
    m_kind = Kind::solid;
    m_color = color;
    markCreated();
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    if (IsCreated() || hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        return FALSE;
    }
    m_kind = Kind::hatch;
    m_hatch = hatch;
    m_color = color;
    markCreated();
    return TRUE;
}

CBrush* CBrush::FromStock(int object) {
    static CBrush white, black, null;
    static const bool made = [] {
        // White is the default colour of a brush, so only the other two are changed.
        black.m_color = RGB(0, 0, 0);
        null.m_kind = Kind::hollow;
        white.markCreated(true);
        black.markCreated(true);
        null.markCreated(true);
        return true;
    }();
    (void)made;
    switch (object) {
        case BLACK_BRUSH:
            return &black;
        case NULL_BRUSH:
            return &null;
        default:
            return &white;
    }
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) {
    if (IsCreated() || font == nullptr) {
        return FALSE;
    }
    m_font = *font;
    markCreated();
    return TRUE;
}

CFont* CFont::FromStock(int /*object*/) {
    // The system font: Arial at 16 pixels, in the device's own units.
    static CFont system;
    static const bool made = [] {
        system.m_font.lfHeight = 16;
        const wchar_t face[] = L"Arial";
        // The bound counts the terminator too: 6 characters for "Arial".
        for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) {
            system.m_font.lfFaceName[i] = face[i];
        }
        system.markCreated(true);
        return true;
    }();
    (void)made;
    return &system;
}

CBitmap::~CBitmap() {
    release();
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
    if (IsCreated() || width <= 0 || height <= 0) {
        return FALSE;
    }
    // Built in a local first, so a failed allocation leaves the bitmap uncreated and unchanged.
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (!surface.Ok()) {
        return FALSE;
    }
    m_surface = std::move(surface);
    m_width = width;
    m_height = height;
    markCreated();
    return TRUE;
}

void CBitmap::release() {
    m_surface.reset();
}

}  // namespace workcal
