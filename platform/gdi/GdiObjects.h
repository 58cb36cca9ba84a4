// Pens, brushes, fonts and bitmaps: what a device context draws with. An object is made with its
// Create... call (or constructor), selected into a device context, and deleted with
// DeleteObject (or its destructor). LiveObjectCount tells how many exist, so that a drawing can
// be checked for leaks.
#pragma once

#include <memory>

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Object.h"
#include "platform/Win32Types.h"
#include "platform/gdi/CairoSurface.h"

namespace workcal {

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
// Hatch styles.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
// Font qualities.
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;

}  // namespace workcal

struct _cairo_surface;

namespace workcal {

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)

public:
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Frees what the object holds; it can be created again afterwards.
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }
    // Hatch brushes are realised per device context: nothing to undo here.
    BOOL UnrealizeObject() { return m_created ? TRUE : FALSE; }

    // Objects created and not yet deleted, stock objects left out.
    static int LiveObjectCount();

protected:
    CGdiObject() = default;
    // Marks the object created; stock objects are not counted as live.
    void markCreated(bool stock = false);
    virtual void release() {}

private:
    bool m_created = false;
    bool m_stock = false;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)

public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);

    int Style() const { return m_style; }
    int Width() const { return m_width; }  // logical units; 0 is one pixel
    COLORREF Color() const { return m_color; }

    static CPen* FromStock(int object);

private:
    int m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = RGB(0, 0, 0);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)

public:
    enum class Kind { solid, hatch, hollow };

    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);

    Kind GetKind() const { return m_kind; }
    int Hatch() const { return m_hatch; }
    COLORREF Color() const { return m_color; }

    static CBrush* FromStock(int object);

private:
    Kind m_kind = Kind::solid;
    int m_hatch = HS_BDIAGONAL;
    COLORREF m_color = RGB(255, 255, 255);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)

public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONTW* font);
    const LOGFONTW& Log() const { return m_font; }

    static CFont* FromStock(int object);

private:
    LOGFONTW m_font{};
};

class CDC;

// An image a memory device context draws into: 32-bit pixels.
class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)

public:
    CBitmap() = default;
    ~CBitmap() override;
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    _cairo_surface* Surface() const { return m_surface.get(); }

protected:
    void release() override;

private:
    CairoSurface m_surface;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace workcal
